// make-artwork OUTDIR: draws Vestora's four pictures and writes them as GIF89a files.

#include "Artwork.h"
#include "GifFile.h"
#include "Quantise.h"
#include "Style.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    // Drawing needs no screen; without this a machine with no window system could not run us.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads the platform variable when the application is constructed, so it must be set before
    // this line, and the application must exist before the font database is queried.
    QGuiApplication app(argc, argv);

    // Exit code 2 marks a usage error, and 1 marks any other failure.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-artwork OUTDIR\n");
        return 2;
    }
    // Every required family is checked before any drawing starts, so a missing face stops the run
    // before any file is written.
    const QStringList families = QFontDatabase::families();
    for (const QString& family : artwork::style::kRequiredFamilies) {
        if (!families.contains(family)) {
            std::fprintf(stderr,
                         "make-artwork: the font family %s is not installed "
                         "(fonts-liberation and fonts-nanum provide them)\n",
                         qPrintable(family));
            return 1;
        }
    }

    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "make-artwork: cannot create %s\n", argv[1]);
        return 1;
    }
    // Any std::exception escaping render, quantise or writeGif ends the run with exit code 1;
    // files written before it stay, each already printed.
    try {
        for (artwork::Picture picture : artwork::kPictures) {
            const QString path = out.filePath(artwork::fileName(picture));
            artwork::writeGif(path, artwork::quantise(artwork::render(picture)));
            std::printf("%s\n", qPrintable(path));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-artwork: %s\n", e.what());
        return 1;
    }
    return 0;
}
