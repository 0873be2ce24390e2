#pragma once
// The movie control: our own small player for the side pane, hosted by TActiveMovie and
// made through the control registry under amovie::CLASS_ActiveMovie. A picture area with
// a bar under it (play/pause, stop, a position bar that follows the clip, elapsed time
// against the length), in the grey of a classic desktop control. It plays on its own
// engine::Playback, apart from the window's clip player, so both may play one file at once.
//
// Behaviour, all from the GUI thread:
// - FileName opens the clip at once (the first picture shows before Run); an empty name
//   closes it. (While FFmpeg is still loading, in the window's first moments, the hosting
//   element holds the calls back until it is in: see AMovie_OCX.h.) Run plays from where
//   the clip stands, once, and rests on the last picture; Run at the end starts again
//   from the first frame. Pause pauses; Stop goes back to the first picture, paused. If
//   nothing is open, Run tries the file again first.
// - A file it cannot play is not an error to its client: the display says so in a line
//   of small text ("Cannot play main.avi: no such file"), the bar stays disabled, and every
//   member still returns kOk.
// - The clip's captions, when it has any (a file beside it or a text stream in it), show
//   beneath or over the lower part of its picture; the bar's captions toggle hides and
//   shows them, for this clip and the next.
// - The bar's sound toggle mutes and unmutes the pane (it starts audible); the pane is
//   also silent while the window's clip player is heard (engine::AudioFocus). Nothing the control
//   does throws, so the window it sits in always comes up.
// - The control offers IUnknown, IDispatch and IActiveMovie; only FileName is reachable
//   by dispatch id. Its reference count tells who holds it; the widget tree owns it.

#include "AMovie_TLB.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace media {

namespace engine {
class Clock;
class Playback;
} // namespace engine

class MovieControlBar;
class MovieDisplay;

class MovieControl : public QWidget, public amovie::IActiveMovie {
    Q_OBJECT
public:
    explicit MovieControl(QWidget* parent = nullptr);
    ~MovieControl() override;

    amovie::HResult QueryInterface(const amovie::Guid& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    amovie::HResult Invoke(amovie::DispId id, amovie::InvokeKind kind,
                           amovie::Variant& value) override;
    amovie::HResult AboutBox() override;
    amovie::HResult Run() override;
    amovie::HResult Pause() override;
    amovie::HResult Stop() override;
    amovie::HResult get_FileName(amovie::WideString& value) override;
    amovie::HResult put_FileName(const amovie::WideString& value) override;

    // Frames, as the engine counts them; nothing while no clip is open.
    std::optional<std::int64_t> position() const;
    bool isPlaying() const;
    bool isMuted() const { return muted; }
    // Captions beneath the picture (on until the bar's captions button turns them off).
    bool areCaptionsOn() const { return captionsOn; }
    // What the display says instead of a picture ("" while there is nothing to say).
    QString message() const;
    std::uint32_t referenceCount() const { return references; }

    MovieDisplay* display() const { return screen; }
    MovieControlBar* controlBar() const { return bar; }
    engine::Playback& engine() const { return *playback; }

    // Test seam: the clock the Playback of every control made from now on runs by (null:
    // the usual choice, the audio device's or the steady clock).
    static void setClockForNewControls(std::shared_ptr<engine::Clock> clock);
    // This control's clock from now on; closes the clip (FileName opens it again).
    void setClock(std::shared_ptr<engine::Clock> clock);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void makePlayback(std::shared_ptr<engine::Clock> clock);
    void layoutParts();
    void openFile();
    void showFailure(const char* what);
    template <class Step> amovie::HResult attempt(Step step);
    void playPauseClicked();
    void clipFinished();
    // Brings the bar up to date with the clip and keeps the ticker running while it plays.
    void refresh();
    std::int64_t lengthFrames() const;

    amovie::WideString fileName;
    std::unique_ptr<engine::Playback> playback;
    MovieDisplay* screen = nullptr;
    MovieControlBar* bar = nullptr;
    QTimer ticker;
    std::uint32_t references = 0;
    bool muted = false;
    bool captionsOn = true;
};

// Registers the movie control with the control registry under amovie::CLASS_ActiveMovie.
// Only the first call registers: a test that cleared the registry after the program's own
// registration keeps it cleared.
void registerMovieControl();

} // namespace media
