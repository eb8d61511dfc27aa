/*
 * Turns mouse events on the strip's handle into a drag of the strip window. A press records where
 * it started and the window's origin. Each move computes a placement: the screen under the
 * pointer, the left or right edge of that screen (by which half the pointer is in), and a height
 * clamped to the screen. The window either moves to that placement or, when it must change sides,
 * the menu view collapses, the window jumps, the view flips and expands again. The release posts
 * the end-of-drag notification, or toggles the collapsed state when no drag began. A drag cursor
 * is pushed at most once per drag and restored at the end or in the destructor.
 */
#include "strip/VEDragBarMenuItem.h"

#include "platform/VECoordinates.h"
#include "services/VEBundle.h"
#include "services/VENotificationCenter.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuView.h"
#include "strip/VEScreenAdditions.h"
#include "strip/VEStripNotifications.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>

VEDragBarMenuItem::VEDragBarMenuItem(const VEPlistDictionary* dictionary) : VEMenuItem(QString())
{
    (void)dictionary;
    mImage = VEBundle::imageNamed(QStringLiteral("DragBar"));
    mBarHilightImage = VEBundle::imageNamed(QStringLiteral("DragBarH"));
    // The item's length follows the handle picture's width.
    VEDragBarMenuItem::_updateLength();
}

VEDragBarMenuItem::~VEDragBarMenuItem()
{
    // Restores the cursor when the item goes away in the middle of a drag, keeping the
    // override-cursor stack balanced.
    if (mCursorPushed)
        QGuiApplication::restoreOverrideCursor();
}

QString VEDragBarMenuItem::className() const
{
    return QStringLiteral("VEDragBarMenuItem");
}

void VEDragBarMenuItem::_updateLength()
{
    // Device-independent width, so the length stays in points on high-density screens.
    _setLengthAndUpdate(static_cast<float>(mImage.deviceIndependentSize().width()));
}

void VEDragBarMenuItem::drawRect(const VERect& rect)
{
    (void)rect;
    if (!hasImage())
        return;
    // The highlight picture is used only while pressed and only if it loaded.
    compositeImageAt(mHilighted && !mBarHilightImage.isNull() ? mBarHilightImage : mImage, VEPoint{0, 0});
}

VEMenuView* VEDragBarMenuItem::_menuView() const
{
    // Null when the parent is no VEMenuView; flipping and toggling are then skipped.
    return qobject_cast<VEMenuView*>(parentWidget());
}

// ---- The drag loop on mouse events -------------------------------------------------

void VEDragBarMenuItem::mouseDown(QMouseEvent* event)
{
    _dragBegin(VECoordinates::fromQt(event->globalPosition()));
}

void VEDragBarMenuItem::mouseMoveEvent(QMouseEvent* event)
{
    // Only a press that began on this item and a left button still held drive the drag.
    if (mPressed && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        _dragMoved(VECoordinates::fromQt(event->globalPosition()));
        return;
    }
    VEMenuItem::mouseMoveEvent(event);
}

void VEDragBarMenuItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (mPressed && event->button() == Qt::LeftButton) {
        event->accept();
        _dragEnded(VECoordinates::fromQt(event->globalPosition()));
        return;
    }
    VEMenuItem::mouseReleaseEvent(event);
}

void VEDragBarMenuItem::_dragBegin(VEPoint location)
{
    mPressed = true;
    // The drag counts as begun only on the first vertical movement, in _dragMoved.
    mDragging = false;
    mPressLocation = location;
    mWindowOrigin = VECustomWindow::frameOfWindow(window()).origin;
    mHilighted = true;
    // Repainted at once so the highlight shows before any move.
    repaint();
}

