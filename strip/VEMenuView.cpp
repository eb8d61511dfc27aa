/*
 * Keeps the strip's ordered item list and lays its enabled items out in one row, adding the drag
 * bar and a margin when the drag bar is shown. Adding, inserting, removing or replacing items
 * reparents them to the view and reruns updateAndResize. That pass places the widgets, lets
 * separators fit their neighbours and resizes the view. Collapsing resizes the containing window
 * through _setWindowFrame. Auto-collapse runs checkMouseMoved either on input-service pointer
 * events, throttled by a single-shot timer, or on a repeating timer. Tracking notifications hold
 * the strip open through mTrackers, and moves of the watched window trigger another check.
 */
#include "strip/VEMenuView.h"

#include "platform/VEInputService.h"
#include "services/VENotificationCenter.h"
#include "services/VERunLoop.h"
#include "strip/VECustomWindow.h"
#include "strip/VEDragBarMenuItem.h"
#include "strip/VEMenuItem.h"
#include "strip/VEScreenAdditions.h"
#include "strip/VESeparatorMenuItem.h"
#include "strip/VEStripContextMenu.h"
#include "strip/VEStripNotifications.h"
#include "strip/VEViewFrame.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QTimer>
#include <cmath>

VEMenuView::VEMenuView(const VERect& frame, QWidget* parent) : QWidget(parent)
{
    (void)frame;
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus); // acceptsFirstResponder
    // The view starts one item high; the first layout sets its real width.
    resize(0, static_cast<int>(VEMenuItem::kItemHeight));
    // The drag bar is a child widget but is never in mMenuItems; only the layout decides when to
    // place and show it.
    mDragBar = new VEDragBarMenuItem(nullptr);
    mDragBar->setParent(this);
    mDragBar->hide();
    // mAutoCollapses starts false, so this call passes the equality check and actually starts the
    // pointer watch or the timer.
    setAutoCollapses(true);
    auto& center = VENotificationCenter::defaultCenter();
    // Both observers accept any sender. That sender is passed on as the tracker key, so each
    // tracker is counted once.
    center.addObserver(this, kVEMenuItemWillBeginTrackingNotification, nullptr,
                       [this](const VENotification& notification) { menuTrackingWillStart(notification.object); });
    center.addObserver(this, kVEMenuItemDidEndTrackingNotification, nullptr,
                       [this](const VENotification& notification) { menuTrackingDidEnd(notification.object); });
}

VEMenuView::~VEMenuView()
{
    // Removing the observers first means no notification lambda can reach the view once it is
    // gone.
    VENotificationCenter::defaultCenter().removeObserver(this);
    if (mWatchedWindow)
        mWatchedWindow->removeEventFilter(this);
    // Hands the pointer-watcher id back, so the input service stops calling pointerDidMove on this
    // view.
    _stopWatchingPointer();
    delete mMouseCheckTimer;
    mMouseCheckTimer = nullptr;
    // The items and the drag bar are child widgets and go with the view.
}

// ---- The list ----------------------------------------------------------------

void VEMenuView::setMenuItems(const QList<VEMenuItem*>& items)
{
    QList<VEMenuItem*> list;
    for (VEMenuItem* item : items) {
        // A null entry, the drag bar or an item given twice would break the layout.
        if (!item || item == mDragBar || list.contains(item))
            continue;
        list.append(item);
    }
    // The comparison runs after the swap, so items kept in the new list survive and only the
    // dropped ones are deleted.
    const QList<VEMenuItem*> old = mMenuItems;
    mMenuItems = list;
    for (VEMenuItem* item : old) {
        if (!mMenuItems.contains(item)) {
            item->hide();
            delete item;
        }
    }
    for (VEMenuItem* item : mMenuItems) {
        // Newly adopted items stay hidden until the layout places them; items that were already
        // children keep their visibility for updateAndResize to settle.
        if (item->parentWidget() != this) {
            item->setParent(this);
            item->hide();
        }
    }
    update();
    emit stateDidChange();
}

void VEMenuView::addMenuItem(VEMenuItem* item)
{
    insertMenuItemAtIndex(item, mMenuItems.size());
}

