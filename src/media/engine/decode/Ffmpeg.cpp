#include "Ffmpeg.h"
#include "FfmpegLoader.h"

#include "Exception.h"

extern "C" {
#include <libavutil/macros.h>
}

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace media::engine {

namespace {

// In the order they depend on one another.
enum Library { avutil, swresample, swscale, avcodec, avformat, kLibraryCount };

// The major versions the engine was compiled against: another major version is another
// ABI, so it is never taken instead.
constexpr std::array<const char*, kLibraryCount> kSonames{
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

const char* utilLibraryForTests = nullptr;

// Signals the end of a background load to whoever waits on the GUI thread.
class LoadNotifier : public QObject {
    Q_OBJECT
signals:
    void finished();
};

struct LoaderState {
    std::atomic<const Ffmpeg*> api{nullptr};
    std::mutex loading; // held for the whole of a load
    std::mutex waiting; // guards the three below, never held for long
    bool backgroundStarted = false;
    bool backgroundFinished = false;
    LoadNotifier* notifier = nullptr; // lives on the GUI thread
};

// Never destroyed: the background load may still be running when the program exits, and
// the libraries stay loaded for the life of the process anyway.
LoaderState& state() {
    static auto* loader = new LoaderState;
    return *loader;
}

class Handles {
public:
    ~Handles() {
        for (void* handle : handles)
            if (handle)
                dlclose(handle);
    }
    void open() {
        for (int library = 0; library < kLibraryCount; ++library) {
            const char* name =
                library == avutil && utilLibraryForTests ? utilLibraryForTests : kSonames[library];
            handles[library] = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (!handles[library])
                throw Exception(std::string("Cannot load FFmpeg's ") + name + ": " + dlerror());
        }
    }
    void* symbol(Library library, const char* name) const {
        void* address = dlsym(handles[library], name);
        if (!address)
            throw Exception(std::string("Cannot load FFmpeg's ") + kSonames[library] +
                            ": it has no " + name);
        return address;
    }
    // Once every entry point is found the libraries stay loaded for good.
    void keep() { handles.fill(nullptr); }

private:
    std::array<void*, kLibraryCount> handles{};
};

std::unique_ptr<Ffmpeg> load() {
    Handles handles;
    handles.open();
    auto api = std::make_unique<Ffmpeg>();
#define VESTORA_FFMPEG_RESOLVE(library, name)                                                      \
    api->name = reinterpret_cast<decltype(api->name)>(handles.symbol(library, #name));
    VESTORA_FFMPEG_ENTRY_POINTS(VESTORA_FFMPEG_RESOLVE)
#undef VESTORA_FFMPEG_RESOLVE
    handles.keep();
    return api;
}

void loadInBackground() {
    LoaderState& loader = state();
    try {
        ffmpeg();
    } catch (const std::exception&) {
        // Whoever waits calls ffmpeg() again, which tries once more and throws the reason.
    }
    const std::lock_guard lock(loader.waiting);
    loader.backgroundFinished = true;
    // The news goes to the notifier's thread, which emits it there. What it needs, it
    // finds under the lock: a signal emitted here, or a call carrying data, would be
    // handed over inside QtCore by locks the thread sanitizer cannot see.
    QMetaObject::invokeMethod(
        loader.notifier,
        [] {
            LoadNotifier* notifier = nullptr;
            {
                const std::lock_guard lock(state().waiting);
                notifier = state().notifier;
            }
            emit notifier->finished();
        },
        Qt::QueuedConnection);
}

} // namespace

const Ffmpeg& ffmpeg() {
    LoaderState& loader = state();
    if (const Ffmpeg* api = loader.api.load(std::memory_order_acquire))
        return *api;
    const std::lock_guard lock(loader.loading);
    if (!loader.api.load(std::memory_order_relaxed))
        loader.api.store(load().release(), std::memory_order_release);
    return *loader.api.load(std::memory_order_relaxed);
}

void setFfmpegUtilLibraryForTests(const char* soname) {
    const std::lock_guard lock(state().loading);
    utilLibraryForTests = soname;
}

void loadFfmpeg() {
    ffmpeg();
}

bool ffmpegReady() {
    return state().api.load(std::memory_order_acquire) != nullptr;
}

void whenFfmpegReady(QObject* receiver, std::function<void()> then) {
    LoaderState& loader = state();
    {
        const std::lock_guard lock(loader.waiting);
        // While a load on the thread is under way, a call waits for its news even if the
        // libraries are in already: calls then run in the order they were asked for.
        if (!loader.backgroundFinished && (loader.backgroundStarted || !ffmpegReady())) {
            if (!loader.notifier)
                loader.notifier = new LoadNotifier;
            QObject::connect(loader.notifier, &LoadNotifier::finished, receiver, std::move(then),
                             Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
            if (!loader.backgroundStarted) {
                loader.backgroundStarted = true;
                // Detached: it ends by itself once the libraries are in, and the state it
                // touches is never destroyed.
                std::thread(loadInBackground).detach();
            }
            return;
        }
    }
    then();
}

} // namespace media::engine

#include "Ffmpeg.moc"
