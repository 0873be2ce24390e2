#pragma once
// Playback: one clip file played into a widget. With Engine.h (what concerns the whole
// process) this is the engine's whole public face; TMediaPlayer and the movie pane are
// thin layers over it.
//
//   Playback playback;                    // or Playback(testClock)
//   playback.open(path, displayWidget);   // throws Exception; first picture is up
//   playback.play();                      // returns at once; plays while the event loop runs
//   playback.position();                  // frame due by the clock; frameCount() at rest
//   connect(&playback, &Playback::finished, ...);
//
// open() is synchronous: it closes any clip open here, opens the file (format found from
// its content), decodes the first picture and puts it up in a child widget of
// `surfaceParent`, drawn at its natural size centred inside the parent's one-pixel bevel,
// scaled down with its aspect kept only when it does not fit. A failure throws Exception
// "Cannot open PATH: REASON" in plain words and leaves nothing open.
//
// Inside: one decode thread per open clip (demux, decode, convert to the drawn size) feeds
// a queue of two pictures; the GUI thread only puts pictures up at their due time. The
// clock is the sound device's while the clip's sound is heard on one (AudioOutput),
// otherwise the steady clock, unless a clock was given to the constructor (tests): then
// the clip plays silent on that clock. Whether the sound is heard follows setAudible()
// and, between players, AudioFocus; nothing here waits on the sound server. close() and the
// destructor stop and join the decode thread within about one frame's decoding time, whatever it is
// doing; one stuck inside a library is waited for a quarter of a second at most and left
// behind (DecodeThread.h), so neither waits on decoding for good.
//
// Threads: every member function is for the GUI thread only. The decode thread touches
// only the pipeline, the frame queue and the sound buffer, never a widget (see their
// headers for the rules that guard them).

#include <QObject>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace media::engine {

class Clock;

class Playback : public QObject {
    Q_OBJECT
public:
    // `clock`: null for the usual choice (audio device, else steady clock).
    explicit Playback(std::shared_ptr<Clock> clock = nullptr, QObject* parent = nullptr);
    ~Playback() override;

    void open(const std::string& path, QWidget* surfaceParent);
    void close();
    bool isOpen() const { return session != nullptr; }

    // Start or resume; pause keeps the picture and position. Both do nothing with no clip
    // open or at rest at the end.
    void play();
    void pause();
    // Back to the first picture, paused (the file is opened again). Throws like open().
    void rewind();
    bool isPlaying() const;

    // Frames: 0 after open, the frame due by the clock while playing, frameCount() once
    // the last frame's time has passed (held until the next open). Nothing when closed.
    // Like every query here it changes nothing: no picture is put up, no signal sent.
    std::optional<std::int64_t> position() const;
    bool atEnd() const;
    // The clip's frame count, known once the decoder has delivered its last frame.
    std::optional<std::int64_t> frameCount() const;
    // The decode thread has queued all it can before the next take: it waits for room, or
    // has delivered the whole clip. What a test waits on before asking whether a picture
    // that would have been taken by now was.
    bool decoderIdle() const;
    double framesPerSecond() const;
    // The container's idea of the clip's length, when it states one.
    std::optional<double> durationSeconds() const;
    // The pictures' natural size.
    QSize videoSize() const;
    bool hasSound() const;
    // Whether the clip may be heard (its picture is seen, it is not muted); kept across
    // opens. A player that leads is heard over those that do not (AudioFocus).
    void setAudible(bool audible);
    void setLeadsSound(bool leads);
    // The clip's sound is being played by a sound device now, and the clock follows it.
    bool soundOnDevice() const;
    // The clip's sound is to be heard now (wanted, playing, and not outvoiced).
    bool isHeard() const;
    // Pictures that were decoded but never drawn because a later one was already due.
    std::int64_t droppedFrames() const;
    // Pictures decoded but not even converted: a later one was due before their turn came,
    // so the time went to the sound behind them instead (they count as repeats, not above).
    std::int64_t overtakenPictures() const;
    // Picture packets the decoder was handed while told to leave pictures out, far behind
    // the clock: those no other picture is decoded from, then, further behind, all but the
    // key pictures; and whether it leaves any out now (until a picture is on time again).
    struct DecoderSkipping {
        std::int64_t unreferencedOnly = 0;
        std::int64_t keyOnly = 0;
        bool now = false;
    };
    DecoderSkipping decoderSkipping() const;
    // The child widget the video is drawn in (null when closed).
    QWidget* surface() const;

    // Captions: read at each open, on a thread of their own, from a file beside the clip or
    // a text stream inside it in `language` (ISO 639-2, "kor" or "eng"; kept across opens),
    // and drawn beneath the picture in the same display, each cue from the first frame at or
    // after its start to the first at or after its end. On unless turned off; kept across
    // opens. A caption file that cannot be used is said in the kiosk's log, and the clip
    // plays without captions.
    void setCaptionLanguage(std::string language);
    void setCaptionsOn(bool on);
    bool captionsOn() const { return captionsWanted; }
    // The open clip's captions have been read, and hold at least one cue.
    bool hasCaptions() const;
    // The reading of the open clip's captions is over (whatever it found).
    bool captionsRead() const;
    // The words drawn now ("" between cues, with captions off, or with none).
    QString captionText() const;
    // The widget they are drawn in (null when closed).
    QWidget* captionSurface() const;

signals:
    // The clip has come to rest at frameCount(). Sent from the event loop, never from
    // inside a call into the engine, so a receiver may close or open a clip here.
    void finished();
    // The open clip's captions have been read (hasCaptions() says whether there are any).
    void captionsFound();

private:
    struct Session;
    void startCaptions(Session& session, const std::string& path);
    // The open session's captions, once its reader has handed them over (a queued call).
    void takeCaptions();
    std::shared_ptr<Clock> givenClock;
    std::string openPath;
    bool audible = true;
    bool leadsSound = false;
    bool captionsWanted = true;
    std::string captionLanguage = "kor";
    std::unique_ptr<Session> session;
};

} // namespace media::engine
