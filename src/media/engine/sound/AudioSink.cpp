#include "AudioSink.h"

#include "AudioBuffer.h"
#include "AudioFormat.h"
#include "SoundLevel.h"
#include "SoundServerConnection.h"
#include "SoundServerProbe.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace media::engine {

namespace {

// How often the device's time is sampled: well inside a frame of any clip.
constexpr int kSampleMs = 5;
// A start that took longer than this was held up by the server.
constexpr double kLateStartSeconds = 0.05;
// A stream that the sink holds idle or suspended this long is not playing: its feed never
// runs dry during a session (silence stands in), and nothing here suspends it.
constexpr double kIdleSeconds = 0.5;

QThread* runningAudioThread = nullptr;

// How long the end of the program waits for the audio thread at most: its sinks stop in a
// few milliseconds when the server answers.
constexpr int kExitWaitMs = 250;
// A call into the sound side that has taken this long is waiting on a server that does
// not answer: the end does not wait for it.
constexpr double kStuckSeconds = 0.05;
constexpr int kExitPollMs = 5;
std::atomic<int> exitStatus{0};

// Steady time at which the audio thread went into its current call to the sound side
// (starting, stopping or sampling a sink), 0 while it is in none.
std::atomic<double> inCallSince{0.0};

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Marks the audio thread's calls to the sound side, which a stopped server can hold up.
class InCall {
public:
    InCall()
        : outer(inCallSince.load(std::memory_order_relaxed) != 0.0) {
        if (!outer)
            inCallSince.store(steadyNow());
    }
    ~InCall() {
        if (!outer)
            inCallSince.store(0.0);
    }
    InCall(const InCall&) = delete;
    InCall& operator=(const InCall&) = delete;

private:
    const bool outer;
};

bool audioThreadStuck() {
    const double since = inCallSince.load();
    return since != 0.0 && steadyNow() - since > kStuckSeconds;
}

[[noreturn]] void endNow() {
    // Stuck inside the sound server's client library, waiting on a server that has stopped
    // answering: it would hold the program's end up for as long as the server is stopped,
    // and tearing down what it is inside would crash. Nothing it holds is worth keeping.
    std::fflush(nullptr);
    std::_Exit(exitStatus.load());
}

void endAudioThread() {
    if (!runningAudioThread)
        return;
    if (audioThreadStuck())
        endNow();
    runningAudioThread->quit();
    // Its sinks stop as the thread ends; a stop the server does not answer is not waited
    // out either.
    const QDeadlineTimer deadline(kExitWaitMs);
    while (!runningAudioThread->wait(QDeadlineTimer(kExitPollMs))) {
        if (deadline.hasExpired() || audioThreadStuck())
            endNow();
    }
    delete runningAudioThread;
    runningAudioThread = nullptr;
}

// Qt Multimedia tears its sound side down in a clean-up routine of its own, registered
// when the thread first asks for a device; routines run last-registered first, so this
// one, registered just after, ends the thread (and its sinks) while that side stands.
void endAudioThreadFirst() {
    endAudioThread();
}

std::atomic<std::uint64_t> sessionCount{0};

QAudioFormat::SampleFormat toQt(SampleFormat format) {
    switch (format) {
    case SampleFormat::U8:
        return QAudioFormat::UInt8;
    case SampleFormat::S32:
        return QAudioFormat::Int32;
    case SampleFormat::Float:
        return QAudioFormat::Float;
    default:
        return QAudioFormat::Int16;
    }
}

// What a sink pulls from: the buffer of the session it plays, silence where that has
// nothing, and nothing at all between sessions. It lives as long as its sink, so a pull
// at any time finds it; the buffer it reads is held for the length of each read.
class Feed : public QIODevice {
public:
    Feed() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        // Always "plenty": silence stands in for whatever is missing.
        return QIODevice::bytesAvailable() + 1024 * 1024;
    }
    void setSource(std::shared_ptr<AudioBuffer> buffer) {
        const std::lock_guard lock(mutex);
        source = std::move(buffer);
        level.restart();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        std::shared_ptr<AudioBuffer> buffer;
        {
            const std::lock_guard lock(mutex);
            buffer = source;
        }
        if (!buffer)
            return 0;
        const qint64 frames = maxSize / buffer->bytesPerFrame();
        buffer->read(reinterpret_cast<std::uint8_t*>(data), frames);
        // The visitor's level, on what the device is about to play (AudioOutput plays every
        // clip as 16-bit samples).
        level.apply(reinterpret_cast<std::int16_t*>(data),
                    std::size_t(frames * buffer->bytesPerFrame()) / sizeof(std::int16_t));
        return frames * buffer->bytesPerFrame();
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // The sink is Qt's: it may pull from a thread of its own.
    std::mutex mutex;
    std::shared_ptr<AudioBuffer> source;
    LevelStage level;
};

// Qt 6.4's PulseAudio sink hands its own address to the sound server's thread with each
// stream callback and operation, and is called back there also after it has stopped, at
// a time no one can bound: deleting it ever may corrupt the heap. So a sink, once made,
// lives as long as the process. Stopped, it waits in the pool for the next session with
// the same device and format; as only one voice is heard at a time, the pool holds about
// one sink for each format played. A sink whose device failed is taken again only when no
// other is free: a server that comes back after a while is tried every quarter of a second, and
// each try must not leave a sink more behind. Audio thread only, but for the counts.
struct KeptSink {
    KeptSink(const QAudioDevice& device, const QAudioFormat& format)
        : device(device)
        , format(format)
        , sink(new QAudioSink(device, format)) {}

