// check-clips [DIR]: tells whether a directory holds a working clip set for Vestora (its own
// directory unless told). For each clip of the catalogue it reports whether the file exists,
// opens, and has exactly its end mark as frame count, as the program's start-up line does,
// and what captions it has: none, readable with their cues within the clip, or not.
// Exits 0 when every clip is right, 1 when one is not, 2 on a usage error or when the
// decoding libraries cannot be loaded.

#include "ClipCheck.h"
#include "Engine.h"
#include "ProgramPath.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

void printVerdict(const media::ClipVerdict& verdict) {
    const std::string name(media::clipName(verdict.clip, verdict.language).substr(1));
    QByteArray text;
    switch (verdict.status) {
    case media::ClipVerdict::Status::Ok:
        text = media::verdictText(verdict).toUtf8();
        break;
    case media::ClipVerdict::Status::Missing:
        text = QByteArray("MISSING (needs ") + QByteArray::number(verdict.endMark) + " frames)";
        break;
    case media::ClipVerdict::Status::Unreadable:
        text = "UNREADABLE: " + verdict.reason.simplified().toUtf8();
        break;
    case media::ClipVerdict::Status::WrongLength:
        text = "WRONG LENGTH: " + QByteArray::number(static_cast<qlonglong>(verdict.frames)) +
               " frames, needs exactly " + QByteArray::number(verdict.endMark);
        break;
    }
    QByteArray captions = media::captionsText(verdict).toUtf8();
    if (verdict.captions.status == media::ClipVerdict::Captions::Status::Unreadable ||
        verdict.captions.status == media::ClipVerdict::Captions::Status::PastEnd)
        captions = "CAPTIONS " + captions.mid(int(std::strlen("captions ")));
    std::printf("%-20s %s; %s\n", name.c_str(), text.constData(), captions.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || argv[1][0] == '\0'))) {
        std::fprintf(stderr, "usage: check-clips [DIR]\n"
                             "Checks that DIR (the checker's own directory unless given) holds "
                             "Vestora's ten clips, each with exactly the frame count the program "
                             "waits for.\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const std::string dir =
        argc == 2 ? std::string(argv[1]) : platform::directoryPart(platform::executablePath());
    try {
        media::engine::loadLibraries();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "check-clips: %s\n", e.what());
        return 2;
    }
    const int problems = *media::checkClips(dir, printVerdict);
    if (problems)
        std::printf("%d of %d clips need attention.\n", problems, media::kClipCount);
    else
        std::printf("All clips are in place.\n");
    return problems ? 1 : 0;
}
