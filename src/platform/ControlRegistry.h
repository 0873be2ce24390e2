#pragma once
// The registry of hosted controls: a control class is known by its class id and made by
// a factory that the control's own library registers. A form element that hosts a control
// asks the registry by class id; an id nobody registered is "Class not registered".

#include <QString>
#include <QWidget>

#include <functional>

namespace platform {

using ControlFactory = std::function<QWidget*(QWidget* parent)>;

// Class ids are compared without regard to case or braces' presence.
void registerControl(const QString& classId, ControlFactory factory);

// Makes a control of the class as a child of parent; throws Exception("Class not
// registered") for an unknown id.
QWidget* createControl(const QString& classId, QWidget* parent);

// Test seam: forget every registration (and give the previous ones back to restore).
void clearControlRegistry();
void restoreControlRegistry();

} // namespace platform