    // Starts a session on the sink, pulling from `buffer`.
    void start(std::shared_ptr<AudioBuffer> buffer) {
        feed.setSource(std::move(buffer));
        // Asked again at each start: the sink takes for its next request whatever size
        // the server granted the last, and a size that drifts up each time leaves the
        // server waiting, after a few sessions, for more than the sink ever sends.
        sink->setBufferSize(
            format.bytesForDuration(static_cast<qint64>(AudioSink::kDeviceBufferSeconds * 1e6)));
        sink->start(&feed);
    }

    const QAudioDevice device;
    const QAudioFormat format;
    QAudioSink* const sink;
    Feed feed;
    bool taken = false;
    bool spent = false;
};

std::vector<KeptSink*>& keptSinks() {
    // Never destroyed, nor what it holds: the sound server's thread may call into a sink
    // after every static destructor has run.
    static auto* kept = new std::vector<KeptSink*>;
    return *kept;
}

std::atomic<int> sinksKept{0};
std::atomic<int> sinksTaken{0};
std::atomic<KeptSink*> lastStarted{nullptr};

KeptSink* takeSink(const QAudioDevice& device, const QAudioFormat& format) {
    KeptSink* failedOne = nullptr;
    for (KeptSink* kept : keptSinks()) {
        if (kept->taken || kept->device != device || kept->format != format)
            continue;
        if (kept->spent) {
            failedOne = failedOne ? failedOne : kept;
            continue;
        }
        kept->taken = true;
        ++sinksTaken;
        return kept;
    }
    if (failedOne) {
        failedOne->taken = true;
        failedOne->spent = false;
        ++sinksTaken;
        return failedOne;
    }
    auto* kept = new KeptSink(device, format);
    kept->taken = true;
    keptSinks().push_back(kept);
    ++sinksKept;
    ++sinksTaken;
    return kept;
}

// Stops the sink (the server drops what it holds for it) and puts it back in the pool.
void giveBack(KeptSink* kept, bool spent) {
    kept->sink->stop();
    kept->feed.setSource(nullptr);
    kept->spent = spent;
    kept->taken = false;
    --sinksTaken;
}

} // namespace

struct AudioSink::Shared {
    mutable std::mutex mutex;
    DeviceReading reading;
    std::uint64_t answered = 0; // the last play request carried out

    void set(const DeviceReading& value) {
        std::lock_guard lock(mutex);
        reading = value;
    }
    void answer(std::uint64_t play, const DeviceReading& value) {
        std::lock_guard lock(mutex);
        answered = play;
        reading = value;
    }
    // The reading, as long as it answers play request `play`.
    DeviceReading get(std::uint64_t play) const {
        std::lock_guard lock(mutex);
        return answered == play ? reading : DeviceReading{};
    }
    bool hasAnswered(std::uint64_t play) const {
        std::lock_guard lock(mutex);
        return answered == play;
    }
};

namespace {

// Everything here runs on the audio thread.
class Worker : public QObject {
public:
    Worker(std::shared_ptr<AudioBuffer> buffer, const AudioFormat& format,
           std::shared_ptr<AudioSink::Shared> shared)
        : buffer(std::move(buffer))
        , rate(format.rate)
        , shared(std::move(shared))
        , sampler(this) {
        wanted.setSampleRate(format.rate);
        wanted.setChannelCount(format.channels);
        wanted.setSampleFormat(toQt(format.sampleFormat));
        sampler.setInterval(kSampleMs);
        connect(&sampler, &QTimer::timeout, this, [this] { sample(); });
    }
    ~Worker() override { stop(); }

    // Play request `id`: its outcome is the reading it answers with.
    void play(double clipSeconds, double steadyAt, std::uint64_t id) {
        if (!playing)
            start(clipSeconds, steadyAt);
        shared->answer(id,
                       failed ? DeviceReading{DeviceReading::State::Failed, 0, 0.0, steadySeconds()}
                              : last);
    }

