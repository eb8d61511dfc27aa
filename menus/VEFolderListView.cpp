/*
 * Shows a long list of paths as rows inside a QMenu, in a scroll area that draws each row with the
 * host menu's own menu-item style, so it looks like ordinary entries yet scrolls. addToMenu wraps
 * the list in a QWidgetAction. The list takes no focus, so while it is shown an application-wide
 * event filter passes it the host's keys and the mouse events of nearby menus. The shared state is
 * mCurrentRow (the highlight), mOpenSubmenu and mOpenSubmenuRow (the folder submenu that shows),
 * and caches of icons and submenus by row. Folder rows open a VELazyMenu after the style's hover
 * delay. Other rows call choosePath after every menu has closed.
 */
#include "menus/VEFolderListView.h"

#include "menus/VEFolderListMetrics.h"
#include "menus/VETypeSelect.h"
#include "strip/VELazyMenu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace {

// "&" would mark a shortcut letter in a drawn menu title.
QString menuText(const QString& title)
{
    QString text = title;
    // For example, "R&D" becomes "R&&D", which the style draws as "R&D".
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

// Highlights the menu's first entry that can be chosen, as the keyboard's way
// into a submenu does.
void highlightFirstEntry(QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    // Separators, hidden actions and disabled actions are skipped. If none remain, nothing is
    // highlighted.
    const auto first = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
        return action->isVisible() && action->isEnabled() && !action->isSeparator();
    });
    if (first != actions.end())
        menu->setActiveAction(*first);
}

// Whether a global point is over a menu that shows.
bool isOverAnyMenu(const QPoint& global)
{
    // Checks every top-level widget, but only visible QMenus count. frameGeometry is in global
    // coordinates, like the point.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&global](const QWidget* window) {
        return qobject_cast<const QMenu*>(window) && window->isVisible() && window->frameGeometry().contains(global);
    });
}

} // namespace

QWidgetAction* VEFolderListView::addToMenu(QMenu* host, QVector<Row> rows, Callbacks callbacks)
{
    // A null host makes nothing. The QWidgetAction, parented to the host, takes the view as its
    // default widget.
    if (!host)
        return nullptr;
    auto* view = new VEFolderListView(host, std::move(rows), std::move(callbacks));
    auto* action = new QWidgetAction(host);
    action->setDefaultWidget(view);
    // Recorded so the hovered handler can tell the list's own action from the host's others.
    view->mAction = action;
    host->addAction(action);
    // The keyboard's way into the list (the menu opened from its parent by
    // Right or Return) highlights the first row.
    connect(host, &QMenu::hovered, view, [view](QAction* hovered) {
        // Only when nothing is highlighted yet, so a highlight the pointer set is kept. An empty
        // list stays unhighlighted.
        if (hovered == view->mAction && view->mCurrentRow < 0 && view->rowCount() > 0)
            view->setCurrentRow(0);
    });
    return action;
}

// A menu counts as holding a list only when its sole action is a QWidgetAction whose default
// widget is a list view. Anything else gives null.
VEFolderListView* VEFolderListView::inMenu(const QMenu* menu)
{
    if (!menu)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    auto* action = actions.size() == 1 ? qobject_cast<QWidgetAction*>(actions.constFirst()) : nullptr;
    return action ? qobject_cast<VEFolderListView*>(action->defaultWidget()) : nullptr;
}

int VEFolderListView::rowsThatFit(const QMenu* host)
{
    return VEFolderListMetrics::rowsThatFit(host);
}

