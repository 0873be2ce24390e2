#include "Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>
#include <QMetaObject>

namespace platform {

namespace {

// The picture element's face (TImage, of the class library above this one), reached by
// its class name, its picture property and its invokable click(), so that this library
// needs none of that one's headers.
class ImageFace : public QAccessibleWidget {
public:
    explicit ImageFace(QWidget* image)
        : QAccessibleWidget(image) {}

    // Asked each time: the stored form may name an element before it gives its picture.
    QAccessible::Role role() const override { return roleOf(*widget()); }

    QStringList actionNames() const override {
        if (role() != QAccessible::Button)
            return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && role() == QAccessible::Button)
            QMetaObject::invokeMethod(widget(), "click");
        else
            QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (actionName == pressAction() && role() == QAccessible::Button)
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }

private:
    // A picture shows something; an element without one that takes the focus stands for a
    // painted label; any other is only a place in the layout.
    static QAccessible::Role roleOf(const QWidget& image) {
        if (!image.property("picture").value<QImage>().isNull())
            return QAccessible::Graphic;
        return image.focusPolicy() != Qt::NoFocus ? QAccessible::Button : QAccessible::Client;
    }
};

class AnnouncementFace : public QAccessibleWidget {
public:
    explicit AnnouncementFace(Announcement* widget)
        : QAccessibleWidget(widget, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<Announcement*>(widget())->lastText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* faceFor(const QString& className, QObject* object) {
    if (className == QLatin1String("TImage") && object->isWidgetType())
        return new ImageFace(static_cast<QWidget*>(object));
    if (className == QLatin1String("platform::Announcement"))
        return new AnnouncementFace(static_cast<Announcement*>(object));
    return nullptr;
}

} // namespace

void installAccessibleFaces() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(faceFor);
        installed = true;
    }
}

Announcement::Announcement(QWidget* parent)
    : QWidget(parent) {
    installAccessibleFaces();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Present but with no area: nothing is painted and nothing covers the composition.
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcement::announce(const QString& newText) {
    text = newText;
    hide();
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    show();
}

} // namespace platform
