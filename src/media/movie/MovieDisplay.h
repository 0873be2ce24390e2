#pragma once
// The movie control's picture area: a black face inside a sunken one-pixel bevel. The
// engine puts the clip's video surface inside the bevel; when there is no clip to show,
// a short message in small wrapped text says why.

#include <QWidget>

class QLabel;

namespace media {

class MovieDisplay : public QWidget {
    Q_OBJECT
public:
    explicit MovieDisplay(QWidget* parent = nullptr);

    // Empty hides the message.
    void setMessage(const QString& text);
    QString message() const;
    QLabel* messageLabel() const { return label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label = nullptr;
};

} // namespace media
