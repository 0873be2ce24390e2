#include "Speech.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>

#include <vector>

namespace platform {

namespace {

QString& engineToUse() {
    static QString name = QStringLiteral("speechd");
    return name;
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

// Lives on the speech thread: owns the engine and says one utterance at a time.
class Speech::Worker : public QObject {
    Q_OBJECT
public:
    explicit Worker(QString engine)
        : engineName(std::move(engine)) {}

    void say(quint64 id, const QString& text) {
        if (!makeEngine()) {
            emit ended(id);
            return;
        }
        cut();
        current = id;
        parts = speechParts(text);
        next = 0;
        sayNextPart();
    }

    void stop() {
        cut();
        parts.clear();
        if (tts)
            tts->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

    void shutDown() {
        stop();
        delete tts;
        tts = nullptr;
    }

signals:
    // The utterance `id` is over: said to the end, cut, or never to be said.
    void ended(quint64 id);

private:
    bool makeEngine() {
        if (tts)
            return tts->state() != QTextToSpeech::Error;
        if (tried)
            return false;
        tried = true;
        if (engineName.isEmpty() || !QTextToSpeech::availableEngines().contains(engineName))
            return false;
        tts = new QTextToSpeech(engineName, this);
        connect(tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Error)
                finish();
            else if (state == QTextToSpeech::Ready && current)
                // The next part is said once the engine has left the signal that told of
                // the last one's end.
                QMetaObject::invokeMethod(
                    this, [this, id = current] { partEnded(id); }, Qt::QueuedConnection);
        });
        return tts->state() != QTextToSpeech::Error;
    }

    void sayNextPart() {
        const SpeechPart& part = parts[next++];
        tts->setLocale(part.korean ? QLocale(QLocale::Korean, QLocale::SouthKorea)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        tts->say(part.text);
        // An engine that cannot speak does not say so by a change of state.
        if (tts->state() == QTextToSpeech::Error)
            finish();
    }

    // A Ready told while the next part was being started (the engine stops what it says
    // before it says more) is not an end: by now that part is being said.
    void partEnded(quint64 id) {
        if (id != current || tts->state() != QTextToSpeech::Ready)
            return;
        if (next < parts.size())
            sayNextPart();
        else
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
        if (id)
            emit ended(id);
    }

    const QString engineName;
    QTextToSpeech* tts = nullptr;
    bool tried = false;
    quint64 current = 0;
    std::vector<SpeechPart> parts; // of the utterance `current`
    std::size_t next = 0;          // the part to say when the one being said ends
};

Speech::Speech(QObject* parent)
    : QObject(parent) {}

void Speech::useEngine(const QString& name) {
    engineToUse() = name;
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

void Speech::say(const QString& text) {
    if (!thread) {
        thread = new QThread(this);
        thread->setObjectName(QStringLiteral("speech"));
        worker = new Worker(engineToUse());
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
