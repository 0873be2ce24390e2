#pragma once
// TMediaPlayer: the clip player component. It is never shown itself; it shows a clip's
// video inside its display element (a panel of the form, named by the Display property and
// found among its siblings when a clip opens).
//
// Open is synchronous: it closes the clip open on this player, opens the file (its format
// found from the file's content), decodes the first frame and shows it in the display
// before it returns. A failure throws Exception with a message that names the file and the
// reason in plain words. Play returns at once; the clip plays while the message loop runs.
//
// Position is in frames: 0 after open; while playing, the index of the frame due by the
// clock; once the last frame's display time has passed, the clip's frame count, held there
// until the next open. With no clip open there is no position at all. AtEnd() says whether
// the clip has come to rest there: a position equal to some frame number is not yet the
// end of a clip that holds more frames.
//
// What is not seen is not heard: the clip is heard only while its display element is
// shown (hiding the display silences it at once, the clip playing on; showing it again
// lets it be heard), and it leads the sound: while it is heard, other players (the side
// pane) are silent.
//
// All calls come from the GUI thread. The player widget itself is never shown: hiding it
// stops nothing, while hiding the display hides the video. Destroying the player closes
// its clip.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace media::engine {
class Playback;
class Clock;
} // namespace media::engine

class TMediaPlayer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString display READ display WRITE setDisplay)
public:
    explicit TMediaPlayer(QWidget* parent = nullptr);
    ~TMediaPlayer() override;

    // The file to open next: a path as the file system holds it (bytes, UTF-8 here).
    const std::string& FileName() const { return fileName; }
    void setFileName(std::string path) { fileName = std::move(path); }

    // The display element's object name, resolved among the player's siblings at Open.
    QString display() const { return displayName; }
    void setDisplay(const QString& name) { displayName = name; }
    QWidget* displayElement() const;

    // Virtual so the window's navigation can be tested against a recording stand-in.
    virtual void Open();
    virtual void Play();
    virtual std::optional<std::int64_t> Position() const;
    virtual bool AtEnd() const;
    virtual void Close();

    // Captions beneath the picture in the display, read with each clip in its language (the
    // catalogue's); on unless turned off, kept across clips.
    void setCaptionsOn(bool on);
    bool CaptionsOn() const;

    // For tests: the clock the next clips play by (null: the audio device's or the steady
    // clock). A test advances its own clock and the clip follows, silent.
    void setClock(std::shared_ptr<media::engine::Clock> clock);
    // The engine behind the component, for those who need more than the component offers.
    media::engine::Playback& engine() const { return *playback; }

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makePlayback(std::shared_ptr<media::engine::Clock> clock);
    void followDisplay(QWidget* display);

    std::string fileName;
    QString displayName;
    std::unique_ptr<media::engine::Playback> playback;
    QPointer<QWidget> followed; // the display element whose showing makes the clip heard
};
