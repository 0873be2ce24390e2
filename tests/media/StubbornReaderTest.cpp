// A source that answers "try again" for good must not keep the demuxer's reader going
// round: read() gives up like after any run of failures. The reading runs in a child
// process so that a reader that never returns fails the test instead of hanging it.

#include "Demuxer.h"
#include "Ffmpeg.h"
#include "FfmpegHandles.h"
#include "MediaFixture.h"
#include "RiffEdit.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

using namespace mediatest;
using media::engine::Demuxer;

namespace {

constexpr int kFrames = 120;

// The bare MPEG-4 video of a clip: a stream FFmpeg reads through its raw demuxer, which
// hands a source's "try again" straight back from every read.
QByteArray elementaryStream() {
    const clipwriter::ClipSettings settings{
        .width = 64, .height = 48, .frames = kFrames, .audio = false};
    return riff::videoStream(readFile(makeClip("stubborn-source.avi", settings)));
}

// Runs `work` in a child process; its exit code, or nothing when it did not end by the
// deadline (it is killed then).
std::optional<int> exitCodeWithin(const std::function<int()>& work, int timeoutMs) {
    const pid_t child = fork();
    if (child == 0)
        _exit(work());
    if (child < 0)
        return std::nullopt;
    QDeadlineTimer deadline(timeoutMs);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        QThread::msleep(5);
    }
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

enum class Then { TryAgainForever, StopAsked };

class StubbornReader : public ::testing::TestWithParam<Then> {};

} // namespace

TEST_P(StubbornReader, Read_endsAfterTheLastPacket_whenTheSourceKeepsSayingTryAgain) {
    const QByteArray stream = elementaryStream();
    ASSERT_GT(stream.size(), 0);
    media::engine::ffmpeg(); // loaded before the child is made
    const Then then = GetParam();
    const auto read = [&]() -> int {
        qsizetype offset = 0;
        Demuxer demuxer(
            [&](std::uint8_t* buffer, int size) {
                const int n = static_cast<int>(std::min<qsizetype>(size, stream.size() - offset));
                if (n == 0)
                    return AVERROR(EAGAIN);
                std::memcpy(buffer, stream.constData() + offset, static_cast<std::size_t>(n));
                offset += n;
                return n;
            },
            "stubborn.m4v", Demuxer::Deadline::max());
        media::engine::PacketPtr packet(media::engine::ffmpeg().av_packet_alloc());
        int pictures = 0;
        while (demuxer.read(packet.get()) == Demuxer::Read::Video) {
            ++pictures;
            media::engine::ffmpeg().av_packet_unref(packet.get());
            if (then == Then::StopAsked && offset == stream.size())
                demuxer.requestStop();
        }
        return pictures;
    };
    const std::optional<int> pictures = exitCodeWithin(read, 10000);
    ASSERT_TRUE(pictures.has_value()) << "read() never came back";
    // The parser holds the last picture back until it knows it complete, which a source
    // that never reaches its end never tells it.
    if (then == Then::TryAgainForever)
        EXPECT_GE(*pictures, kFrames - 1);
    else
        EXPECT_GT(*pictures, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, StubbornReader,
                         ::testing::Values(Then::TryAgainForever, Then::StopAsked),
                         [](const auto& info) {
                             return info.param == Then::TryAgainForever ? "TryAgainForever"
                                                                        : "StopAsked";
                         });
