#include "AMovie_OCX.h"

#include "ControlRegistry.h"
#include "Engine.h"
#include "Exception.h"

#include <utility>

namespace {

void check(amovie::HResult result) {
    if (!amovie::succeeded(result))
        throw Exception(amovie::describe(result));
}

} // namespace

TActiveMovie::TActiveMovie(QWidget* parent)
    : QWidget(parent)
    , hosted(platform::createControl(amovie::CLASS_ActiveMovie.toString(), this)) {
    // An unknown class id has thrown already; a registered factory always makes a control.
    Q_ASSERT(hosted);
    if (hosted->parentWidget() != this)
        hosted->setParent(this);
    fitControl();
    hosted->show();
}

TActiveMovie::~TActiveMovie() {
    // The interface goes back before the widget tree takes the control down.
    if (intf && hosted)
        intf->Release();
    intf = nullptr;
}

amovie::IActiveMovie* TActiveMovie::DefaultInterface() const {
    if (!hosted)
        throw Exception("The movie control is gone");
    // uic places the element before it is shown, when no resize event has come yet; the
    // control must already have its size when it is told to open a clip.
    fitControl();
    if (!intf) {
        auto* unknown = dynamic_cast<amovie::IUnknown*>(hosted.data());
        if (!unknown)
            throw Exception(amovie::describe(amovie::kNoInterface));
        void* object = nullptr;
        check(unknown->QueryInterface(amovie::IID_IActiveMovie, &object));
        if (!object)
            throw Exception(amovie::describe(amovie::kNoInterface));
        intf = static_cast<amovie::IActiveMovie*>(object);
    }
    return intf;
}

QString TActiveMovie::FileName() const {
    if (libraries == Libraries::Awaited && !pendingFileName.isNull())
        return pendingFileName;
    amovie::Variant value;
    check(DefaultInterface()->Invoke(amovie::kFileNameDispId, amovie::InvokeKind::PropertyGet,
                                     value));
    const auto* text = std::get_if<amovie::WideString>(&value);
    if (!text)
        throw Exception(amovie::describe(amovie::kTypeMismatch));
    return QString::fromStdU16String(*text);
}

void TActiveMovie::setFileName(const QString& value) {
    whenLibrariesIn([wide = value.toStdU16String()](amovie::IActiveMovie& movie) {
        amovie::Variant name = wide;
        return movie.Invoke(amovie::kFileNameDispId, amovie::InvokeKind::PropertyPut, name);
    });
    if (libraries == Libraries::Awaited)
        pendingFileName = value;
}

void TActiveMovie::Run() {
    whenLibrariesIn([](amovie::IActiveMovie& movie) { return movie.Run(); });
}

void TActiveMovie::Pause() {
    whenLibrariesIn([](amovie::IActiveMovie& movie) { return movie.Pause(); });
}

void TActiveMovie::Stop() {
    whenLibrariesIn([](amovie::IActiveMovie& movie) { return movie.Stop(); });
}

void TActiveMovie::whenLibrariesIn(std::function<amovie::HResult(amovie::IActiveMovie&)> call) {
    amovie::IActiveMovie& movie = *DefaultInterface(); // a missing interface throws now
    if (libraries == Libraries::NotAwaited && !media::engine::librariesReady()) {
        libraries = Libraries::Awaited;
        media::engine::whenLibrariesReady(this, [this] { librariesIn(); });
    }
    if (libraries == Libraries::Awaited) {
        pending.push_back(std::move(call));
        return;
    }
    check(call(movie));
}

void TActiveMovie::librariesIn() {
    libraries = Libraries::In;
    pendingFileName = QString();
    const auto calls = std::exchange(pending, {});
    if (!hosted)
        return;
    // Called from the event loop: a failure code goes to the application object's box.
    for (const auto& call : calls)
        check(call(*DefaultInterface()));
}

void TActiveMovie::AboutBox() {
    check(DefaultInterface()->AboutBox());
}

void TActiveMovie::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitControl();
}

void TActiveMovie::fitControl() const {
    if (hosted && hosted->geometry() != rect())
        hosted->setGeometry(rect());
}
