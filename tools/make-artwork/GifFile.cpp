#include "GifFile.h"

#include <QFile>

#include <gif_lib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace artwork {

namespace {

[[noreturn]] void fail(const QString& path, const std::string& what, int code) {
    const char* reason = GifErrorString(code);
    throw std::runtime_error("cannot write " + path.toStdString() + ": " + what + " (" +
                             (reason ? reason : "unknown giflib error") + ")");
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// giflib wants a power of two entries; the unused tail stays black and is never referenced.
int tableSize(std::size_t colours) {
    int size = 2;
    while (static_cast<std::size_t>(size) < colours)
        size *= 2;
    return size;
}

} // namespace

void writeGif(const QString& path, const IndexedImage& image) {
    if (image.palette.empty() || image.palette.size() > 256)
        throw std::runtime_error("cannot write " + path.toStdString() +
                                 ": a GIF palette holds 1 to 256 colours");
    const int size = tableSize(image.palette.size());
    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(size, nullptr));
    if (!map)
        fail(path, "no memory for the colour table", E_GIF_ERR_NOT_ENOUGH_MEM);
    for (int i = 0; i < size; ++i) {
        const QRgb rgb = static_cast<std::size_t>(i) < image.palette.size() ? image.palette[i] : 0;
        map->Colors[i] = {static_cast<GifByteType>(qRed(rgb)),
                          static_cast<GifByteType>(qGreen(rgb)),
                          static_cast<GifByteType>(qBlue(rgb))};
    }

    // Opened here rather than by EGifOpenFileName, which would make the file readable by
    // its owner only; the pictures are committed and shared, so the umask decides.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                 std::strerror(errno));
    int error = 0;
    GifFileType* gif = EGifOpenFileHandle(fd, &error); // owns fd once it succeeds
    if (!gif) {
        ::close(fd);
        fail(path, "cannot start the file", error);
    }
    // From here the handle must be closed on every path, or the file descriptor leaks.
    const auto abandon = [&](const std::string& what) {
        const int code = gif->Error;
        EGifCloseFile(gif, nullptr);
        QFile::remove(path);
        fail(path, what, code);
    };

    EGifSetGifVersion(gif, true);
    const int w = image.size.width(), h = image.size.height();
    if (EGifPutScreenDesc(gif, w, h, 8, 0, map.get()) == GIF_ERROR)
        abandon("cannot write the screen descriptor");
    if (EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_ERROR)
        abandon("cannot write the image descriptor");
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        const auto* row = image.pixels.data() + static_cast<std::size_t>(y) * w;
        line.assign(row, row + w);
        if (EGifPutLine(gif, line.data(), w) == GIF_ERROR)
            abandon("cannot write row " + std::to_string(y));
    }
    if (EGifCloseFile(gif, &error) == GIF_ERROR) {
        QFile::remove(path);
        fail(path, "cannot finish the file", error);
    }
}

} // namespace artwork