bool VEMenuView::insertMenuItemAtIndex(VEMenuItem* item, qsizetype index)
{
    // A rejected call leaves the list untouched and the caller keeps ownership. An index equal to
    // the count appends.
    if (!item || item == mDragBar || index < 0 || index > mMenuItems.size() || mMenuItems.contains(item))
        return false;
    mMenuItems.insert(index, item);
    if (item->parentWidget() != this) {
        item->setParent(this);
        item->hide();
    }
    update();
    emit stateDidChange();
    return true;
}

std::unique_ptr<VEMenuItem> VEMenuView::removeMenuItem(VEMenuItem* item)
{
    if (!item || item == mDragBar)
        return nullptr;
    item->hide();
    // removeOne drops only the first match. That is enough because setMenuItems and
    // insertMenuItemAtIndex never let a duplicate into the list.
    const bool listed = mMenuItems.removeOne(item);
    std::unique_ptr<VEMenuItem> removed;
    if (listed) {
        // Unparenting before the item goes into the unique_ptr keeps the view from also deleting
        // it as a child later.
        item->setParent(nullptr);
        removed.reset(item);
    }
    update();
    if (listed)
        emit stateDidChange();
    return removed;
}

void VEMenuView::removeAllItems()
{
    // Each call returns a unique_ptr that is dropped at once, which destroys the item. Taking the
    // last each time avoids shifting the rest of the list.
    while (!mMenuItems.isEmpty())
        removeMenuItem(mMenuItems.last());
}

// ---- Modes -------------------------------------------------------------------

void VEMenuView::setShowsDragBar(bool showsDragBar)
{
    if (showsDragBar == mShowDragBar)
        return;
    mShowDragBar = showsDragBar;
    // Reruns the layout with a resize. stateDidChange is not emitted for this setting.
    update();
}

void VEMenuView::setAutoCollapses(bool autoCollapses)
{
    if (autoCollapses == mAutoCollapses)
        return;
    mAutoCollapses = autoCollapses;
    emit stateDidChange();
    // Both mechanisms are torn down first, so turning auto-collapse on again never leaves a second
    // watcher or timer running.
    delete mMouseCheckTimer;
    mMouseCheckTimer = nullptr;
    _stopWatchingPointer();
    if (!autoCollapses)
        return;
    // Pointer events where the display server reports them: nothing runs while
    // the pointer is still.
    if (VEInputService::isInstalled())
        mPointerWatcher = VEInputService::shared().addPointerWatcher([this] { pointerDidMove(); });
    // With no watcher id (no input service, or addPointerWatcher returned 0), the repeating timer
    // below is used instead.
    if (mPointerWatcher != 0) {
        mPointerCheckTimer = new QTimer(this);
        // The single-shot timer marks a 0.2-second quiet period after each check. Pointer events
        // during that period only set mPointerMovedMeanwhile.
        mPointerCheckTimer->setSingleShot(true);
        mPointerCheckTimer->setTimerType(Qt::CoarseTimer);
        mPointerCheckTimer->setInterval(VERunLoop::milliseconds(kMouseCheckInterval));
        connect(mPointerCheckTimer, &QTimer::timeout, this, [this] { _pointerCheckTimerFired(); });
        pointerDidMove(); // where the pointer is now
        return;
    }
    mMouseCheckTimer = VERunLoop::scheduledRepeatingTimer(this, kMouseCheckInterval, [this] { checkMouseMoved(); });
    mMouseCheckTimer->setTimerType(Qt::CoarseTimer);
}

void VEMenuView::setAutoCollapseHeld(bool held)
{
    if (held == mAutoCollapseHeld)
        return;
    mAutoCollapseHeld = held;
    // Only releasing the hold while auto-collapse is on reruns the rule, going through the
    // throttle when pointer events are watched.
    if (held || !mAutoCollapses)
        return;
    if (mPointerCheckTimer)
        pointerDidMove();
    else
        checkMouseMoved();
}

void VEMenuView::_stopWatchingPointer()
{
    // The id is handed back only while the service still exists; the fields are reset either way.
    if (mPointerWatcher != 0 && VEInputService::isInstalled())
        VEInputService::shared().removePointerWatcher(mPointerWatcher);
    mPointerWatcher = 0;
    delete mPointerCheckTimer;
    mPointerCheckTimer = nullptr;
    mPointerMovedMeanwhile = false;
}

