#include "SoundServerConnection.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

// libpulse's types, only ever pointed to here: its headers are not needed to build.
extern "C" {
struct pa_threaded_mainloop;
struct pa_mainloop_api;
struct pa_context;
using pa_context_notify_cb_t = void (*)(pa_context* context, void* userdata);

pa_mainloop_api* pa_threaded_mainloop_get_api(pa_threaded_mainloop* loop);
void pa_threaded_mainloop_free(pa_threaded_mainloop* loop);
pa_context* pa_context_new(pa_mainloop_api* api, const char* name);
void pa_context_disconnect(pa_context* context);
void pa_context_unref(pa_context* context);
void pa_context_set_state_callback(pa_context* context, pa_context_notify_cb_t callback,
                                   void* userdata);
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
std::atomic<int> reconnects{0};

using LoopCall = void(pa_threaded_mainloop*);
using InThread = int(pa_threaded_mainloop*);

struct Context {
    pa_context* context;
    pa_threaded_mainloop* loop;
    QObject* engine = nullptr; // the object its state callbacks are given: Qt's engine
};

struct Table {
    std::mutex mutex;
    std::vector<std::pair<pa_mainloop_api*, pa_threaded_mainloop*>> apis;
    std::vector<Context> contexts; // each until its loop is freed
    std::vector<QObject*> engines; // each engine that ever connected
};

Table& table() {
    // Never destroyed: Qt ends its connection from a static destructor of its own.
    static auto* known = new Table;
    return *known;
}

pa_threaded_mainloop* loopOf(pa_context* context) {
    Table& known = table();
    const std::lock_guard lock(known.mutex);
    for (const Context& made : known.contexts)
        if (made.context == context)
            return made.loop;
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

bool soundServerConnectionHeld() {
    Table& known = table();
    const std::lock_guard lock(known.mutex);
    return !known.contexts.empty();
}

bool reconnectSoundServer() {
    std::vector<QObject*> idle; // engines of this thread that hold no connection
    {
        Table& known = table();
        const std::lock_guard lock(known.mutex);
        for (QObject* engine : known.engines)
            if (std::none_of(known.contexts.begin(), known.contexts.end(),
                             [&](const Context& made) { return made.engine == engine; }))
                idle.push_back(engine);
    }
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return false;
    bool asked = false;
    for (QObject* engine : idle) {
        if (engine->thread() != QThread::currentThread())
            continue;
        // Qt 6.4 arms its try as a single-shot timer of this thread's event dispatcher,
        // connected by name to the engine's slot. Its try is taken over: the timer is cut
        // loose and the slot called now. An engine with no such timer waiting (a first try
        // that failed outright, or a Qt that arms its tries otherwise) is left alone, as
        // a second connection over a held one would leave Qt's engine broken.
        bool waiting = false;
        for (QObject* child : dispatcher->children())
            if (std::strcmp(child->metaObject()->className(), "QSingleShotTimer") == 0 &&
                QObject::disconnect(child, SIGNAL(timeout()), engine, SLOT(prepare())))
                waiting = true;
        if (!waiting)
            continue;
        ++reconnects;
        asked = QMetaObject::invokeMethod(engine, "prepare", Qt::DirectConnection) || asked;
    }
    return asked;
}

int soundServerReconnectsForTests() {
    return reconnects.load();
}

int soundServerCallsLockedForTests() {
    return lockedCalls.load();
}

} // namespace media::engine

using media::engine::Context;
using media::engine::LoopLock;
using media::engine::next;
using media::engine::table;

extern "C" {

void pa_context_set_state_callback(pa_context* context, pa_context_notify_cb_t callback,
                                   void* userdata) {
    static auto* const real =
        next<void(pa_context*, pa_context_notify_cb_t, void*)>("pa_context_set_state_callback");
    if (userdata) {
        auto* engine = static_cast<QObject*>(userdata);
        auto& known = table();
        const std::lock_guard lock(known.mutex);
        for (Context& made : known.contexts)
            if (made.context == context)
                made.engine = engine;
        if (std::find(known.engines.begin(), known.engines.end(), engine) == known.engines.end())
            known.engines.push_back(engine);
    }
    real(context, callback, userdata);
}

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
    std::erase_if(known.contexts, [&](const Context& made) { return made.context == context; });
    for (const auto& [made, loop] : known.apis)
        if (made == api)
            known.contexts.push_back(Context{context, loop});
    return context;
}

void pa_threaded_mainloop_free(pa_threaded_mainloop* loop) {
    static auto* const real = next<void(pa_threaded_mainloop*)>("pa_threaded_mainloop_free");
    {
        auto& known = table();
        const std::lock_guard lock(known.mutex);
        std::erase_if(known.apis, [&](const auto& entry) { return entry.second == loop; });
        std::erase_if(known.contexts, [&](const Context& made) { return made.loop == loop; });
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