VEFolderListView::VEFolderListView(QMenu* host, QVector<Row> rows, Callbacks callbacks)
    : mHost(host), mRows(std::move(rows)), mCallbacks(std::move(callbacks))
{
    setFrameShape(QFrame::NoFrame);
    // With no focus the host menu keeps the keyboard, and keys reach the list through the event
    // filter. Mouse tracking lets hovering move the highlight without a button held.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setFocusPolicy(Qt::NoFocus);
    // The menu's own background shows through, as behind its entries.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    mSubmenuTimer.setSingleShot(true);
    // The submenu delay comes from the host's style hint; a negative hint is clamped to 0.
    mSubmenuTimer.setInterval(std::max(0, host->style()->styleHint(QStyle::SH_Menu_SubMenuPopupDelay, nullptr, host)));
    connect(&mSubmenuTimer, &QTimer::timeout, this, &VEFolderListView::_submenuDelayElapsed);
    // Measured last, because it reads both the rows and the host.
    _measure();
}

VEFolderListView::~VEFolderListView()
{
    // The filter is removed only if showEvent installed it.
    if (mWatching)
        qApp->removeEventFilter(this);
}

void VEFolderListView::_measure()
{
    mIconSide = VEFolderListMetrics::iconSide(mHost);
    // The extra 4 pixels match the icon width VEFolderListMetrics::entrySize gives the style, so
    // measuring and drawing agree.
    mMaxIconWidth = mIconSide + 4;
    // The widest title sets the width.
    const qreal widestWidth = VEFolderListMetrics::widestTitleWidth(
        mHost->font(), mRows.size(), [this](qsizetype row) -> const QString& { return mRows.at(row).title; });
    const bool anyFolder = std::any_of(mRows.cbegin(), mRows.cend(), [](const Row& row) { return row.folder; });
    const int widest = static_cast<int>(std::ceil(widestWidth));
    const QSize normal = VEFolderListMetrics::entrySize(mHost, widest, false);
    // The submenu entry size is measured only when a folder row exists, since its arrow may widen
    // the entry.
    const QSize submenu = anyFolder ? VEFolderListMetrics::entrySize(mHost, widest, true) : normal;
    mRowHeight = std::max({1, normal.height(), submenu.height()});
    mRowWidth = std::max(normal.width(), submenu.width());
    // At least 1 row and no more than the list has. With 500 rows of which 30 fit, 30 show; with 3
    // rows, 3; with none, 1.
    mVisibleRows = std::clamp(rowsThatFit(mHost), 1, std::max(1, rowCount()));
}

QSize VEFolderListView::sizeHint() const
{
    int width = mRowWidth;
    // Scroll-bar room is added only when some rows don't fit.
    if (rowCount() > mVisibleRows)
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return QSize(width, mVisibleRows * mRowHeight);
}

QSize VEFolderListView::minimumSizeHint() const
{
    // Equal to the hint, so the host menu never squeezes the list below its measured size.
    return sizeHint();
}

void VEFolderListView::_updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    // The range is the content height less the viewport. 100 rows of 20 pixels in a 600-pixel
    // viewport give 0 to 1400.
    bar->setRange(0, std::max(0, rowCount() * mRowHeight - height));
    // One page is the viewport rounded down to whole rows, at least one row. A 610-pixel viewport
    // with 20-pixel rows steps 600.
    bar->setPageStep(std::max(mRowHeight, height - height % std::max(1, mRowHeight)));
    bar->setSingleStep(mRowHeight);
}

void VEFolderListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    _updateScrollBar();
}

void VEFolderListView::scrollContentsBy(int dx, int dy)
{
    (void)dx;
    (void)dy;
    // Paint places rows by the scroll bar's value, so the whole viewport is redrawn rather than
    // its pixels shifted.
    viewport()->update();
}

int VEFolderListView::rowAtViewportPoint(const QPoint& point) const
{
    if (!viewport()->rect().contains(point) || mRowHeight <= 0)
        return -1;
    // A point 45 pixels down, scrolled by 100, with 20-pixel rows, falls in row 7. Points outside
    // the viewport or past the last row give -1.
    const int row = (point.y() + verticalScrollBar()->value()) / mRowHeight;
    return row < rowCount() ? row : -1;
}