std::optional<VEDragBarMenuItem::Placement> VEDragBarMenuItem::_placementFor(VEPoint location) const
{
    const std::optional<VEScreen> screen = VEScreenAdditions::screenForPoint(location);
    // No screen under the pointer leaves the window where it is.
    if (!screen)
        return std::nullopt;
    const VERect s = screen->frame;
    const VERect window = VECustomWindow::frameOfWindow(this->window());
    Placement p;
    p.screen = s;
    p.ny = mWindowOrigin.y + (location.y - mPressLocation.y);
    // Right half of the screen: docked at the right edge. For a screen at x 0 with width 1440 and
    // a window 60 wide, a pointer at x 800 (past 720) gives nx 1380.
    if (location.x > s.x() + s.width() * 0.5f) {
        p.nx = s.x() + s.width() - window.width();
        p.flipped = true;
    } else {
        p.nx = s.x();
        p.flipped = false;
    }
    const float top = VEScreenAdditions::topMarginForScreen(*screen);
    // The origin stays below the top margin: with y 0, height 900 and a margin of 22, ny is at
    // most 878. Below, it may reach 7 points under the screen.
    if (p.ny > s.y() + s.height() - top)
        p.ny = s.y() + s.height() - top;
    if (p.ny < s.y() - 7)
        p.ny = s.y() - 7;
    return p;
}

void VEDragBarMenuItem::_dragMoved(VEPoint location)
{
    if (!mPressed)
        return;
    // Turns null if this item is destroyed during an animated collapse or expand; the later steps
    // then stop.
    QPointer<VEDragBarMenuItem> self(this);
    if (const std::optional<Placement> p = _placementFor(location)) {
        QWidget* w = window();
        VEMenuView* view = _menuView();
        // Without a menu view the wanted side is taken as current, so the window only moves.
        const bool currentFlipped = view ? view->displaysFlipped() : p->flipped;
        if (w && w != this && w != view) {
            const VERect frame = VECustomWindow::frameOfWindow(w);
            if (p->flipped == currentFlipped) {
                VECustomWindow::setFrameOfWindow(w, VERect(p->nx, p->ny, frame.width(), frame.height()), true, false);
            } else if (view) {
                // Changing sides: collapse, jump to the other edge, flip, expand.
                view->setCollapsedAnimate(true, true);
                if (!self)
                    return;
                float nx = p->nx;
                // The frame is read again after collapsing, since its width changed. The
                // right-edge x is recomputed from the collapsed width.
                const VERect collapsed = VECustomWindow::frameOfWindow(w);
                if (p->flipped)
                    nx = p->screen.x() + p->screen.width() - collapsed.width();
                VECustomWindow::setFrameOfWindow(w, VERect(nx, p->ny, collapsed.width(), collapsed.height()), true,
                                                 false);
                view->setDisplaysFlipped(p->flipped);
                view->setCollapsedAnimate(false, true);
                if (!self)
                    return;
            }
        }
    }
    // Purely sideways movement never begins a drag, even if the window changes sides. Its release
    // still counts as a click.
    if (!mDragging && location.y != mPressLocation.y) {
        const QPixmap image = VEBundle::imageNamed(QStringLiteral("DragCursor"));
        if (!image.isNull()) {
            QGuiApplication::setOverrideCursor(QCursor(image, kCursorHotSpotX, kCursorHotSpotY));
            mCursorPushed = true;
        }
        mDragging = true;
        // Posted once per drag, on the first vertical movement.
        VENotificationCenter::defaultCenter().postNotificationName(kVEDragBarDidBeginDragNotification, this);
    }
}

void VEDragBarMenuItem::_dragEnded(VEPoint location)
{
    (void)location;
    if (!mPressed)
        return;
    QPointer<VEDragBarMenuItem> self(this);
    mPressed = false;
    mHilighted = false;
    // State is cleared and repainted before the notification or toggle runs further code.
    repaint();
    const bool dragged = mDragging;
    mDragging = false;
    if (dragged) {
        VENotificationCenter::defaultCenter().postNotificationName(kVEDragBarDidEndDragNotification, this);
    } else if (VEMenuView* view = _menuView()) {
        // A press without vertical movement is a click: toggle the collapsed state.
        view->setCollapsedAnimate(!view->isCollapsed(), true);
    }
    // If the item was destroyed meanwhile, its destructor has already restored the cursor.
    if (self && mCursorPushed) {
        QGuiApplication::restoreOverrideCursor();
        mCursorPushed = false;
    }
}

QString VEDragBarMenuItem::accessibleItemName()
{
    // Passed through tr so the spoken name can be translated.
    return tr("Strip Handle");
}

QAccessible::Role VEDragBarMenuItem::accessibleItemRole() const
{
    return QAccessible::Grip;
}