void VEMenuView::pointerDidMove()
{
    if (!mPointerCheckTimer)
        return;
    // Example: events at 0, 0.05 and 0.1 seconds give one check at 0. When the timer fires at 0.2,
    // _pointerCheckTimerFired sees the flag and runs one more check, which restarts the timer.
    if (mPointerCheckTimer->isActive()) {
        mPointerMovedMeanwhile = true;
        return;
    }
    mPointerMovedMeanwhile = false;
    mPointerCheckTimer->start();
    checkMouseMoved();
}

void VEMenuView::_pointerCheckTimerFired()
{
    // The pointer moved since the last check: check again where it came to rest
    // (or where it is now, should it still move).
    if (mPointerMovedMeanwhile)
        pointerDidMove();
}

void VEMenuView::setCollapsed(bool collapsed)
{
    setCollapsedAnimate(collapsed, false);
}

void VEMenuView::setDisplaysFlipped(bool flipped)
{
    if (flipped == mFlipped)
        return;
    mFlipped = flipped;
    updateAndResize(false);
    emit stateDidChange();
}

// ---- Layout ------------------------------------------------------------------

void VEMenuView::update()
{
    updateAndResize(true);
}

void VEMenuView::updateAndResize(bool resize)
{
    // Short copies of the modes: S is the drag bar shown, F is flipped and C is collapsed. n and d
    // are the item count and the drag bar's length.
    const bool S = mShowDragBar;
    const bool F = mFlipped;
    const bool C = mCollapsed;
    const qsizetype n = mMenuItems.size();
    const float d = mDragBar->length();

    // Which widgets are shown after this pass; the others are taken out.
    QList<QWidget*> shown;
    shown.reserve(n + 1);
    // x is the running left edge. Its final value becomes the view's width.
    float x = 0;
    if (S && F) {
        mDragBar->setFrameOrigin(VEPoint{0, 0});
        shown.append(mDragBar);
        x += d;
    }
    // Items are skipped only when the strip is collapsed with the drag bar shown. The bar then
    // lands at x = 0 in both orientations, because x never advanced.
    if (!(C && S)) {
        if (S && !F)
            x = kMargin;
        for (qsizetype k = 0; k < n; ++k) {
            // When flipped, the list is walked backwards so the last item is leftmost.
            VEMenuItem* item = F ? mMenuItems[n - 1 - k] : mMenuItems[k];
            if (!item->isEnabled())
                continue;
            // Clipped items are placed while the drag bar is shown and left out otherwise.
            if (S || !item->isClipped()) {
                item->setFrameOrigin(VEPoint{x, 0});
                x += item->length();
                shown.append(item);
            }
        }
    }
    if (S && F)
        x += kMargin;
    // Example, not flipped, with a drag bar of 10 and items of 30 and 40: the items go at 7 and
    // 37, the bar at 77, and the width is 87.
    if (S && !F) {
        mDragBar->setFrameOrigin(VEPoint{x, 0});
        shown.append(mDragBar);
        x += d;
    }
    // Separators fit themselves to their neighbours on the screen, so that
    // the gaps around them are even; a change lays the strip out once more.
    static bool fittingSeparators = false;
    if (!fittingSeparators) {
        bool changed = false;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            auto* separator = qobject_cast<VESeparatorMenuItem*>(shown[i]);
            if (!separator)
                continue;
            QWidget* left = i > 0 ? shown[i - 1] : nullptr;
            QWidget* right = i + 1 < shown.size() ? shown[i + 1] : nullptr;
            // The call comes before the ||, so every separator is fitted even after an earlier one
            // has reported a change.
            changed = separator->fitBetween(left, right) || changed;
        }
        if (changed) {
            fittingSeparators = true;
            updateAndResize(resize);
            fittingSeparators = false;
            return;
        }
    }
    // Take the others out without a redraw of each, then put the shown ones in.
    const bool updates = updatesEnabled();
    // The previous updates setting is restored rather than forced to true, so a caller that
    // disabled updates keeps them off.
    setUpdatesEnabled(false);
    if (!shown.contains(mDragBar))
        mDragBar->hide();
    for (VEMenuItem* item : mMenuItems)
        if (!shown.contains(item))
            item->hide();
    for (QWidget* widget : shown)
        widget->show();
    setUpdatesEnabled(updates);
    // QWidget::update is named explicitly because this class's own update() would rerun the
    // layout.
    QWidget::update();

    // An empty layout still yields a width of 1 rather than 0.
    if (x == 0)
        x = 1;
    if (resize) {
        const VERect before = frame();
        // A top-level view resizes itself as a window; an embedded view sets its frame at (0, 0)
        // in its parent.
        if (isWindow())
            VEViewFrame::setFrameSize(this, VESize{x, VEMenuItem::kItemHeight});
        else
            setFrame(VERect(0, 0, x, VEMenuItem::kItemHeight));
        if (frame() != before)
            emit frameDidChange();
    }
}

