#include "preferences/VEPreferencesController.h"

#include "platform/VEProcessService.h"
#include "platform/VEWindowSystem.h"
#include "preferences/VEGeneralPane.h"
#include "preferences/VEMenuItemsDrop.h"
#include "preferences/VEMenuItemsPane.h"
#include "services/VEBundle.h"
#include "services/VEOldVelmora.h"
#include "services/VEUpdateServer.h"
#include "services/VEUserDefaults.h"
#include "services/VEDesktop.h"
#include "strip/VEStripContextMenu.h"

#include <QActionGroup>
#include <QEvent>
#include <QIcon>
#include <QLayout>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// How long the window takes to change from one pane's size to the other's.
constexpr int kPaneResizeMilliseconds = 150;
// The design sizes of the two panes, in points.
const QSize kGeneralPaneSize(520, 330);
const QSize kMenuItemsPaneSize(740, 440);

// The window, able to drop a native window that was destroyed from outside, so
// that showing it makes a new one.
class PreferencesWindow final : public QMainWindow {
public:
    void forgetNativeWindow() { destroy(); }
};

} // namespace

// ---------------------------------------------------------------- construction

VEPreferencesController::VEPreferencesController(VEStripHost* stripHost, QObject* parent)
    : QObject(parent)
{
    mItemsPane = new VEMenuItemsPane(stripHost, this);
    mItemsDrop = new VEMenuItemsDrop(stripHost, mItemsPane, this);
    mGeneralPane = new VEGeneralPane(stripHost, this);
    connect(mItemsPane, &VEMenuItemsPane::settingsViewChanged, this, [this] { _growWindowToFitPane(); });
    connect(mItemsPane, &VEMenuItemsPane::morePluginsRequested, this, [this] { checkPlugins(); });
    connect(mGeneralPane, &VEGeneralPane::homePageRequested, this, [this] { openURL(); });
    connect(mGeneralPane, &VEGeneralPane::bugReportRequested, this, [this] { bugReport(); });
    // The strip's context menu offers to remove the items this window may
    // remove, and asks as the window does.
    VEStripContextMenu::setItemRemoval([](const VEMenuItem* item) { return VEMenuItemsPane::isRemovable(item); },
                                       [this](VEMenuItem* item) { mItemsPane->removeMenuItemAfterAsking(item); });
}

VEPreferencesController::~VEPreferencesController()
{
    VEStripContextMenu::setItemRemoval({}, {});
    // The panes take their views out of the window first; the items' settings
    // panes stay with their items.
    delete mItemsPane;
    delete mGeneralPane;
    delete mWindow;
}

void VEPreferencesController::showPrefs()
{
    // 1. Built the first time.
    if (!mWindow) {
        loadPreferencesNib();
        setupToolbar();
    }
    // A window destroyed from outside (a window-closing tool) still counts as
    // shown in Qt, so showing it would do nothing: it is made again.
    if (mWindow->isVisible() && VEWindowSystem::isInstalled() &&
        !VEWindowSystem::shared().nativeWindowExists(mWindow)) {
        mWindow->hide();
        static_cast<PreferencesWindow*>(mWindow)->forgetNativeWindow();
    }
    // 2. The toolbar visible, "Menu Items" shown and marked.
    mToolbar->setVisible(true);
    toolbarItemSelected(nullptr);
    // 3. The "General" pane's controls.
    mGeneralPane->refreshGeneralPane();
    _placeWindowOnFirstOpening();
    // 4. Key and in front, inside the screen's free area.
    mAwaitingFrame = true;
    mWindow->show();
    // Sized while hidden, the window's layouts kept their old geometry: the
    // selected item's pane is measured again now that they hold the new one.
    _growWindowToFitPane();
    _keepWindowOnScreen();
    _fitWindowToScreen();
    mWindow->raise();
    // Made for typing: it takes the keyboard, and gives it back when closed.
    if (VEWindowSystem::isInstalled())
        VEWindowSystem::shared().activateWindow(mWindow);
    else
        mWindow->activateWindow();
}

void VEPreferencesController::_placeWindowOnFirstOpening()
{
    // Centred on the first opening, the frame included once it is known.
    if (mWindowPlaced)
        return;
    mWindowPlaced = true;
    if (QScreen* screen = mWindow->screen()) {
        const QRect area = screen->availableGeometry();
        QRect frame(QPoint(), mWindow->frameGeometry().size());
        frame.moveCenter(area.center());
        mWindow->move(frame.topLeft());
    }
}

