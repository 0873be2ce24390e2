/*
 * Makes memfd-backed RGB32 images that reach the display server through share(), and keeps each in
 * a mutex-guarded list with a count of unread puts. A picture is freed through unshare() and
 * munmap when its last QImage copy goes. Under Forget::whenUnread it is freed only once the server
 * has read every put. put() raises the count, and readOnce(), readAll() and allRead() lower it,
 * then free the dropped pictures, always outside the lock.
 */
#include "ShmPicturePool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace media::engine {

QImage ShmPicturePool::image(QSize size) {
    if (refused.load(std::memory_order_relaxed) || size.isEmpty())
        return {};
    // The servers read rows of exactly width * 4 bytes: no padding at their ends. A
    // Wayland pool's size is a 32-bit number.
    const int bytesPerLine = size.width() * 4;
    const auto bytes =
        static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(size.height());
    if (bytes > static_cast<std::size_t>(INT_MAX))
        return {};
    const int fd = memfd_create("vestora-picture", MFD_CLOEXEC);
    if (fd < 0)
        return {};
    void* bits = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        bits = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (bits == MAP_FAILED) {
        close(fd);
        return {};
    }
    // share() has taken the descriptor, so on failure only the mapping is undone here.
    const std::optional<std::uintptr_t> handle = share(fd, bytes, size, bytesPerLine);
    if (!handle) {
        munmap(bits, bytes);
        return {};
    }
    auto* picture = new Picture{
        .pool = this, .handle = *handle, .bits = static_cast<uchar*>(bits), .bytes = bytes};
    {
        std::lock_guard lock(mutex);
        pictures.push_back(picture);
    }
    // The pixels stay mapped until dropImage() runs, when the last copy of this QImage goes; the
    // Picture is passed as its cleanup argument.
    return QImage(picture->bits, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32,
                  &dropImage, picture);
}

void ShmPicturePool::dropImage(void* info) {
    auto* picture = static_cast<Picture*>(info);
    ShmPicturePool* pool = picture->pool;
    {
        std::lock_guard lock(pool->mutex);
        // Under whenUnread, a picture the server still reads is only marked; freeDropped() frees
        // it once its count reaches zero.
        if (pool->forget == Forget::whenUnread && picture->unread > 0) {
            picture->dropped = true;
            return;
        }
        pool->remove(picture);
    }
    // Runs after the lock is let go, because unshare() is called outside the mutex.
    pool->destroy(picture);
}

ShmPicturePool::Picture* ShmPicturePool::find(const QImage& picture) {
    // Pictures are matched by pixel address, so any QImage sharing these bits counts as the
    // pool's.
    const uchar* bits = picture.constBits();
    auto it = std::find_if(pictures.begin(), pictures.end(),
                           [bits](const Picture* p) { return p->bits == bits; });
    return it == pictures.end() ? nullptr : *it;
}

void ShmPicturePool::remove(Picture* picture) {
    std::erase(pictures, picture);
}

void ShmPicturePool::destroy(Picture* picture) {
    unshare(picture->handle);
    munmap(picture->bits, picture->bytes);
    delete picture;
}

bool ShmPicturePool::owns(const QImage& picture) {
    if (picture.isNull())
        return false;
    std::lock_guard lock(mutex);
    return find(picture) != nullptr;
}

bool ShmPicturePool::released(const QImage& picture) {
    std::lock_guard lock(mutex);
    const Picture* p = picture.isNull() ? nullptr : find(picture);
    return !p || p->unread == 0;
}

std::optional<std::uintptr_t> ShmPicturePool::put(const QImage& picture) {
    std::lock_guard lock(mutex);
    Picture* p = find(picture);
    if (!p)
        return std::nullopt;
    // Each put adds one, so a picture put twice needs two readOnce() calls, or one readAll().
    ++p->unread;
    return p->handle;
}

void ShmPicturePool::readOnce(std::uintptr_t handle) {
    {
        std::lock_guard lock(mutex);
        for (Picture* p : pictures) {
            // Stops at zero, so an extra release changes nothing.
            if (p->handle == handle && p->unread > 0)
                --p->unread;
        }
    }
    freeDropped();
}

void ShmPicturePool::readAll(std::uintptr_t handle) {
    {
        std::lock_guard lock(mutex);
        for (Picture* p : pictures) {
            if (p->handle == handle)
                p->unread = 0;
        }
    }
    freeDropped();
}

void ShmPicturePool::allRead() {
    {
        std::lock_guard lock(mutex);
        for (Picture* p : pictures)
            p->unread = 0;
    }
    freeDropped();
}

bool ShmPicturePool::anyUnread() {
    std::lock_guard lock(mutex);
    return std::any_of(pictures.begin(), pictures.end(),
                       [](const Picture* p) { return p->unread > 0; });
}

void ShmPicturePool::freeDropped() {
    // Gathers the pictures under the lock and destroys them outside it, so unshare() never runs
    // with the mutex held.
    std::vector<Picture*> done;
    {
        std::lock_guard lock(mutex);
        for (Picture* p : pictures) {
            if (p->dropped && p->unread == 0)
                done.push_back(p);
        }
        for (Picture* p : done)
            remove(p);
    }
    for (Picture* p : done)
        destroy(p);
}

} // namespace media::engine