// ---- Collapsing --------------------------------------------------------------

void VEMenuView::setCollapsedAnimate(bool collapsed, bool animate)
{
    // Collapsing needs the drag bar, so without it the call does nothing, just as it does for a
    // state that is already set.
    if (collapsed == mCollapsed || !mShowDragBar)
        return;
    // The window frame is read before any layout, so W keeps its pre-change origin.
    VERect W = windowFrame();
    mCollapsed = collapsed;
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuViewWillCollapseNotification, this);
    const float d = mDragBar->length();
    float w = d;
    // The expanded width is summed like the layout's: margin, bar and every enabled item, clipped
    // ones included. A bar of 10 with items of 30 and 40 gives 87.
    if (!collapsed) {
        w = kMargin + d;
        for (VEMenuItem* item : mMenuItems)
            if (item->isEnabled())
                w += item->length();
        // Lays the items out before the window grows, so they are already in place when it widens.
        updateAndResize(false);
    }
    // A flipped strip stays anchored to the screen's right edge, so the origin moves to keep x + w
    // at the screen's maxX.
    if (mFlipped) {
        if (const auto screen = VEScreenAdditions::screenForFrame(W))
            W.origin.x = screen->frame.maxX() - w;
    }
    W.size.width = w;
    _setWindowFrame(W, animate);
    // The view is resized only when expanding. Collapsing leaves the view's frame as it was inside
    // the narrower window.
    updateAndResize(!collapsed);
    QWidget::update();
    if (!mAutoCollapses)
        emit stateDidChange();
}

void VEMenuView::_setWindowFrame(const VERect& frame, bool animate)
{
    QWidget* w = window();
    if (!w || w == this)
        return;
    // The flag makes checkMouseMoved return at once while the window frame is being set, including
    // any checks made during the animation.
    mInWindowAnimation = true;
    VECustomWindow::setFrameOfWindow(w, frame, true, animate);
    mInWindowAnimation = false;
    // Runs the rule once the frame is set, in case the pointer is not moving.
    _windowChanged();
}

bool VEMenuView::event(QEvent* event)
{
    // A reparent or a show can change the top-level window, so the watch is refreshed on both.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        _watchWindow();
    return QWidget::event(event);
}

void VEMenuView::_watchWindow()
{
    QWidget* w = window();
    if (w == mWatchedWindow.data())
        return;
    if (mWatchedWindow)
        mWatchedWindow->removeEventFilter(this);
    mWatchedWindow = w;
    // A view that is its own top-level gets no filter on itself; the watch only tracks it.
    if (w && w != this)
        w->installEventFilter(this);
    _windowChanged();
}

bool VEMenuView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWatchedWindow.data()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)
            _windowChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void VEMenuView::_windowChanged()
{
    // The window appeared or moved under a pointer that may be still: the
    // rule looks again (once the change is done).
    if (!mPointerCheckTimer)
        return;
    // While the throttle timer runs, the change is folded into its pending recheck. Otherwise the
    // check is queued for the next event-loop pass, after the move or resize has been handled.
    if (mPointerCheckTimer->isActive())
        mPointerMovedMeanwhile = true;
    else
        QTimer::singleShot(0, this, [this] { pointerDidMove(); });
}

