#include "SoundServerConnection.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

// libpulse's types, only ever pointed to here: its headers are not needed to build.
extern "C" {
struct pa_threaded_mainloop;
struct pa_mainloop_api;
struct pa_context;

pa_mainloop_api* pa_threaded_mainloop_get_api(pa_threaded_mainloop* loop);
void pa_threaded_mainloop_free(pa_threaded_mainloop* loop);
pa_context* pa_context_new(pa_mainloop_api* api, const char* name);
void pa_context_disconnect(pa_context* context);
void pa_context_unref(pa_context* context);
}

namespace media::engine {

namespace {

// libpulse's own definition of `name`, the one after this program's.
template <typename Function> Function* next(const char* name) {
    void* found = ::dlsym(RTLD_NEXT, name);
    if (!found) {
        // Qt called it, so libpulse is loaded: this cannot be, but is not to be run past.
        std::fprintf(stderr, "vestora: libpulse has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function*>(found);
}

std::atomic<int> lockedCalls{0};

using LoopCall = void(pa_threaded_mainloop*);
using InThread = int(pa_threaded_mainloop*);

struct Table {
    std::mutex mutex;
    std::vector<std::pair<pa_mainloop_api*, pa_threaded_mainloop*>> apis;
    std::vector<std::pair<pa_context*, pa_threaded_mainloop*>> contexts;
};

Table& table() {
    // Never destroyed: Qt ends its connection from a static destructor of its own.
    static auto* known = new Table;
    return *known;
}

pa_threaded_mainloop* loopOf(pa_context* context) {
    Table& known = table();
    const std::lock_guard lock(known.mutex);
    for (const auto& [made, loop] : known.contexts)
        if (made == context)
            return loop;
    return nullptr;
}

// Holds the loop's lock for its life, unless this is the loop's own thread (which holds it
// whenever it calls out) or the context's loop is not known.
class LoopLock {
public:
    explicit LoopLock(pa_context* context)
        : loop(loopOf(context)) {
        static InThread* const inThread = next<InThread>("pa_threaded_mainloop_in_thread");
        static LoopCall* const lockLoop = next<LoopCall>("pa_threaded_mainloop_lock");
        if (loop && inThread(loop))
            loop = nullptr;
        if (!loop)
            return;
        lockLoop(loop);
        ++lockedCalls;
    }
    ~LoopLock() {
        static LoopCall* const unlockLoop = next<LoopCall>("pa_threaded_mainloop_unlock");
        if (loop)
            unlockLoop(loop);
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop;
};

} // namespace

bool soundServerConnectionGuarded() {
    return ::dlsym(RTLD_DEFAULT, "pa_context_disconnect") ==
               reinterpret_cast<void*>(&::pa_context_disconnect) &&
           ::dlsym(RTLD_DEFAULT, "pa_context_unref") ==
               reinterpret_cast<void*>(&::pa_context_unref);
}

int soundServerCallsLockedForTests() {
    return lockedCalls.load();
}

} // namespace media::engine

using media::engine::LoopLock;
using media::engine::next;
using media::engine::table;

extern "C" {

pa_mainloop_api* pa_threaded_mainloop_get_api(pa_threaded_mainloop* loop) {
    static auto* const real =
        next<pa_mainloop_api*(pa_threaded_mainloop*)>("pa_threaded_mainloop_get_api");
    pa_mainloop_api* api = real(loop);
    auto& known = table();
    const std::lock_guard lock(known.mutex);
    if (std::find(known.apis.begin(), known.apis.end(), std::pair{api, loop}) == known.apis.end())
        known.apis.emplace_back(api, loop);
    return api;
}

pa_context* pa_context_new(pa_mainloop_api* api, const char* name) {
    static auto* const real = next<pa_context*(pa_mainloop_api*, const char*)>("pa_context_new");
    pa_context* context = real(api, name);
    if (!context)
        return context;
    auto& known = table();
    const std::lock_guard lock(known.mutex);
    // A context at the address of one released before is this new one.
    std::erase_if(known.contexts, [&](const auto& entry) { return entry.first == context; });
    for (const auto& [made, loop] : known.apis)
        if (made == api)
            known.contexts.emplace_back(context, loop);
    return context;
}

void pa_threaded_mainloop_free(pa_threaded_mainloop* loop) {
    static auto* const real = next<void(pa_threaded_mainloop*)>("pa_threaded_mainloop_free");
    {
        auto& known = table();
        const std::lock_guard lock(known.mutex);
        std::erase_if(known.apis, [&](const auto& entry) { return entry.second == loop; });
        std::erase_if(known.contexts, [&](const auto& entry) { return entry.second == loop; });
    }
    real(loop);
}

void pa_context_disconnect(pa_context* context) {
    static auto* const real = next<void(pa_context*)>("pa_context_disconnect");
    const LoopLock lock(context);
    real(context);
}

void pa_context_unref(pa_context* context) {
    static auto* const real = next<void(pa_context*)>("pa_context_unref");
    const LoopLock lock(context);
    real(context);
}

} // extern "C"
