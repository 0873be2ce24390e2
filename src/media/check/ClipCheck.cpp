#include "ClipCheck.h"

#include "Engine.h"

#include <QFileInfo>

#include <exception>

namespace media {

std::optional<ClipVerdict> checkClip(std::string_view dir, Clip clip, Language language,
                                     std::stop_token stop) {
    ClipVerdict verdict;
    verdict.clip = clip;
    verdict.language = language;
    verdict.path = clipPath(dir, clip, language);
    verdict.endMark = endMark(clip, language);
    const QFileInfo file(QFile::decodeName(verdict.path.c_str()));
    if (!file.exists()) {
        verdict.status = ClipVerdict::Status::Missing;
        return verdict;
    }
    try {
        const auto frames = engine::countFrames(verdict.path, stop);
        if (!frames)
            return std::nullopt;
        verdict.frames = *frames;
        verdict.status =
            *frames == verdict.endMark ? ClipVerdict::Status::Ok : ClipVerdict::Status::WrongLength;
    } catch (const std::exception& e) {
        if (stop.stop_requested())
            return std::nullopt;
        verdict.status = ClipVerdict::Status::Unreadable;
        verdict.reason = QString::fromUtf8(e.what());
    }
    return verdict;
}

QString verdictText(const ClipVerdict& verdict) {
    switch (verdict.status) {
    case ClipVerdict::Status::Ok:
        return QStringLiteral("ok, %1 frames").arg(verdict.frames);
    case ClipVerdict::Status::Missing:
        return QStringLiteral("missing (needs exactly %1 frames)").arg(verdict.endMark);
    case ClipVerdict::Status::Unreadable:
        return QStringLiteral("unreadable: %1").arg(verdict.reason.simplified());
    case ClipVerdict::Status::WrongLength:
        return QStringLiteral("%1 frames, needs exactly %2 (it plays, but the selection does "
                              "not come back by itself)")
            .arg(verdict.frames)
            .arg(verdict.endMark);
    }
    return {};
}

std::optional<int> checkClips(std::string_view dir,
                              const std::function<void(const ClipVerdict&)>& report,
                              std::stop_token stop) {
    int problems = 0;
    for (const auto& entry : kCatalogue) {
        for (const auto language : kLanguages) {
            const auto verdict = checkClip(dir, entry.clip, language, stop);
            if (!verdict)
                return std::nullopt;
            if (verdict->status != ClipVerdict::Status::Ok)
                ++problems;
            report(*verdict);
        }
    }
    return problems;
}

} // namespace media
