#pragma once
// ShmPicturePool: the pictures a screen output hands the decode thread to convert into, as
// RGB32 images whose pixels live in a memfd the display server maps too, and what the
// server has said of each: how many of the puts of it it has not finished reading. Both
// outputs keep their pictures here; each says how memory reaches its server (share()) and
// how the server forgets it (unshare()), and tells the pool when the server is done.
//
// An image dropped (on any thread) gives its memory back at once where the server keeps a
// mapping of its own that outlives ours and forgetting is ordered after the puts before it
// (X11: a detach after a put); where the server reads our mapping until it says it is done
// (Wayland: until a buffer's release), only once it has said so.
//
// A pool lives as long as the process: images may be dropped at any time on any thread.
//
// Threads: image(), owns(), released() on any thread; the rest on the GUI thread. The list
// of pictures and their counts are guarded by a mutex of the pool's; share() and unshare()
// are called outside it.

#include <QImage>
#include <QSize>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace media::engine {

class ShmPicturePool {
public:
    enum class Forget {
        atOnce,     // the server's mapping is its own: forget as soon as the image goes
        whenUnread, // the server reads ours: forget once every put of it has been read
    };

    ShmPicturePool(const ShmPicturePool&) = delete;
    ShmPicturePool& operator=(const ShmPicturePool&) = delete;

    // Any thread: an RGB32 image of `size`, rows of exactly width * 4 bytes, in memory the
    // server has been handed; null once the server has refused memory, or when making it
    // failed.
    QImage image(QSize size);
    // Any thread: whether `picture`'s pixels are one of this pool's pictures.
    bool owns(const QImage& picture);
    // Any thread: whether the server has read every put of `picture` (true for an image
    // never put, or not the pool's).
    bool released(const QImage& picture);

    // A put of `picture` is about to go to the server: the server's name for its memory,
    // counted as unread until read() or allRead(); nothing when the picture is not ours.
    std::optional<std::uintptr_t> put(const QImage& picture);
    // The server has read one put of the memory it calls `handle`.
    void readOnce(std::uintptr_t handle);
    // The server has read every put of `handle` so far.
    void readAll(std::uintptr_t handle);
    // The server has read every put of every picture so far.
    void allRead();
    // Whether some put has not been read, as far as the server has said.
    bool anyUnread();

protected:
    explicit ShmPicturePool(Forget forget)
        : forget(forget) {}
    virtual ~ShmPicturePool() = default;

    // Hands the server `fd` (taken: closed here or by the server's library), `bytes` long,
    // as a picture of `size` with rows of `bytesPerLine`. The server's name for it, or
    // nothing when it failed; a server that can never take memory calls refuse() too.
    virtual std::optional<std::uintptr_t> share(int fd, std::size_t bytes, QSize size,
                                                int bytesPerLine) = 0;
    // The server may forget the memory it calls `handle`. Any thread.
    virtual void unshare(std::uintptr_t handle) = 0;
    // From now on every image is null, without trying.
    void refuse() { refused.store(true, std::memory_order_relaxed); }

private:
    struct Picture {
        ShmPicturePool* pool;
        std::uintptr_t handle;
        uchar* bits;
        std::size_t bytes;
        int unread = 0;       // puts the server has not finished reading
        bool dropped = false; // the image is gone: forgotten once nothing is unread
    };

    static void dropImage(void* info);
    // Needs `mutex`.
    Picture* find(const QImage& picture);
    // Takes `picture` off the list (needs `mutex`); destroy() it after letting go of the lock.
    void remove(Picture* picture);
    void destroy(Picture* picture);
    // Frees the pictures dropped that nothing unread holds any more. Needs no lock.
    void freeDropped();

    const Forget forget;
    std::mutex mutex;
    std::vector<Picture*> pictures;
    std::atomic<bool> refused{false};
};

} // namespace media::engine