    void stop() {
        const InCall call;
        sampler.stop();
        if (kept) {
            giveBack(kept, failed);
            kept = nullptr;
        }
        playing = false;
        buffer->discard();
        if (!failed)
            shared->set(DeviceReading{});
    }

private:
    void start(double clipSeconds, double steadyAt) {
        const InCall call;
        failed = false; // a device that failed before is tried again
        // Qt's sound side connects to the server once, at its first use, and never again
        // if nothing answered: it is not woken before a server can be there. Later, a
        // server that is surely gone is not asked for a stream either.
        static bool qtSoundAsked = false; // audio thread only
        const bool firstAsk = !qtSoundAsked;
        if (soundServerSurelyAbsent())
            return fail();
        // Qt's connection to the server is ended, later, through our locking (a program
        // linked without it would abort now and then as it ends). Asked in every build, so
        // that every program linked with the sound side has it.
        [[maybe_unused]] static const bool guarded = soundServerConnectionGuarded();
        Q_ASSERT(guarded);
        // A server that is back is connected to now, not when Qt's own timer says so.
        if (!firstAsk)
            reconnectSoundServer();
        qtSoundAsked = true;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (firstAsk) // after Qt's own clean-up routine, registered by the line above
            qAddPostRoutine(endAudioThreadFirst);
        if (device.isNull() || !device.isFormatSupported(wanted))
            return fail();
        const double now = steadySeconds();
        origin = clipSeconds + (now - steadyAt);
        buffer->resumeAt(std::llround(origin * rate));
        kept = takeSink(device, wanted);
        kept->start(buffer);
        lastStarted.store(kept);
        playing = true;
        if (broken())
            return fail();
        // A server that stopped answering holds the start up until it answers again, and
        // the clip has moved on meanwhile: the sound starts where it stands now.
        const double started = steadySeconds();
        if (started - now > kLateStartSeconds) {
            origin += started - now;
            buffer->resumeAt(std::llround(origin * rate));
        }
        idleSince = 0.0;
        last = DeviceReading{DeviceReading::State::Playing, ++sessionCount, origin, started};
        shared->set(last);
        sampler.start();
    }

    bool broken() const {
        const QAudio::Error error = kept->sink->error();
        return error == QAudio::OpenError || error == QAudio::IOError ||
               error == QAudio::FatalError || kept->sink->state() == QAudio::StoppedState;
    }

    bool heldIdle() {
        const QAudio::State state = kept->sink->state();
        if (state != QAudio::IdleState && state != QAudio::SuspendedState) {
            idleSince = 0.0;
            return false;
        }
        const double now = steadySeconds();
        if (idleSince == 0.0)
            idleSince = now;
        return now - idleSince > kIdleSeconds;
    }

    void fail() {
        failed = true;
        stop();
        shared->set(DeviceReading{DeviceReading::State::Failed, 0, 0.0, steadySeconds()});
    }

    void sample() {
        if (!playing)
            return;
        const InCall call;
        if (broken() || heldIdle())
            return fail();
        const double clip = origin + static_cast<double>(kept->sink->processedUSecs()) / 1e6;
        if (clip == last.clipSeconds)
            return;
        last.clipSeconds = clip;
        last.steadySeconds = steadySeconds();
        shared->set(last);
    }

    std::shared_ptr<AudioBuffer> buffer;
    const int rate;
    std::shared_ptr<AudioSink::Shared> shared;
    QAudioFormat wanted;
    QTimer sampler;
    KeptSink* kept = nullptr; // the pool's, while a session plays
    double idleSince = 0.0;   // steady time the sink went idle or suspended, 0 while active
    bool playing = false;
    DeviceReading last;
    double origin = 0.0;
    bool failed = false;
};

// The GUI thread's requests, in the order made, carried out on the audio thread by
// the host, which owns every sink's worker: each is made, used and deleted there alone.
// Requests travel through this mutex rather than inside the queued call that wakes the
// thread, so the hand-over is one the thread sanitizer sees as well.
struct Request {
    enum class Kind { Open, Play, Stop, Close, Call };
    Kind kind;
    std::shared_ptr<AudioSink::Shared> sink;
    std::function<void()> call = {};          // Call
    std::shared_ptr<AudioBuffer> buffer = {}; // Open
    AudioFormat format = {};                  // Open
    double clipSeconds = 0.0;                 // Play
    double steadyAt = 0.0;                    // Play
    std::uint64_t play = 0;                   // Play: its number, for the answer
};

class Host;

struct Mailbox {
    std::mutex mutex;
    std::vector<Request> requests;
    Host* host = nullptr; // while the audio thread's event loop runs
};

Mailbox& mailbox() {
    // Never destroyed: the audio thread may be ended by a clean-up routine that runs after
    // static destructors.
    static auto* box = new Mailbox;
    return *box;
}

class Host : public QObject {
public:
    void serve() {
        std::vector<Request> requests;
        {
            const std::lock_guard lock(mailbox().mutex);
            requests.swap(mailbox().requests);
        }
        for (Request& request : requests)
            carryOut(request);
    }

private:
    void carryOut(Request& request) {
        const AudioSink::Shared* key = request.sink.get();
        switch (request.kind) {
        case Request::Kind::Call:
            request.call();
            return;
        case Request::Kind::Open:
            workers[key] = std::make_unique<Worker>(std::move(request.buffer), request.format,
                                                    std::move(request.sink));
            return;
        case Request::Kind::Close:
            workers.erase(key);
            return;
        default:
            break;
        }
        const auto found = workers.find(key);
        if (found == workers.end())
            return;
        if (request.kind == Request::Kind::Play)
            found->second->play(request.clipSeconds, request.steadyAt, request.play);
        else
            found->second->stop();
    }