void VEPreferencesController::loadPreferencesNib()
{
    if (mWindow)
        return;
    mWindow = new PreferencesWindow;
    mWindow->setObjectName(QStringLiteral("VelmoraPreferences"));
    mWindow->setWindowTitle(tr(kWindowTitle));
    mWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    mWindow->setWindowIcon(QIcon(QStringLiteral(":/images/VelmoraLarge.png")));
    mPaneHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(mPaneHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // The pane fills the window; where the screen leaves the window smaller
    // than the pane, the pane scrolls.
    mPaneScroll = new QScrollArea;
    mPaneScroll->setObjectName(QStringLiteral("PaneScroll"));
    mPaneScroll->setFrameShape(QFrame::NoFrame);
    mPaneScroll->setWidgetResizable(true);
    mPaneScroll->setWidget(mPaneHolder);
    mWindow->setCentralWidget(mPaneScroll);
    mWindow->installEventFilter(this);

    mGeneralPane->build(mWindow);
    mItemsPane->build(mWindow, mItemsDrop);
    mGeneralPane->fillFileViewerPopUp();
    mItemsPane->tableViewSelectionDidChange();
}

void VEPreferencesController::setupToolbar()
{
    if (!mWindow || mToolbar)
        return;
    mToolbar = new QToolBar(QStringLiteral("VelmoraPrefsToolbar"), mWindow);
    mToolbar->setObjectName(QStringLiteral("VelmoraPrefsToolbar"));
    mToolbar->setMovable(false);
    mToolbar->setFloatable(false);
    mToolbar->toggleViewAction()->setEnabled(false);
    mToolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    mToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mToolbar->setIconSize(QSize(32, 32));
    auto* group = new QActionGroup(mToolbar);
    group->setExclusive(true);
    auto addItem = [this, group](const QString& identifier, const QString& label, const QString& image) {
        QAction* action = mToolbar->addAction(QIcon(VEBundle::imageNamed(image)), label);
        action->setObjectName(identifier);
        action->setData(identifier);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { toolbarItemSelected(action); });
    };
    addItem(kGeneralIdentifier, tr("General Settings"), QStringLiteral("PrefsGeneral"));
    mToolbar->addSeparator();
    addItem(kMenuItemsIdentifier, tr("Menu Items"), QStringLiteral("PrefsMenuItems"));
    mWindow->addToolBar(Qt::TopToolBarArea, mToolbar);
    mWindow->setContextMenuPolicy(Qt::NoContextMenu);
    toolbarItemSelected(nullptr);
}

// ---------------------------------------------------------------- panes

QWidget* VEPreferencesController::generalView() const
{
    return mGeneralPane->view();
}

QWidget* VEPreferencesController::menuItemsView() const
{
    return mItemsPane->view();
}

QAction* VEPreferencesController::toolbarItem(const QString& identifier) const
{
    if (!mToolbar)
        return nullptr;
    for (QAction* action : mToolbar->actions())
        if (action->data().toString() == identifier && !action->isSeparator())
            return action;
    return nullptr;
}

QString VEPreferencesController::selectedToolbarItemIdentifier() const
{
    if (!mToolbar)
        return {};
    for (QAction* action : mToolbar->actions())
        if (action->isChecked())
            return action->data().toString();
    return {};
}

void VEPreferencesController::toolbarItemSelected(QAction* item)
{
    if (!mWindow)
        return;
    // 1. The pane.
    QWidget* pane = menuItemsView();
    QString identifier = kMenuItemsIdentifier;
    if (item && mToolbar && mToolbar->actions().contains(item)) {
        identifier = item->data().toString();
        if (identifier == kGeneralIdentifier)
            pane = generalView();
    }
    if (QAction* action = toolbarItem(identifier))
        action->setChecked(true);
    if (pane == generalView())
        mGeneralPane->refreshGeneralPane();
    showView(pane);
    // 5.
    mWindow->setWindowTitle(tr(kWindowTitle));
}

void VEPreferencesController::showView(QWidget* view)
{
    // 2. Both panes out of the window.
    auto* layout = static_cast<QVBoxLayout*>(mPaneHolder->layout());
    for (QWidget* pane : {generalView(), menuItemsView()}) {
        layout->removeWidget(pane);
        pane->hide();
        pane->setParent(nullptr);
    }
    // 3. The window takes the pane's size plus its toolbar, within the
    // screen's free area; its top-left corner stays where it is as long as
    // the window fits there.
    const QSize design = view == generalView() ? kGeneralPaneSize : kMenuItemsPaneSize;
    const QSize paneSize = design.expandedTo(view->minimumSizeHint());
    // The window's own parts (the toolbar), measured from its laid-out
    // layout, shown or not.
    mWindow->layout()->activate();
    const QSize chrome = (mWindow->size() - mPaneScroll->size()).expandedTo(QSize(0, 0));
    // 4. The pane follows the window's size, never below its design size:
    // below that, it scrolls.
    layout->addWidget(view);
    view->show();
    mPaneHolder->setMinimumSize(paneSize);
    const QSize target = (paneSize + QSize(0, chrome.height())).boundedTo(_largestWindowSize());
    if (!mWindow->isVisible()) {
        mWindow->setMinimumSize(target);
        mWindow->resize(target);
        _growWindowToFitPane();
        return;
    }
    _animateToSize(target);
}

