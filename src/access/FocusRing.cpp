/*
 * Draws the keyboard focus ring in two ways: paintFocusRing lets a control paint it inside its own
 * rectangle, while controls marked by ringOutside get it drawn just outside their rectangle by a
 * separate overlay widget. One RingKeeper, parented to the application, tracks the focused widget,
 * its moves and the input mode, and places a RingWidget on that control's window. Either way the
 * ring appears only while the control has focus and InputMode reports keys in use.
 */
#include "FocusRing.h"

#include "InputMode.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {
constexpr int kOuterWidth = 3;
constexpr int kInnerWidth = 2;
const QColor kOuter(16, 16, 16);
const QColor kInner(255, 208, 0);

// Property set by ringOutside and read in follow(); only controls carrying it get the outside
// ring.
const char* const kOutside = "vestoraFocusRingOutside";

// How far the ring reaches beyond a control's rectangle on each side.
struct Reach {
    int left = kRingReach;
    int top = kRingReach;
    int right = kRingReach;
    int bottom = kRingReach;
};

// Outside the rectangle, from the control outward: a clear pixel, the light line, the dark
// line (two pixels where there is room). Narrower sides keep the dark line first.
struct Bands {
    int gap, light, dark;
};

// Clamped so any reach at or above kRingReach gets the full bands. Example: a reach of 2 leaves
// one clear pixel and one dark pixel, and no light line.
Bands bandsFor(int reach) {
    switch (std::clamp(reach, 0, kRingReach)) {
    case 0:
        return {0, 0, 0};
    case 1:
        return {0, 0, 1};
    case 2:
        return {1, 0, 1};
    case 3:
        return {1, 1, 1};
    default:
        return {1, 1, 2};
    }
}

// The ring widget of one window: lies over the focused control, cut to the ring's frame.
class RingWidget : public QWidget {
public:
    // Parented to the window itself, so it can sit above any control there; hidden until
    // surround() places it.
    explicit RingWidget(QWidget* window)
        : QWidget(window) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    // `area` in the window's coordinates.
    void surround(const QRect& area, const Reach& reach) {
        // inside is kept in the ring's own coordinates, which is what paintEvent and the mask use.
        const QRect outer = area.adjusted(-reach.left, -reach.top, reach.right, reach.bottom);
        inside = area.translated(-outer.topLeft());
        this->reach = reach;
        setGeometry(outer);
        const Bands l = bandsFor(reach.left), t = bandsFor(reach.top), r = bandsFor(reach.right),
                    b = bandsFor(reach.bottom);
        const QRect hole = inside.adjusted(-l.gap, -t.gap, r.gap, b.gap);
        // The mask cuts out the control and its clear gap, so the control stays visible through
        // the ring and mouse transparency is backed by an actual hole.
        setMask(QRegion(rect()).subtracted(QRegion(hole)));
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const Bands l = bandsFor(reach.left), t = bandsFor(reach.top), r = bandsFor(reach.right),
                    b = bandsFor(reach.bottom);
        const QRect hole = inside.adjusted(-l.gap, -t.gap, r.gap, b.gap);
        const QRect light = hole.adjusted(-l.light, -t.light, r.light, b.light);
        const QRect dark = light.adjusted(-l.dark, -t.dark, r.dark, b.dark);
        // The dark band is the ring between the dark and light rectangles, and the light band is
        // the ring between the light rectangle and the hole; clipping keeps each fill out of the
        // other.
        painter.setClipRegion(QRegion(dark).subtracted(QRegion(light)));
        painter.fillRect(dark, kOuter);
        painter.setClipRegion(QRegion(light).subtracted(QRegion(hole)));
        painter.fillRect(light, kInner);
    }

private:
    QRect inside;
    Reach reach;
};

// Follows the application's focus and input mode, and the focused control's place.
class RingKeeper : public QObject {
public:
    // Created on first use and parented to the application; the destroyed hook clears the pointer
    // so a later call builds a new one.
    static RingKeeper& instance() {
        static RingKeeper* keeper = nullptr;
        if (!keeper) {
            keeper = new RingKeeper(QCoreApplication::instance());
            QObject::connect(keeper, &QObject::destroyed, [] { keeper = nullptr; });
        }
        return *keeper;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == focus) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ParentChange:
                // Queued so follow() runs after this event has been handled, once the control's
                // new place or visibility has taken effect.
                QMetaObject::invokeMethod(
                    this, [this] { follow(); }, Qt::QueuedConnection);
                break;
            default:
                break;
            }
        }
        // Never consumes an event; the control still gets every event.
        return false;
    }