    std::unordered_map<const AudioSink::Shared*, std::unique_ptr<Worker>> workers;
};

class AudioThread : public QThread {
protected:
    void run() override {
        Host host;
        {
            const std::lock_guard lock(mailbox().mutex);
            mailbox().host = &host;
        }
        host.serve(); // whatever was asked before the thread was up
        exec();
        const std::lock_guard lock(mailbox().mutex);
        mailbox().host = nullptr;
        // The host goes now, on this thread, and with it any sink still open at exit.
    }
};

// One thread for every sink of the process, for its whole life: Qt's sound server
// connection belongs to the thread that first used it and reconnects on that thread.
void startAudioThread() {
    if (runningAudioThread)
        return;
    runningAudioThread = new AudioThread;
    runningAudioThread->setObjectName(QStringLiteral("audio"));
    runningAudioThread->start();
    qAddPostRoutine(endAudioThread);
}

// Called on the audio thread by the wake-up a post sends.
void serveFromLoop() {
    Host* host = nullptr;
    {
        const std::lock_guard lock(mailbox().mutex);
        host = mailbox().host;
    }
    if (host)
        host->serve();
}

// GUI thread only. The wake-up is posted under the lock: the audio thread clears the host
// under it before the host goes, so the host is alive for as long as the call uses it.
// Posting takes only Qt's own event-queue lock, under which nothing takes ours.
void post(Request request) {
    startAudioThread();
    const std::lock_guard lock(mailbox().mutex);
    const bool wake = mailbox().requests.empty(); // else a wake-up is already on its way
    mailbox().requests.push_back(std::move(request));
    if (wake && mailbox().host)
        QMetaObject::invokeMethod(
            mailbox().host, [] { serveFromLoop(); }, Qt::QueuedConnection);
}

} // namespace

void setExitStatus(int status) {
    exitStatus.store(status);
}

double steadySeconds() {
    return steadyNow();
}

AudioSink::AudioSink(std::shared_ptr<AudioBuffer> buffer, const AudioFormat& format)
    : shared(std::make_shared<Shared>()) {
    post(Request{Request::Kind::Open, shared, {}, std::move(buffer), format});
}

AudioSink::~AudioSink() {
    post(Request{Request::Kind::Close, shared});
}

void AudioSink::play(double clipSeconds, double steadyAt) {
    post(Request{Request::Kind::Play, shared, {}, {}, {}, clipSeconds, steadyAt, ++plays});
}

void AudioSink::stop() {
    post(Request{Request::Kind::Stop, shared});
}

DeviceReading AudioSink::reading() const {
    return shared->get(plays);
}

bool AudioSink::answered() const {
    return shared->hasAnswered(plays);
}

int soundSinksKept() {
    return sinksKept.load();
}

int soundSinksPlaying() {
    return sinksTaken.load();
}

SoundSinkHandle lastStartedSoundSinkForTests() {
    return lastStarted.load();
}

void callSoundSinkLateForTests(SoundSinkHandle handle, std::function<void(long long)> done) {
    auto* kept = static_cast<KeptSink*>(const_cast<void*>(handle));
    post(Request{Request::Kind::Call, nullptr, [kept, done = std::move(done)] {
                     // What the sound side's callbacks do: pull, and look at the sink.
                     char data[4096];
                     const qint64 pulled = kept->feed.read(data, sizeof data);
                     static_cast<void>(kept->sink->state());
                     static_cast<void>(kept->sink->processedUSecs());
                     done(pulled);
                 }});
}

} // namespace media::engine
