// The screen outputs' pool of shared-memory pictures, with a stand-in for the display
// server that maps each picture's memory itself, as a server does: a picture's pixels are
// what the server reads; memory is forgotten at once where the server's mapping is its own,
// and only once every put has been read where it reads ours; a server that refused memory
// is not asked again.

#include "ShmPicturePool.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

using media::engine::ShmPicturePool;

namespace {

class StandInServer : public ShmPicturePool {
public:
    explicit StandInServer(Forget forget)
        : ShmPicturePool(forget) {}
    ~StandInServer() override {
        for (const auto& [handle, mapping] : mappings)
            munmap(const_cast<uchar*>(mapping.bits), mapping.bytes);
    }
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // The server's own view of the picture it calls `handle`.
    QRgb pixel(std::uintptr_t handle, int x, int y) const {
        const Mapping& m = mappings.at(handle);
        return reinterpret_cast<const QRgb*>(m.bits)[y * m.bytesPerLine / 4 + x];
    }

    bool refuses = false;
    int shares = 0;
    std::vector<std::uintptr_t> forgotten;

protected:
    std::optional<std::uintptr_t> share(int fd, std::size_t bytes, QSize,
                                        int bytesPerLine) override {
        ++shares;
        if (refuses) {
            close(fd);
            refuse();
            return std::nullopt;
        }
        void* bits = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        if (bits == MAP_FAILED)
            return std::nullopt;
        const std::uintptr_t handle = next++;
        mappings[handle] = {static_cast<const uchar*>(bits), bytes, bytesPerLine};
        return handle;
    }
    void unshare(std::uintptr_t handle) override { forgotten.push_back(handle); }

private:
    struct Mapping {
        const uchar* bits;
        std::size_t bytes;
        int bytesPerLine;
    };
    std::map<std::uintptr_t, Mapping> mappings;
    std::uintptr_t next = 1;
};

constexpr QSize kSize(33, 7); // an odd width: rows still have no padding

TEST(ShmPicturePool, AnImageIsRgb32InMemoryTheServerReads) {
    StandInServer server(ShmPicturePool::Forget::atOnce);
    QImage image = server.image(kSize);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.size(), kSize);
    EXPECT_EQ(image.bytesPerLine(), kSize.width() * 4);
    EXPECT_TRUE(server.owns(image));
    EXPECT_TRUE(server.released(image)); // never put
    image.setPixel(32, 6, qRgb(1, 2, 3));
    const std::optional<std::uintptr_t> handle = server.put(image);
    ASSERT_TRUE(handle);
    EXPECT_EQ(server.pixel(*handle, 32, 6), qRgb(1, 2, 3) | 0xff000000u);

    QImage plain(kSize, QImage::Format_RGB32);
    EXPECT_FALSE(server.owns(plain));
    EXPECT_TRUE(server.released(plain));
    EXPECT_FALSE(server.put(plain));
    EXPECT_TRUE(server.image(QSize()).isNull());
}

TEST(ShmPicturePool, PutsAreUnreadUntilTheServerSaysSo) {
    StandInServer server(ShmPicturePool::Forget::whenUnread);
    QImage a = server.image(kSize);
    QImage b = server.image(kSize);
    const std::uintptr_t ha = *server.put(a);
    server.put(a);
    const std::uintptr_t hb = *server.put(b);
    EXPECT_FALSE(server.released(a));
    EXPECT_TRUE(server.anyUnread());
    server.readOnce(ha);
    EXPECT_FALSE(server.released(a)) << "one of two puts read";
    server.readOnce(ha);
    EXPECT_TRUE(server.released(a));
    EXPECT_FALSE(server.released(b));
    server.readAll(hb);
    EXPECT_TRUE(server.released(b));
    EXPECT_FALSE(server.anyUnread());
    server.put(a);
    server.put(b);
    server.allRead();
    EXPECT_TRUE(server.released(a));
    EXPECT_TRUE(server.released(b));
}

TEST(ShmPicturePool, MemoryIsForgottenAsTheServerNeeds) {
    struct Case {
        const char* name;
        ShmPicturePool::Forget forget;
        bool forgottenWhileUnread;
    };
    for (const Case& c : {Case{"at once", ShmPicturePool::Forget::atOnce, true},
                          Case{"when unread", ShmPicturePool::Forget::whenUnread, false}}) {
        SCOPED_TRACE(c.name);
        StandInServer server(c.forget);
        // Never put: forgotten as the image goes, either way.
        server.image(kSize);
        EXPECT_EQ(server.forgotten.size(), 1u);

        QImage image = server.image(kSize);
        const std::uintptr_t handle = *server.put(image);
        image = QImage(); // dropped while the server has a put unread
        EXPECT_EQ(server.forgotten.size(), c.forgottenWhileUnread ? 2u : 1u);
        server.readOnce(handle);
        ASSERT_EQ(server.forgotten.size(), 2u) << "not forgotten once read";
        EXPECT_EQ(server.forgotten.back(), handle);

        // Each way of saying it was read lets a dropped picture go.
        for (const auto& read : std::vector<void (*)(StandInServer&, std::uintptr_t)>{
                 [](StandInServer&s, std::uintptr_t h) { s.readAll(h); },
                 [](StandInServer&s, std::uintptr_t) { s.allRead(); }}) {
            const std::size_t before = server.forgotten.size();
            QImage another = server.image(kSize);
            const std::uintptr_t h = *server.put(another);
            another = QImage();
            read(server, h);
            EXPECT_EQ(server.forgotten.size(), before + 1);
        }
    }
}

TEST(ShmPicturePool, AServerThatRefusedMemoryIsNotAskedAgain) {
    StandInServer server(ShmPicturePool::Forget::atOnce);
    server.refuses = true;
    EXPECT_TRUE(server.image(kSize).isNull());
    server.refuses = false;
    EXPECT_TRUE(server.image(kSize).isNull());
    EXPECT_EQ(server.shares, 1);
}

} // namespace
