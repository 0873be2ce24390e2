#include "SoundServer.h"

#include "Spawn.h"
#include "Wait.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace soundtest {

namespace {

constexpr const char* kSink = "vestora_null";

bool tool(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs a short command to its end; its standard output and error, or nothing.
std::optional<QString> run(const QString& program, const QStringList& args, int timeoutMs) {
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& arg : args)
        argv.push_back(arg.toStdString());
    const auto finished = testsupport::runToEnd(argv, timeoutMs);
    if (!finished || finished->exitCode != 0)
        return std::nullopt;
    return QString::fromStdString(finished->output);
}

} // namespace

bool inCi() {
    return !qEnvironmentVariableIsEmpty("CI");
}

SoundServer::SoundServer() {
    dir = QDir::tempPath() + QStringLiteral("/vestora-sound-") + QString::number(::getpid());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Before anything in this process talks to a sound server.
    qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    qputenv("PULSE_SERVER",
            (QStringLiteral("unix:") + dir + QStringLiteral("/native")).toLocal8Bit());
    qputenv("PULSE_SINK", kSink);
}

SoundServer::~SoundServer() {
    thaw();
    kill();
    QDir(dir).removeRecursively();
}

SoundServer& SoundServer::shared() {
    static SoundServer server;
    return server;
}

bool SoundServer::answers() const {
    return run(QStringLiteral("pactl"), {QStringLiteral("info")}, 2000).has_value();
}

bool SoundServer::start(std::string& why) {
    if (running())
        return true;
    if (!tool("pulseaudio") || !tool("pactl") || !tool("parec") || !tool("sox")) {
        why = "pulseaudio, pactl, parec or sox is not installed (scripts/deps)";
        return false;
    }
    const QByteArray socket = (dir + QStringLiteral("/native")).toLocal8Bit();
    const QByteArray home = dir.toLocal8Bit();
    pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // gone with the tests, even when they crash
        // The server's own state (its cookie, its database) stays in the private folder.
        ::setenv("HOME", home.constData(), 1);
        ::unsetenv("PULSE_SERVER");
        const QByteArray native = "socket=" + socket;
        // Without the shared ring buffer for commands (streams still share memory): once a
        // server has been killed mid-clip, libpulse's own thread can still be reading the
        // dead server's ring buffer while Qt Multimedia tears its engine down at exit, and
        // crashes there. Seen under the thread sanitizer, whose pace widens that window.
        const QByteArray sink = QByteArray("sink_name=") + kSink + " rate=48000";
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp(
            "pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
            "--use-pid-file=no", "--disallow-module-loading=no", "-L",
            ("module-native-protocol-unix auth-anonymous=1 srbchannel=no " + native).constData(),
            "-L", ("module-null-sink " + sink).constData(), "--log-target=stderr",
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        why = "cannot start pulseaudio";
        return false;
    }
    if (!waitUntil([&] { return answers(); }, 15000)) {
        kill();
        why = "pulseaudio did not answer within 15 s";
        return false;
    }
    // An idle null sink sleeps for long stretches and takes a second or more to serve a
    // new stream, which a real device's sink does not: a silent stream keeps it awake.
    keeper = ::fork();
    if (keeper == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int zero = ::open("/dev/zero", O_RDONLY);
        ::dup2(zero, 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("pacat", "pacat", "--raw", "--latency-msec=20", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool awake = waitUntil(
        [&] {
            const auto inputs = run(
                QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")},
                2000);
            return inputs && !inputs->trimmed().isEmpty();
        },
        15000);
    if (!awake) {
        kill();
        why = "pacat could not play into the null sink";
        return false;
    }
    return true;
}

void SoundServer::kill() {
    if (keeper > 0) {
        ::kill(keeper, SIGKILL);
        ::waitpid(keeper, nullptr, 0);
        keeper = -1;
    }
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

void SoundServer::freeze() {
    if (pid > 0)
        ::kill(pid, SIGSTOP);
}

void SoundServer::thaw() {
    if (pid > 0)
        ::kill(pid, SIGCONT);
}

std::optional<int> streamsPlaying() {
    const auto inputs =
        run(QStringLiteral("pactl"),
            {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}, 2000);
    if (!inputs)
        return std::nullopt;
    const auto lines = inputs->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return static_cast<int>(lines.size()) - 1; // the keeper's
}

std::optional<double> recordRms(int milliseconds, std::string& why) {
    QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("monitor.wav"));
    testsupport::Child parec;
    const std::string device = std::string("--device=") + kSink + ".monitor";
    if (!parec.start({"parec", device, "--file-format=wav", "--format=s16le", "--rate=48000",
                      "--channels=2", file.toStdString()})) {
        why = "parec did not start";
        return std::nullopt;
    }
    // parec takes a moment to connect: the span measured starts once it writes.
    if (!waitUntil([&] { return QFileInfo(file).size() > 4096; }, 10000)) {
        why = "parec recorded nothing";
        return std::nullopt;
    }
    // The span measured, with the players running meanwhile: as many bytes as the monitor
    // gives in that time (48 kHz, two 16-bit channels), however long the recorder takes.
    const qint64 from = QFileInfo(file).size();
    const qint64 span = qint64(milliseconds) * 48 * 2 * 2;
    if (!waitUntil([&] { return QFileInfo(file).size() >= from + span; },
                   milliseconds * 4 + 5000)) {
        why = "the monitor gave too little sound";
        return std::nullopt;
    }
    // Ended by SIGTERM, parec finishes the file's header.
    if (!parec.stop(SIGTERM, 5000)) {
        why = "parec did not stop";
        return std::nullopt;
    }
    const auto stat =
        run(QStringLiteral("sox"), {file, QStringLiteral("-n"), QStringLiteral("stat")}, 10000);
    if (!stat) {
        why = "sox could not read the recording";
        return std::nullopt;
    }
    for (const QString& line : stat->split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("RMS     amplitude:")))
            return line.section(QLatin1Char(':'), 1).trimmed().toDouble();
    }
    why = "sox gave no RMS amplitude";
    return std::nullopt;
}

} // namespace soundtest

namespace {
// Every test binary here talks to the server: its address is in the environment before
// anything of Qt's sound side reads it.
[[maybe_unused]] const bool addressed = (soundtest::SoundServer::shared(), true);
} // namespace
