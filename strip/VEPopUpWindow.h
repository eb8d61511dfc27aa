#pragma once

#include "platform/VEGeometry.h"
#include "strip/VECustomWindow.h"

#include <QString>

// The pieces every item's pop-up window shares (the calendar, the volume
// window): a borderless window above the strip, the point it hangs from, and
// its closing fade.
namespace VEPopUpWindow {

// A new hidden pop-up (VECustomWindow::Kind::PopUp) of the given content size,
// hanging from the item: no decoration, no task-bar entry, above every window.
// While shown it has the keyboard and the pointer to itself without taking the
// focus from the application in front; Escape or a click outside closes it
// (the window's didHide tells), a click on the item only closes it. Its clear
// parts are translucent where a compositing manager can show them; otherwise it
// is opaque and its corners take the window's background colour.
VECustomWindow* create(const VESize& size, const QString& title, QWidget* item);

// The point (-1, 1) of an item's own coordinates on the screen: the corner a
// pop-up window hangs from.
VEPoint anchorOfItem(const QWidget* item);

// Shows the pop-up in front with the keyboard on a view of it.
void show(VECustomWindow* window, QWidget* focus);

// Fades a visible window out in two steps (opacity 0.6 and 0.3, 0.035 seconds
// each, the run loop running meanwhile), hides it and sets its opacity back to
// 1. The window may be destroyed during the fade.
void fadeOutAndHide(VECustomWindow* window);

} // namespace VEPopUpWindow
