/*
 * Keeps the position as a frame count clamped to 0..top, draws it as a sunken channel with a
 * raised thumb, and reports it to assistive technologies in seconds through a factory installed
 * once for all bars. setRange and setValue repaint only on change, and setValue sends a
 * value-change event only when the whole second changes. seconds turns frames into time by the
 * rate given to setFramesPerSecond.
 */
#include "MovieTrackBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace media {

namespace {
constexpr int kThumbWidth = 9;
constexpr int kThumbHeight = 16;
constexpr int kChannelHeight = 4;

// A slider that reads, and does not set: the bar takes no input.
class TrackBarFace : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TrackBarFace(MovieTrackBar* bar)
        : QAccessibleWidget(bar, QAccessible::Slider) {}

    // Only the value interface is added; every other kind goes to the widget's default.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return bar()->seconds(bar()->value()); }
    // Empty, so a value set from assistive tools is ignored.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar()->seconds(bar()->maximum()); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 1.0; }

    QString text(QAccessible::Text t) const override {
        // The spoken value is whole seconds, so 12.7 s reads 12 s.
        if (t == QAccessible::Value)
            return QStringLiteral("%1 s").arg(std::floor(bar()->seconds(bar()->value())));
        return QAccessibleWidget::text(t);
    }

private:
    MovieTrackBar* bar() const { return static_cast<MovieTrackBar*>(widget()); }
};

// Qt calls each installed factory with the object's class name, qualified by its namespace;
// returning null for any other class leaves it to the other factories.
QAccessibleInterface* trackBarFace(const QString& className, QObject* object) {
    if (className == QLatin1String("media::MovieTrackBar"))
        return new TrackBarFace(static_cast<MovieTrackBar*>(object));
    return nullptr;
}
} // namespace

MovieTrackBar::MovieTrackBar(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // A function-local static installs the factory once, on the first bar made, however many bars
    // follow.
    static const bool faceInstalled = [] {
        QAccessible::installFactory(trackBarFace);
        return true;
    }();
    Q_UNUSED(faceInstalled);
}

void MovieTrackBar::setRange(std::int64_t maximum) {
    // Negative lengths count as 0, and the current value is pulled back inside a shorter range.
    maximum = std::max<std::int64_t>(0, maximum);
    if (maximum == top)
        return;
    top = maximum;
    current = std::clamp<std::int64_t>(current, 0, top);
    update();
}

void MovieTrackBar::setValue(std::int64_t value) {
    value = std::clamp<std::int64_t>(value, 0, top);
    if (value == current)
        return;
    // Listeners hear of whole seconds, not of every frame.
    const bool newSecond = std::floor(seconds(value)) != std::floor(seconds(current));
    current = value;
    update();
    if (newSecond && QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, seconds(current));
        QAccessible::updateAccessibility(&changed);
    }
}

QRect MovieTrackBar::thumbRect() const {
    const int travel = std::max(0, width() - kThumbWidth);
    // The thumb travels over the width less its own; with travel 91 and top 250, frame 125 puts it
    // at x 45, and a zero range keeps it at the left.
    const int x = top > 0 ? static_cast<int>(travel * current / top) : 0;
    return {x, (height() - kThumbHeight) / 2, kThumbWidth, kThumbHeight};
}

void MovieTrackBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Active, QPalette::Button));

    // The channel runs between the thumb's centres at either end.
    const QRect channel(kThumbWidth / 2, (height() - kChannelHeight) / 2,
                        std::max(0, width() - kThumbWidth + 1), kChannelHeight);
    qDrawWinPanel(&painter, channel, pal, true);

    const QBrush face = pal.brush(QPalette::Active, QPalette::Button);
    // A disabled bar shows only its channel, with no thumb.
    if (isEnabled())
        qDrawWinButton(&painter, thumbRect(), pal, false, &face);
}

} // namespace media