void VEMenuView::checkMouseMoved()
{
    // The rule stays silent while auto-collapse is off, while the window is animating and while it
    // is held.
    if (!mAutoCollapses || mInWindowAnimation || mAutoCollapseHeld)
        return;
    if (!VEInputService::isInstalled())
        return;
    const VEInputService& input = VEInputService::shared();
    const VEPoint M = input.mouseLocation();
    const std::optional<VEScreen> menuBarScreen = VEScreenAdditions::screenWithMenuBar();
    if (!menuBarScreen)
        return;
    const VERect S = menuBarScreen->frame;
    const VERect W = windowFrame();
    const float h = input.menuBarHeight();
    // B is the menu-bar band at the top of the screen, with y measured from the bottom. A
    // 1080-high screen with a 24-point bar gives y = 1056.
    const VERect B(S.x(), S.height() - h, S.width(), S.height());
    // The collapsed hit area is the window narrowed by 4 points top and bottom and widened by 2 on
    // each side. The expanded area reaches 20 points beyond the window all around, so the pointer
    // must move clearly away before the strip collapses.
    const VERect R = mCollapsed ? VERect(W.x() - 2, W.y() + 4, W.width() + 4, W.height() - 8)
                                : W.insetBy(-20, -20);
    // mPreventCollapsing blocks expanding here too; menuTrackingWillStart expands the strip
    // itself.
    if (mPreventCollapsing)
        return;
    // While the strip is open, a pointer in the menu bar never collapses it.
    if (!mCollapsed && B.containsPoint(M))
        return;
    bool wantCollapsed;
    if (R.containsPoint(M))
        wantCollapsed = false;
    else if (!B.containsPoint(M))
        wantCollapsed = true;
    else
        wantCollapsed = !(std::fabs(M.y - R.y()) < 50 && std::fabs(M.x - R.x()) < 500);
    // Nothing changes while a mouse button is down.
    if (wantCollapsed != mCollapsed && !input.button())
        setCollapsedAnimate(wantCollapsed, true);
}

void VEMenuView::menuTrackingWillStart(QObject* tracker)
{
    // A null tracker counts as the view itself, so begins and ends that give no tracker pair with
    // each other.
    QObject* key = tracker ? tracker : this;
    // Dead entries are pruned and the key is removed before it is appended, so each tracker
    // appears at most once.
    mTrackers.removeIf([key](const QPointer<QObject>& t) { return !t || t.data() == key; });
    mTrackers.append(key);
    mPreventCollapsing = true;
    if (mCollapsed)
        setCollapsedAnimate(false, true);
}

void VEMenuView::menuTrackingDidEnd(QObject* tracker)
{
    // A tracker gone without saying so no longer holds the strip.
    QObject* key = tracker ? tracker : this;
    mTrackers.removeIf([key](const QPointer<QObject>& t) { return !t || t.data() == key; });
    // Any tracker still listed keeps the strip held open.
    mPreventCollapsing = !mTrackers.isEmpty();
    if (mPreventCollapsing)
        return;
    // The pointer may have left while the menu was open, and be still now.
    pointerDidMove();
}

void VEMenuView::contextMenuEvent(QContextMenuEvent* event)
{
    // The item under the click, when it is one of the list (the drag bar and
    // the margins are the strip itself); a part of an item (a button in it)
    // stands for the item.
    VEMenuItem* item = nullptr;
    for (QWidget* widget = childAt(event->pos()); widget && widget != this; widget = widget->parentWidget()) {
        if (auto* candidate = qobject_cast<VEMenuItem*>(widget); candidate && mMenuItems.contains(candidate)) {
            item = candidate;
            break;
        }
    }
    event->accept();
    // item stays null for the drag bar, a margin or a widget that is not in the list, and the menu
    // receives that null.
    VEStripContextMenu::popUp(this, item, event->globalPos());
}

// ---- Frames ------------------------------------------------------------------

VERect VEMenuView::frame() const
{
    return VEViewFrame::frame(this);
}

void VEMenuView::setFrame(const VERect& frame)
{
    VEViewFrame::setFrame(this, frame);
}

void VEMenuView::setFrameOrigin(VEPoint origin)
{
    VEViewFrame::setFrameOrigin(this, origin);
}

VERect VEMenuView::windowFrame() const
{
    return VECustomWindow::frameOfWindow(window());
}
