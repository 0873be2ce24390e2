#include "Accessible.h"

#include "Image.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace platform {

namespace {

class ImageFace : public QAccessibleWidget {
public:
    explicit ImageFace(TImage* image)
        : QAccessibleWidget(image) {}

    // Asked each time: the stored form may name an element before it gives its picture.
    QAccessible::Role role() const override { return roleOf(static_cast<TImage*>(widget())); }

    QStringList actionNames() const override {
        if (role() != QAccessible::Button)
            return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && role() == QAccessible::Button)
            static_cast<TImage*>(widget())->click();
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
    static QAccessible::Role roleOf(const TImage* image) {
        if (!image->picture().isNull())
            return QAccessible::Graphic;
        return image->focusPolicy() != Qt::NoFocus ? QAccessible::Button : QAccessible::Client;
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
    if (className == QLatin1String("TImage"))
        return new ImageFace(static_cast<TImage*>(object));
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