void VEPreferencesController::_animateToSize(const QSize& target)
{
    // Animated, the top-left corner staying where it is; the window may not
    // be made smaller than that size afterwards.
    mWindow->setMinimumSize(target.boundedTo(mWindow->size()));
    auto* animation = new QPropertyAnimation(mWindow, "size", mWindow);
    animation->setDuration(kPaneResizeMilliseconds);
    animation->setStartValue(mWindow->size());
    animation->setEndValue(target);
    connect(animation, &QPropertyAnimation::valueChanged, mWindow, [this] { _keepWindowOnScreen(); });
    connect(animation, &QPropertyAnimation::finished, mWindow, [this, target] {
        mWindow->setMinimumSize(target);
        _growWindowToFitPane();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QSize VEPreferencesController::_largestWindowSize() const
{
    QScreen* screen = mWindow ? mWindow->screen() : nullptr;
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QRect area = screen->availableGeometry();
    const QRect frame = mWindow->frameGeometry();
    const QSize decoration = frame.size() - mWindow->size();
    return (area.size() - decoration).expandedTo(QSize(1, 1));
}

void VEPreferencesController::_fitWindowToScreen()
{
    if (!mWindow)
        return;
    const QSize largest = _largestWindowSize();
    if (mWindow->minimumWidth() > largest.width() || mWindow->minimumHeight() > largest.height())
        mWindow->setMinimumSize(mWindow->minimumSize().boundedTo(largest));
    const QSize size = mWindow->size().boundedTo(largest);
    if (size != mWindow->size())
        mWindow->resize(size);
}

// The design size is the window's smallest size, but an item's settings pane
// that needs more room than the settings box offers grows the window, so that
// no control of the pane is squeezed or clipped. The window never shrinks here.
void VEPreferencesController::_growWindowToFitPane()
{
    QScrollArea* scroll = mItemsPane->settingsScroll();
    QWidget* pane = scroll ? scroll->widget() : nullptr;
    if (!mWindow || !pane)
        return;
    mWindow->layout()->activate();
    const QSize room = scroll->maximumViewportSize();
    const QSize missing = (pane->minimumSizeHint().expandedTo(pane->minimumSize()) - room).expandedTo(QSize(0, 0));
    if (missing.isNull())
        return;
    // Grown within the screen's free area; its top-left corner stays unless
    // the grown window would reach past the area, when it moves just enough
    // to stay on it. What still does not fit scrolls.
    const QSize size = (mWindow->size() + missing).boundedTo(_largestWindowSize().expandedTo(mWindow->size()));
    if (size != mWindow->size())
        mWindow->resize(size);
    _keepWindowOnScreen();
}

void VEPreferencesController::_keepWindowOnScreen()
{
    QScreen* screen = mWindow ? mWindow->screen() : nullptr;
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = mWindow->frameGeometry();
    QRect placed = frame;
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    if (placed.topLeft() != frame.topLeft())
        mWindow->move(placed.topLeft()); // a window's position is its frame's
}

QWidget* VEPreferencesController::currentPane() const
{
    if (generalView() && generalView()->parentWidget() == mPaneHolder)
        return generalView();
    if (menuItemsView() && menuItemsView()->parentWidget() == mPaneHolder)
        return menuItemsView();
    return nullptr;
}

bool VEPreferencesController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWindow && event->type() == QEvent::Close)
        windowWillClose();
    // The window manager's frame becomes known after the window is shown: the
    // window is kept on screen with it, once.
    if (watched == mWindow && mAwaitingFrame && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (mWindow->frameGeometry().size() != mWindow->size())
            mAwaitingFrame = false;
        _keepWindowOnScreen();
        _fitWindowToScreen();
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- what the program asks

// ---------------------------------------------------------------- web pages and closing

QString VEPreferencesController::webPageURL(const QString& path)
{
    return VEUpdateServer::urlForPath(path).toString();
}

void VEPreferencesController::openWebPage(const QString& path)
{
    const QString url = webPageURL(path);
    if (mURLOpener) {
        mURLOpener(url);
        return;
    }
    if (VEProcessService::isInstalled())
        VEDesktop::sharedDesktop().openURL(QUrl(url));
}

void VEPreferencesController::bugReport()
{
    openWebPage(QStringLiteral("/velmora/beta/bugs.html"));
}

void VEPreferencesController::openURL()
{
    openWebPage(QStringLiteral("/velmora/"));
}

void VEPreferencesController::checkPlugins()
{
    openWebPage(QStringLiteral("/velmora/plugins.html"));
}

void VEPreferencesController::windowWillClose()
{
    VEUserDefaults::standardUserDefaults().synchronize();
}
