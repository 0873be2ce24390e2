#pragma once
// TActiveMovie: the side movie pane's element. It stands in its place until the hosted
// movie control lands (TODO issue 5).

#include <QWidget>

class TActiveMovie : public QWidget {
    Q_OBJECT
public:
    explicit TActiveMovie(QWidget* parent = nullptr)
        : QWidget(parent)
    {}
};
