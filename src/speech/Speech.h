#pragma once
// The kiosk's own voice: text spoken by speech-dispatcher (espeak-ng's voices on Debian),
// reached through libspeechd, which speaks its protocol (SSIP) directly: the first words go
// out a few milliseconds after the connection is made. Korean or English by the text's own
// script: a text that mixes the two (the start screen's "Choose your language." beside
// "한국어") is said part by part, each in its own voice (Voice.h), the parts queued one
// behind the other so that none cuts the one before; a new utterance cuts all of the one
// before. Nothing here waits on the speech service: the connection is made on a thread of
// its own the first time something is said (so a machine that never speaks never makes it),
// and what the service tells of its messages comes back by queued signals. Without a
// speech service nothing is heard and afterSpeaking() runs its step at once.
//
// Threads: the public functions are for the GUI thread; the connection lives on the speech
// thread and is touched only there (libspeechd's own thread tells of a message's end, and
// only posts that to the speech thread).

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include <vector>

class QThread;

namespace platform {

// A stretch of text in one script, to be said in one voice.
struct SpeechPart {
    QString text;
    bool korean = false;
    bool operator==(const SpeechPart&) const = default;
};

// `text` cut where its letters change between Hangul and any other script. Spaces,
// digits and punctuation stay with the letters before them (leading ones with the first
// letters); a text without letters is one part, not Korean.
std::vector<SpeechPart> speechParts(const QString& text);

class Speech : public QObject {
    Q_OBJECT
public:
    explicit Speech(QObject* parent = nullptr);
    ~Speech() override;

    // Cuts what is being said and says `text`.
    void say(const QString& text);
    // Cuts what is being said.
    void stop();
    // Runs `step` once the utterance being said now has ended (at once when nothing is
    // being said), or after `limitMs` whatever the service does, so nothing is held up for
    // long. A later say() or stop() cuts the utterance, and the step runs then.
    void afterSpeaking(std::function<void()> step, int limitMs = 6000);

    // How loud the voice speaks, in decibels over the service's own volume (0: as the
    // service is set, which is also as loud as it goes): the service's volume scale is taken
    // as the synthesizer's amplitude, -100 silent, so a level above 0 leaves it at the
    // service's. Holds for what is said from now on, and from the connection's start.
    void setLevel(double decibels);

    // The service's volume (-100 to 100) for `decibels` over `serviceVolume`.
    static int serviceVolumeFor(double decibels, int serviceVolume);

    // What to speak through: "speechd" (speech-dispatcher, the default) or "" for nothing,
    // which tests use to stay off the machine's speech service. Read when the speech thread
    // is first started.
    static void useEngine(const QString& name);

private:
    class Worker;
    void utteranceEnded(quint64 id);

    QThread* thread = nullptr;
    Worker* worker = nullptr;
    quint64 lastId = 0;
    quint64 pending = 0; // the utterance being said, 0 for none
    std::function<void()> then;
    quint64 thenFor = 0;
    double levelDecibels = 0.0;
};

} // namespace platform
