/*
 * Flowing clocks return an empty watch handle, ManualClock calls its registered watchers on each
 * set() or advance(), and PlaybackClock turns a source clock into clip time: an offset from the
 * source while running, a held value while paused.
 */
#include "Clock.h"

namespace media::engine {

Clock::Watch Clock::watchJumps(std::function<void()>) {
    return nullptr;
}

void ManualClock::set(double secondsNow) {
    now = secondsNow;
    jumped();
}

void ManualClock::advance(double delta) {
    now = now.load() + delta;
    jumped();
}

void ManualClock::jumped() {
    std::lock_guard lock(watchers->mutex);
    // Watchers run with the mutex held, so a watcher must not register a watch or release a handle
    // on this thread.
    for (const auto& [key, onJump] : watchers->list)
        onJump();
}

Clock::Watch ManualClock::watchJumps(std::function<void()> onJump) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(watchers->mutex);
        id = ++watchers->lastId;
        // Ids only grow, so each handle erases its own entry and no other.
        watchers->list.emplace_back(id, std::move(onJump));
    }
    // Releasing the handle removes the watcher under the lock: once it is gone, no call is
    // running and none can come.
    return Watch(nullptr, [id, shared = watchers](void*) {
        // The captured shared pointer keeps the list alive even after the clock is gone.
        std::lock_guard lock(shared->mutex);
        std::erase_if(shared->list, [id](const auto& entry) { return entry.first == id; });
    });
}

double SteadyClock::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

PlaybackClock::PlaybackClock(std::shared_ptr<Clock> source)
    : clock(std::move(source)) {}

double PlaybackClock::seconds() const {
    return isRunning ? clock->seconds() - base : frozen;
}

void PlaybackClock::start() {
    if (isRunning)
        return;
    // The offset makes clip time resume where it froze: frozen 2 at source 10 gives a base of 8,
    // so source 10.5 reads 2.5.
    base = clock->seconds() - frozen;
    isRunning = true;
}

void PlaybackClock::pause() {
    if (!isRunning)
        return;
    // Read while still running, so this is the live clip time.
    frozen = seconds();
    isRunning = false;
}

} // namespace media::engine
