#pragma once

#include "platform/VEGeometry.h"
#include "strip/VECustomWindow.h"

#include <QString>

// The pieces every item's pop-up window shares (the calendar, the volume
// window): a borderless window above the strip, the point it hangs from, and
// its closing fade.
namespace VEPopUpWindow {

// A new hidden pop-up (VECustomWindow::Kind::PopUp) of the given content size,
// hanging from the item: no decoration, no task-bar entry, above every window,
// never the keyboard's: the application in front keeps the focus; Escape and a
// press outside the pop-up and its item close it (the window's didHide tells).
// Its clear parts are translucent where a compositing manager can show them;
// otherwise it is opaque and its corners take the window's background colour.
VECustomWindow* create(const VESize& size, const QString& title, QWidget* item);

// The point (-1, 1) of an item's own coordinates on the screen: the corner a
// pop-up window hangs from.
VEPoint anchorOfItem(const QWidget* item);

// Shows the pop-up in front, the view given marked as its focus.
void show(VECustomWindow* window, QWidget* focus);

// Fades a visible window out in two steps (opacity 0.6 and 0.3, 0.035 seconds
// each, the run loop running meanwhile), hides it and sets its opacity back to
// 1. The window may be destroyed during the fade.
void fadeOutAndHide(VECustomWindow* window);

} // namespace VEPopUpWindow
