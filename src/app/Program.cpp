#include "Program.h"

#include "Application.h"
#include "Engine.h"
#include "Fonts.h"
#include "Main.h"
#include "MovieControl.h"
#include "Pictures.h"
#include "ProgramPath.h"
#include "StartupFailure.h"
#include "StartupReport.h"
#include "WindowSystemConnection.h"

#include <malloc.h>

#include <optional>

int runProgram(int argc, char** argv) {
    // The program runs for days, opening clip after clip. Blocks of 128 KiB and more (a
    // decoder's frame buffers, pictures) are mapped on their own and handed back to the
    // system when freed; by default the heap learns to keep such blocks once the first is
    // freed, and every decoding thread's heap keeps its own.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    // Read while the application object connects to the window system.
    pictures::preload(pictures::resourcePictures());
    platform::preloadFontConfiguration();
    platform::WindowSystemConnection::preferWayland();
    std::optional<platform::WindowSystemConnection> connecting(std::in_place);
    TApplication application(argc, argv);
    connecting.reset();
    // The controls this machine offers, as a system registers them before any program runs.
    media::registerMovieControl();
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
    } catch (...) {
        Application->HandleStartupException(std::current_exception());
        media::engine::setStuckExitStatus(platform::kStartupFailed);
        return platform::kStartupFailed;
    }
    // Whoever looks after the kiosk learns which build runs and whether its clips are right.
    const app::StartupReport report(platform::directoryPart(platform::executablePath()),
                                    QGuiApplication::platformName());
    Application->Run();
    return 0;
}