private:
    explicit RingKeeper(QObject* parent)
        : QObject(parent) {
        // The filter moves from the old focus widget to the new one; since focus is a QPointer, a
        // deleted old widget reads as null and is skipped.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (focus)
                focus->removeEventFilter(this);
            focus = now;
            if (focus)
                focus->installEventFilter(this);
            follow();
        });
        connect(&InputMode::instance(), &InputMode::changed, this, [this] { follow(); });
    }

    void follow() {
        QWidget* control = focus;
        const bool shown = control && control->property(kOutside).toBool() &&
                           showsFocusRing(*control) && control->isVisible();
        if (!shown) {
            if (ring)
                ring->hide();
            return;
        }
        QWidget* window = control->window();
        // A control in another window needs a ring parented to that window, so the old ring is
        // deleted.
        if (!ring || ring->parentWidget() != window) {
            delete ring;
            ring = new RingWidget(window);
        }
        const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
        ring->surround(area, reachAround(*control, area));
    }

    // Where another control is nearer than the ring's reach, the ring stops at its edge on
    // that side: a label's ink keeps clear of its own area's edge.
    static Reach reachAround(const QWidget& control, const QRect& area) {
        Reach reach;
        QWidget* window = control.window();
        const QRect zone = area.adjusted(-kRingReach, -kRingReach, kRingReach, kRingReach);
        for (QWidget* other : window->findChildren<QWidget*>()) {
            if (other == &control || !(other->focusPolicy() & Qt::TabFocus) ||
                !other->isVisible() || other->isAncestorOf(&control) || control.isAncestorOf(other))
                continue;
            const QRect r(other->mapTo(window, QPoint(0, 0)), other->size());
            if (!r.intersects(zone))
                continue;
            const bool besideRows = r.top() <= zone.bottom() && r.bottom() >= zone.top();
            const bool besideColumns = r.left() <= zone.right() && r.right() >= zone.left();
            // Example: area.bottom() 100 and a neighbour whose top is 103 give reach.bottom 2,
            // leaving rows 101 and 102 for the ring.
            if (r.top() > area.bottom() && besideColumns)
                reach.bottom = std::min(reach.bottom, r.top() - area.bottom() - 1);
            else if (r.bottom() < area.top() && besideColumns)
                reach.top = std::min(reach.top, area.top() - r.bottom() - 1);
            else if (r.left() > area.right() && besideRows)
                reach.right = std::min(reach.right, r.left() - area.right() - 1);
            else if (r.right() < area.left() && besideRows)
                reach.left = std::min(reach.left, area.left() - r.right() - 1);
        }
        reach.left = std::max(reach.left, 0);
        reach.top = std::max(reach.top, 0);
        reach.right = std::max(reach.right, 0);
        reach.bottom = std::max(reach.bottom, 0);
        return reach;
    }

    QPointer<QWidget> focus;
    QPointer<RingWidget> ring;
};

} // namespace

// Ring or no ring, the same condition applies to both ring styles.
bool showsFocusRing(const QWidget& widget) {
    return widget.hasFocus() && InputMode::instance().keysInUse();
}

void paintFocusRing(QPainter& painter, const QWidget& widget) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const QRect r = widget.rect();
    // Qt draws a QRect's outline at left + width, one pixel past right(); the extra -1 on the
    // right and bottom makes the 3-pixel dark line, centred o pixels in, cover the widget's
    // outermost three pixels on each side.
    painter.setPen(QPen(kOuter, kOuterWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const int o = kOuterWidth / 2;
    painter.drawRect(r.adjusted(o, o, -o - 1, -o - 1));
    painter.setPen(QPen(kInner, kInnerWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const int i = kOuterWidth + kInnerWidth / 2;
    painter.drawRect(r.adjusted(i, i, -i, -i));
    painter.restore();
}

void repaintOnInputModeChange(QWidget& widget) {
    // Only the focused widget has a ring that can appear or vanish; the widget as context ends the
    // connection when it is destroyed.
    QObject::connect(&InputMode::instance(), &InputMode::changed, &widget, [&widget] {
        if (widget.hasFocus())
            widget.update();
    });
}

void ringOutside(QWidget& widget) {
    widget.setProperty(kOutside, true);
    // Makes sure the keeper exists so focus changes are followed from now on.
    RingKeeper::instance();
}

} // namespace platform
