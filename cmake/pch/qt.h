// What the files that link Qt Widgets include most, precompiled once for all of them
// (cmake/PrecompiledHeaders.cmake). Only Qt's and the standard library's headers belong here:
// a header of ours would make every file rebuild when it changes.
#pragma once
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
