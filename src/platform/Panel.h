#pragma once
// A panel: a button-face rectangle with one raised outer bevel one pixel wide. Other
// elements (the clip's video among them) are drawn inside it as its children.

#include <QWidget>

class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