QRect VEFolderListView::visualRowRect(int row) const
{
    // In viewport coordinates, and it may lie outside the viewport for rows that are scrolled
    // away.
    return QRect(0, row * mRowHeight - verticalScrollBar()->value(), viewport()->width(), mRowHeight);
}

void VEFolderListView::scrollToRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int top = row * mRowHeight;
    // Scrolls the least distance that shows the whole row: up to its top, or down until its bottom
    // meets the viewport's bottom.
    if (top < bar->value())
        bar->setValue(top);
    else if (top + mRowHeight > bar->value() + viewport()->height())
        bar->setValue(top + mRowHeight - viewport()->height());
}

void VEFolderListView::setCurrentRow(int row)
{
    // Any out-of-range row means no highlight. Only the old and the new rows are repainted.
    if (row < -1 || row >= rowCount())
        row = -1;
    if (row == mCurrentRow)
        return;
    if (mCurrentRow >= 0)
        viewport()->update(visualRowRect(mCurrentRow));
    mCurrentRow = row;
    if (mCurrentRow >= 0)
        viewport()->update(visualRowRect(mCurrentRow));
}

QIcon VEFolderListView::_iconForRow(int row)
{
    // The callback is asked once per row, and the result is cached even when it is an empty icon
    // or there is no callback.
    auto found = mIcons.constFind(row);
    if (found == mIcons.constEnd())
        found = mIcons.insert(row, mCallbacks.iconForPath ? mCallbacks.iconForPath(mRows.at(row).path) : QIcon());
    return *found;
}

void VEFolderListView::_initStyleOption(QStyleOptionMenuItem* option, int row) const
{
    // The option describes an entry of the host, taking its palette, font, activity and enabled
    // state, so the row is drawn as the host's own entry would be.
    option->initFrom(mHost);
    option->palette = mHost->palette();
    option->state = QStyle::State_None;
    if (mHost->window()->isActiveWindow())
        option->state |= QStyle::State_Active;
    if (mHost->isEnabled())
        option->state |= QStyle::State_Enabled;
    else
        option->palette.setCurrentColorGroup(QPalette::Disabled);
    if (row == mCurrentRow)
        option->state |= QStyle::State_Selected;
    option->font = mHost->font();
    option->fontMetrics = QFontMetrics(option->font);
    option->menuHasCheckableItems = false;
    option->checkType = QStyleOptionMenuItem::NotCheckable;
    option->menuItemType = mRows.at(row).folder ? QStyleOptionMenuItem::SubMenu : QStyleOptionMenuItem::Normal;
    option->text = menuText(mRows.at(row).title);
    option->reservedShortcutWidth = 0;
    option->maxIconWidth = mMaxIconWidth;
    option->menuRect = mHost->rect();
    // The row's rectangle after scrolling; it picks up the hover look only through State_Selected.
    option->rect = visualRowRect(row);
}

void VEFolderListView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int offset = verticalScrollBar()->value();
    // Only rows that meet the dirty rectangle are drawn. A dirty band from 0 to 59, scrolled by
    // 40, with 20-pixel rows draws rows 2 to 4.
    const int first = std::max(0, (dirty.top() + offset) / mRowHeight);
    const int last = std::min(rowCount() - 1, (dirty.bottom() + offset) / mRowHeight);
    for (int row = first; row <= last; ++row) {
        QStyleOptionMenuItem option;
        _initStyleOption(&option, row);
        // The icon is set here rather than in _initStyleOption, because _initStyleOption is const
        // and fetching an icon may fill the cache.
        option.icon = _iconForRow(row);
        mHost->style()->drawControl(QStyle::CE_MenuItem, &option, &painter, mHost);
    }
}

// ---- Submenus of folder rows -----------------------------------------------------

VELazyMenu* VEFolderListView::submenuForRow(int row) const
{
    // Null for a row never opened, or whose submenu has been deleted, since the slot is a
    // QPointer.
    return mSubmenus.value(row).data();
}

