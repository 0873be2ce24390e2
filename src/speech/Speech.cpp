#include "Speech.h"

#include "Voice.h"

#include <QThread>
#include <QTimer>

#include <libspeechd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

bool& speakThroughService() {
    static bool service = true;
    return service;
}

bool isHangul(char16_t u) {
    return (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x1100 && u <= 0x11FF) ||
           (u >= 0x3130 && u <= 0x318F);
}

} // namespace

std::vector<SpeechPart> speechParts(const QString& text) {
    std::vector<SpeechPart> parts;
    QString pending; // what precedes the first letter
    for (const QChar c : text) {
        if (!c.isLetter()) {
            (parts.empty() ? pending : parts.back().text) += c;
            continue;
        }
        const bool korean = isHangul(c.unicode());
        if (parts.empty() || parts.back().korean != korean)
            parts.push_back({parts.empty() ? pending : QString(), korean});
        parts.back().text += c;
    }
    if (parts.empty())
        parts.push_back({pending, false});
    for (SpeechPart& part : parts)
        part.text = part.text.trimmed();
    return parts;
}

// Lives on the speech thread: owns the connection to the speech service and says one
// utterance at a time, its parts queued at the service in order.
class Speech::Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(bool useService)
        : useService(useService) {}

    void say(quint64 id, const QString& text) {
        cut();
        if (!connectToService()) {
            emit ended(id);
            return;
        }
        // Cancel, not stop: stop ends only the message being said, and the rest of the last
        // utterance's parts would follow it.
        spd_cancel(connection);
        current = id;
        messages.clear();
        for (const SpeechPart& part : speechParts(text)) {
            if (part.text.isEmpty())
                continue;
            useVoice(part.korean);
            // One priority for every part: a message of the same priority as the one being
            // said waits behind it, so the second language never cuts the first.
            const int message = spd_say(connection, SPD_MESSAGE, part.text.toUtf8().constData());
            if (message < 0) {
                lost();
                break;
            }
            messages.push_back(message);
        }
        if (messages.empty())
            finish();
    }

    void setLevel(double decibels) {
        levelDecibels = decibels;
        if (connection)
            applyLevel();
    }

    void stop() {
        cut();
        if (connection)
            spd_cancel(connection);
    }

    void shutDown() {
        cut();
        if (!connection)
            return;
        spd_cancel(connection);
        closeConnection();
    }

signals:
    // The utterance `id` is over: said to the end, cut, or never to be said.
    void ended(quint64 id);

private:
    // libspeechd tells of a message's end on a thread of its own, through a plain function
    // that names the connection only by the client number the service gave it.
    static std::mutex& registryLock() {
        static std::mutex lock;
        return lock;
    }
    static std::map<std::size_t, Worker*>& registry() {
        static std::map<std::size_t, Worker*> workers;
        return workers;
    }
    static void told(std::size_t message, std::size_t client, SPDNotificationType type) {
        const std::lock_guard<std::mutex> hold(registryLock());
        const auto found = registry().find(client);
        if (found == registry().end())
            return;
        Worker* worker = found->second;
        QMetaObject::invokeMethod(
            worker, [worker, message, type] { worker->messageOver(int(message), type); },
            Qt::QueuedConnection);
    }

    bool connectToService() {
        if (connection)
            return true;
        if (tried || !useService)
            return false;
        tried = true;
        char* error = nullptr;
        // The address comes from SPEECHD_ADDRESS or the user's default socket; a service
        // that is not running is started as libspeechd starts it (SPEECHD_CMD).
        connection = spd_open2("vestora", "voice", nullptr, SPD_MODE_THREADED, nullptr,
                               /*autospawn=*/1, &error);
        std::free(error);
        if (!connection)
            return false;
        client = std::size_t(spd_get_client_id(connection));
        {
            const std::lock_guard<std::mutex> hold(registryLock());
            registry()[client] = this;
        }
        connection->callback_end = &Worker::told;
        connection->callback_cancel = &Worker::told;
        spd_set_notification_on(connection, SPD_END);
        spd_set_notification_on(connection, SPD_CANCEL);
        char* name = spd_get_output_module(connection);
        module = name ? name : "";
        std::free(name);
        voiceKorean = -1;
        // What the service would speak at, so that the default level is left exactly there.
        serviceVolume = std::clamp(spd_get_volume(connection), -100, 100);
        if (levelDecibels != 0.0)
            applyLevel();
        return true;
    }

    void applyLevel() {
        spd_set_volume(connection, Speech::serviceVolumeFor(levelDecibels, serviceVolume));
    }

    void closeConnection() {
        {
            const std::lock_guard<std::mutex> hold(registryLock());
            registry().erase(client);
        }
        spd_close(connection);
        connection = nullptr;
    }

    // A service that has gone away is asked again by the next utterance.
    void lost() {
        closeConnection();
        tried = false;
    }

    void useVoice(bool korean) {
        if (voiceKorean == int(korean))
            return;
        voiceKorean = int(korean);
        const VoiceChoice voice = chooseVoice(korean, module);
        // The language first: setting it drops the voice named before.
        spd_set_language(connection, voice.language.c_str());
        if (!voice.name.empty())
            spd_set_synthesis_voice(connection, voice.name.c_str());
    }

    void messageOver(int message, SPDNotificationType type) {
        if (!current || std::find(messages.begin(), messages.end(), message) == messages.end())
            return;
        // A part cut by the service (another client's more urgent message) ends the whole.
        if (type == SPD_EVENT_CANCEL || message == messages.back())
            finish();
    }

    // The utterance under way is over as far as its listener is concerned.
    void cut() {
        if (current)
            finish();
    }

    void finish() {
        const quint64 id = current;
        current = 0;
        messages.clear();
        if (id)
            emit ended(id);
    }

    const bool useService;
    SPDConnection* connection = nullptr;
    std::size_t client = 0;
    std::string module;
    int voiceKorean = -1; // the language the connection is set to speak: -1 none yet
    bool tried = false;
    double levelDecibels = 0.0;
    int serviceVolume = 100; // the connection's volume before the level was applied
    quint64 current = 0;
    std::vector<int> messages; // the service's numbers for the parts of `current`
};

