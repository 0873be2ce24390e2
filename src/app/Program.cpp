#include "Program.h"

#include "Application.h"
#include "DisplayConnection.h"
#include "Fonts.h"
#include "Main.h"
#include "MovieControl.h"
#include "Pictures.h"
#include "StartupFailure.h"
#include "engine/AudioSink.h"

#include <optional>

int runProgram(int argc, char** argv) {
    // Read while the application object connects to the display.
    pictures::preload(pictures::resourcePictures());
    platform::preloadFontConfiguration();
    platform::DisplayConnection::preferWayland();
    std::optional<platform::DisplayConnection> connecting(std::in_place);
    TApplication application(argc, argv);
    connecting.reset();
    // The controls this machine offers, as a system registers them before any program runs.
    media::registerMovieControl();
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
    } catch (...) {
        Application->HandleStartupException(std::current_exception());
        media::engine::setExitStatus(platform::kStartupFailed);
        return platform::kStartupFailed;
    }
    Application->Run();
    return 0;
}