VELazyMenu* VEFolderListView::openSubmenu() const
{
    // Non-null only while the submenu is visible, so a hidden one is never mistaken for open.
    return mOpenSubmenu && mOpenSubmenu->isVisible() ? mOpenSubmenu.data() : nullptr;
}

void VEFolderListView::closeSubmenu()
{
    // The timer is stopped first so a pending delay can't reopen a submenu after this close.
    mSubmenuTimer.stop();
    if (VELazyMenu* open = mOpenSubmenu.data())
        open->hide();
    mOpenSubmenu = nullptr;
    mOpenSubmenuRow = -1;
}

void VEFolderListView::openSubmenuForRow(int row, bool selectFirst)
{
    if (row < 0 || row >= rowCount() || !mRows.at(row).folder)
        return;
    mSubmenuTimer.stop();
    // The submenu of the same row that already shows is left as it is.
    if (openSubmenu() && mOpenSubmenuRow == row)
        return;
    closeSubmenu();
    VELazyMenu* submenu = _submenuMadeForRow(row);
    // Filled before it is placed, so that its size is known; its own opening
    // then finds it current.
    submenu->menuWillOpen();
    // Highlighted and scrolled into view before rowTop is taken, so the submenu lines up with
    // where the row ends up.
    setCurrentRow(row);
    scrollToRow(row);

    const QPoint rowTop = viewport()->mapToGlobal(visualRowRect(row).topLeft());
    const QRect screen = VEFolderListMetrics::availableGeometry(this);
    mOpenSubmenu = submenu;
    mOpenSubmenuRow = row;
    submenu->popup(VEFolderListMetrics::submenuPosition(mHost, submenu, rowTop, screen));
    if (selectFirst)
        highlightFirstEntry(submenu);
}

VELazyMenu* VEFolderListView::_submenuMadeForRow(int row)
{
    // One submenu per row, made on first use and kept in mSubmenus, with the list as parent. The
    // row's path is stored in the menu action's data for prepareSubmenu and later use.
    QPointer<VELazyMenu>& slot = mSubmenus[row];
    if (!slot) {
        // Kept with the list, so that an unchanged folder keeps its entries.
        slot = new VELazyMenu(this);
        slot->menuAction()->setText(menuText(mRows.at(row).title));
        slot->menuAction()->setData(mRows.at(row).path);
        if (mCallbacks.prepareSubmenu)
            mCallbacks.prepareSubmenu(slot.data());
        VELazyMenu* made = slot.data();
        // When the toolkit or Escape hides the submenu, the record of the open one is dropped, so
        // openSubmenu and the timer don't act on a stale menu.
        connect(made, &QMenu::aboutToHide, this, [this, made] {
            if (mOpenSubmenu == made) {
                mOpenSubmenu = nullptr;
                mOpenSubmenuRow = -1;
            }
        });
    }
    return slot.data();
}

void VEFolderListView::_submenuDelayElapsed()
{
    // On the way into the open submenu: keep it.
    if (VELazyMenu* open = openSubmenu()) {
        // The submenu stays while the pointer is inside it or the highlight is back on its row.
        // Otherwise it closes, and the submenu of the highlighted folder row, if any, opens.
        if (open->geometry().contains(QCursor::pos()) || mOpenSubmenuRow == mCurrentRow)
            return;
    }
    closeSubmenu();
    if (mCurrentRow >= 0 && mRows.at(mCurrentRow).folder)
        openSubmenuForRow(mCurrentRow);
}

// ---- Choosing ----------------------------------------------------------------------

void VEFolderListView::_closeAllMenus()
{
    closeSubmenu();
    // Hides active popups from the top down. The guard of 64 bounds the loop, and it stops early
    // when hiding leaves the same popup active, so it can't spin.
    for (int guard = 0; guard < 64; ++guard) {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            break;
        popup->hide();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    // The host and the menus it hangs from, should any still show.
    for (QWidget* widget = mHost.data(); widget; widget = widget->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(widget))
            menu->hide();
        else
            break;
    }
}