Speech::Speech(QObject* parent)
    : QObject(parent) {}

void Speech::useEngine(const QString& name) {
    speakThroughService() = !name.isEmpty();
}

Speech::~Speech() {
    if (!thread)
        return;
    QMetaObject::invokeMethod(worker, &Worker::shutDown, Qt::QueuedConnection);
    thread->quit();
    // A speech service that does not answer holds its thread; it is not waited for beyond a
    // moment, and is left to the end of the process (kept reachable, so no leak is told).
    constexpr int kShutDownMs = 500;
    if (thread->wait(kShutDownMs)) {
        delete worker;
        return;
    }
    static std::vector<std::pair<QThread*, Worker*>> abandoned;
    thread->setParent(nullptr);
    abandoned.emplace_back(thread, worker);
}

int Speech::serviceVolumeFor(double decibels, int serviceVolume) {
    if (decibels >= 0.0)
        return serviceVolume;
    const double amplitude = (serviceVolume + 100) * std::pow(10.0, decibels / 20.0);
    return std::clamp(int(std::lround(amplitude)) - 100, -100, serviceVolume);
}

void Speech::setLevel(double decibels) {
    levelDecibels = decibels;
    if (worker)
        QMetaObject::invokeMethod(
            worker, [w = worker, decibels] { w->setLevel(decibels); }, Qt::QueuedConnection);
}

void Speech::say(const QString& text) {
    if (!thread) {
        thread = new QThread(this);
        thread->setObjectName(QStringLiteral("speech"));
        worker = new Worker(speakThroughService());
        worker->setLevel(levelDecibels); // before the thread starts: nothing else touches it yet
        worker->moveToThread(thread);
        connect(worker, &Worker::ended, this, &Speech::utteranceEnded);
        thread->start();
    }
    pending = ++lastId;
    QMetaObject::invokeMethod(
        worker, [w = worker, id = pending, text] { w->say(id, text); }, Qt::QueuedConnection);
}

void Speech::stop() {
    if (!worker)
        return;
    pending = 0;
    QMetaObject::invokeMethod(worker, &Worker::stop, Qt::QueuedConnection);
}

void Speech::afterSpeaking(std::function<void()> step, int limitMs) {
    if (!pending) {
        step();
        return;
    }
    then = std::move(step);
    thenFor = pending;
    QTimer::singleShot(limitMs, this, [this, id = pending] {
        if (thenFor == id && then)
            utteranceEnded(id);
    });
}

void Speech::utteranceEnded(quint64 id) {
    if (id == pending)
        pending = 0;
    if (then && thenFor == id) {
        auto step = std::move(then);
        then = nullptr;
        step();
    }
}

} // namespace platform

#include "Speech.moc"