void VEFolderListView::activateRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    if (mRows.at(row).folder) {
        // A folder row opens its submenu with the first entry highlighted instead of being chosen.
        openSubmenuForRow(row, true);
        return;
    }
    // The path and callback are copied into locals before the menus close, so the call doesn't
    // read the list's members afterwards.
    const QString path = mRows.at(row).path;
    const auto choose = mCallbacks.choosePath;
    _closeAllMenus();
    if (choose)
        choose(path);
}

// ---- Pointer and keys --------------------------------------------------------------

void VEFolderListView::_pointerMovedTo(const QPoint& global)
{
    const int row = rowAtViewportPoint(viewport()->mapFromGlobal(global));
    // Outside the rows, the highlight is cleared only if no submenu is open, so moving toward an
    // open submenu keeps its row highlighted.
    if (row < 0) {
        if (!openSubmenu()) {
            setCurrentRow(-1);
            mSubmenuTimer.stop();
        }
        return;
    }
    if (row == mCurrentRow)
        return;
    setCurrentRow(row);
    // Back on the open submenu's row, the pending switch is cancelled. A folder row, or leaving an
    // open submenu's row, starts the delay, and _submenuDelayElapsed decides when it ends.
    if (row == mOpenSubmenuRow && openSubmenu())
        mSubmenuTimer.stop();
    else if (mRows.at(row).folder || openSubmenu())
        mSubmenuTimer.start();
}

void VEFolderListView::_pointerPressedAt(const QPoint& global)
{
    const int row = rowAtViewportPoint(viewport()->mapFromGlobal(global));
    // A press on a folder opens its submenu at once without the delay. A press elsewhere closes
    // any submenu; choosing waits for the release.
    mPressedRow = row;
    if (row < 0)
        return;
    setCurrentRow(row);
    if (mRows.at(row).folder)
        openSubmenuForRow(row);
    else
        closeSubmenu();
}

void VEFolderListView::_pointerReleasedAt(const QPoint& global)
{
    const int row = rowAtViewportPoint(viewport()->mapFromGlobal(global));
    // A folder row is never chosen on release, because the press already opened it.
    mPressedRow = -1;
    // As in a menu, releasing over an entry the pointer reached chooses it.
    if (row >= 0 && row == mCurrentRow && !mRows.at(row).folder)
        activateRow(row);
}

bool VEFolderListView::_typedText(const QString& typed)
{
    // Selects the first row whose title begins with the typed text. It always returns true, so
    // typed keys never reach the host.
    for (int row = 0; row < rowCount(); ++row) {
        if (VETypeSelect::titleBeginsWith(mRows.at(row).title, typed)) {
            closeSubmenu();
            setCurrentRow(row);
            scrollToRow(row);
            break;
        }
    }
    // Text that begins no title leaves the highlight where it is.
    return true;
}

bool VEFolderListView::_keyPressed(const QKeyEvent* event)
{
    // An empty list leaves every key to the host menu.
    if (rowCount() == 0)
        return false;
    if (const std::optional<QString> typed = mTyping.typedText(event))
        return _typedText(*typed);
    const int key = event->key();
    int row = mCurrentRow;
    switch (key) {
    case Qt::Key_Up:
        // Up with nothing highlighted goes to the last row. Down from -1 reaches row 0. PageDown
        // from -1 with 30 visible rows reaches row 30, clamped to the last row.
        row = row < 0 ? rowCount() - 1 : std::max(0, row - 1);
        break;
    case Qt::Key_Down:
        row = std::min(rowCount() - 1, row + 1);
        break;
    case Qt::Key_PageUp:
        row = std::max(0, row - mVisibleRows);
        break;
    case Qt::Key_PageDown:
        row = std::min(rowCount() - 1, std::max(0, row) + mVisibleRows);
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = rowCount() - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With nothing highlighted, nothing is chosen and the menu stays.
        if (mCurrentRow >= 0)
            activateRow(mCurrentRow);
        return true;
    case Qt::Key_Right:
        // Right on a file row returns false, so the host menu handles it.
        if (mCurrentRow < 0 || !mRows.at(mCurrentRow).folder)
            return false;
        openSubmenuForRow(mCurrentRow, true);
        return true;
    default:
        return false;
    }
    // Any move of the highlight closes the open submenu.
    closeSubmenu();
    setCurrentRow(row);
    scrollToRow(row);
    return true;
}

bool VEFolderListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        // Viewport mouse events are handled here and return true, so the scroll area doesn't act
        // on them too.
        _pointerMovedTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        _pointerPressedAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        _pointerReleasedAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::Wheel: {
        // The rows move under a pointer that stays: the highlight follows.
        const bool handled = QAbstractScrollArea::viewportEvent(event);
        // The base class scrolls first, then the highlight is recomputed under the cursor's new
        // spot among the rows.
        _pointerMovedTo(QCursor::pos());
        return handled;
    }
    case QEvent::Leave:
        // As with moving off the rows, leaving keeps the highlight while a submenu shows.
        if (!openSubmenu()) {
            setCurrentRow(-1);
            mSubmenuTimer.stop();
        }
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void VEFolderListView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Each opening starts at the top, nothing highlighted, no text typed.
    mCurrentRow = -1;
    mTyping.clear();
    verticalScrollBar()->setValue(0);
    if (!mWatching) {
        qApp->installEventFilter(this);
        mWatching = true;
    }
}

void VEFolderListView::hideEvent(QHideEvent* event)
{
    // Closing the submenu and removing the filter here make each opening start without either.
    closeSubmenu();
    if (mWatching) {
        qApp->removeEventFilter(this);
        mWatching = false;
    }
    QAbstractScrollArea::hideEvent(event);
}

bool VEFolderListView::_filterKeyPress(const QObject* watched, const QKeyEvent* event)
{
    // Keys are handled only while the host is the active popup, so keys typed in a submenu go to
    // that submenu.
    QWidget* popup = QApplication::activePopupWidget();
    // Keys for the menu holding the list move in the list.
    if (popup == mHost && (watched == mHost || watched == this || watched == viewport()))
        return _keyPressed(event);
    // Left in a row's submenu goes back to the list.
    if (event->key() == Qt::Key_Left && popup && popup == openSubmenu() && watched == popup) {
        // Left in the open submenu closes it and consumes the key, returning control to the list.
        closeSubmenu();
        return true;
    }
    return false;
}

bool VEFolderListView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress)
        return _filterKeyPress(watched, static_cast<const QKeyEvent*>(event));
    // Every other event type passes through untouched.
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    // Events of the list's own viewport arrive there; here come those that
    // another menu (a submenu above the list, or the host from its
    // submenus' hand-over) received for a point over the list.
    auto* menu = qobject_cast<QMenu*>(watched);
    // Only events received by a menu, and only while the list is visible.
    if (!menu || !isVisible())
        return false;
    const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    // A press away from every open menu closes them all, as it does in a
    // chain of menus the toolkit opened itself.
    if (type == QEvent::MouseButtonPress && menu != mHost && menu == QApplication::activePopupWidget() &&
        !isOverAnyMenu(global)) {
        _closeAllMenus();
        return true;
    }
    const bool overList = QRect(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size()).contains(global);
    // Handled only over the list's viewport, and not where another menu covers that point, so the
    // submenu's own entries keep their clicks.
    if (!overList || (menu != mHost && menu->geometry().contains(global)))
        return false;
    switch (type) {
    case QEvent::MouseMove:
        _pointerMovedTo(global);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        _pointerPressedAt(global);
        break;
    default:
        _pointerReleasedAt(global);
        break;
    }
    return true;
}
