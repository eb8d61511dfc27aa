/*
 * VEAppController hosts the strip: it owns the menu view, the control-strip window mode, the
 * status-item mode, the front-process tracker, the first-run steps and a state saver.
 * prepareToStart has to run first: it registers observers, makes this object the current strip
 * host, filters every application event and installs the save-failure alert. startVelmora then
 * builds the view, loads the items and picks the display mode from the standard defaults. Clicks,
 * key releases, drops, drag ends, view state changes and mode switches all go to the state saver,
 * which calls _saveChanges. applicationWillTerminate stops that saver and writes once, after which
 * mTerminated blocks any further saves.
 */
#include "shell/VEAppController.h"

#include "platform/VEProcessService.h"
#include "preferences/VEMenuItemsPane.h"
#include "preferences/VEPreferencesController.h"
#include "services/VEDesktop.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VENotificationCenter.h"
#include "services/VEPluginBundles.h"
#include "services/VEPropertyList.h"
#include "services/VEUserDefaults.h"
#include "shell/VEFirstRunSteps.h"
#include "shell/VERelaunch.h"
#include "shell/VEStateSaver.h"
#include "shell/VEStatusItem.h"
#include "shell/VEStripItemList.h"
#include "shell/VEUpdateCheck.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuItem.h"
#include "strip/VEMenuView.h"
#include "strip/VEStripNotifications.h"
#include "widgets/VEAlert.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

namespace {

// These keys live in the standard defaults. A missing ControlStrip key means the control strip is
// shown, and IsCollapsed is only ever written, never read, in this file.
const QString kControlStripKey = QStringLiteral("ControlStrip");
const QString kAutoCollapsesKey = QStringLiteral("AutoCollapses");
const QString kIsCollapsedKey = QStringLiteral("IsCollapsed");
const QString kFileViewerKey = QStringLiteral("FileViewer");

VEUserDefaults& defaults()
{
    return VEUserDefaults::standardUserDefaults();
}

} // namespace

// The state saver's callback captures this, so the destructor cancels the saver before the other
// members go.
VEAppController::VEAppController(QObject* parent)
    : QObject(parent), mControlStripMode(std::make_unique<VEControlStripMode>()),
      mStatusItemMode(std::make_unique<VEStatusItemMode>(*this)),
      mFrontProcess(std::make_unique<VEFrontProcessTracker>(this)), mFirstRunSteps(std::make_unique<VEFirstRunSteps>()),
      mStateSaver(std::make_unique<VEStateSaver>([this] { _saveChanges(); }))
{
}

// Observers and the event filter capture or name this, so they are removed here. The save-failure
// handler is cleared only when this object is the current host, which is the one prepareToStart
// installed it for.
VEAppController::~VEAppController()
{
    // A check still running is abandoned first: it never asks a controller
    // that is going away.
    mUpdateCheck.reset();
    mStateSaver->cancel();
    if (VEStripHost::current() == this) {
        VEStripHost::setCurrent(nullptr);
        VEUserDefaults::setSaveFailureHandler({});
    }
    VENotificationCenter::defaultCenter().removeObserver(this);
    mFrontProcess->stopWatching();
    // The strip view is taken out of its window or bar before they go, so that
    // it is destroyed once, here.
    mControlStripMode->release();
    mStatusItemMode->release();
    delete mMenuView;
    mMenuView = nullptr;
}

// Null when there is no current host or when the current host is not a VEAppController.
VEAppController* VEAppController::applicationDelegate()
{
    return dynamic_cast<VEAppController*>(VEStripHost::current());
}

// A function-local static: it is made on first call and shared by every controller in the process.
std::mutex& VEAppController::dialogLock()
{
    static std::mutex lock;
    return lock;
}

void VEAppController::setStatusItemFactory(StatusItemFactory factory)
{
    mStatusItemMode->setStatusItemFactory(std::move(factory));
}

// ---------------------------------------------------------------- start-up

void VEAppController::prepareToStart()
{
    // 1. The file viewer, when it still exists.
    if (const auto viewer = defaults().stringForKey(kFileViewerKey);
        viewer && !viewer->isEmpty() && QFileInfo::exists(*viewer))
        setFileViewer(*viewer);

    // 2. The dialog lock is process-wide (dialogLock()) and made on first use.
    dialogLock();

    // 3. Screen configuration and front application changes.
    mControlStripMode->observeScreenChanges();
    VENotificationCenter::defaultCenter().addObserver(this, kVelmoraFrontApplicationDidChangeNotification, nullptr,
                                                      [this](const VENotification&) { frontApplicationDidChange(); });

    // 4. The application's delegate: the strip's host.
    VEStripHost::setCurrent(this);

    // 5. The front process as it is now.
    mFrontProcess->recordFrontProcess();

    // 6. The first clipping pass, 0.5 seconds from now.
    frontApplicationDidChange();

    // 7. Front-process changes.
    mFrontProcess->watchChanges();

    // 8. Saving as things change: the end of a drag of the strip, and every
    // click, key and drop; a save that fails is told once.
    VENotificationCenter::defaultCenter().addObserver(this, kVEDragBarDidEndDragNotification, nullptr,
                                                      [this](const VENotification&) { noteStateChange(); });
    // Installed on the application object, so this filter sees the events of every object; that is
    // how any click, key or drop reaches noteStateChange.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    // The alert shows the file path and the reason the store gives; the store decides how often it
    // is called.
    VEUserDefaults::setSaveFailureHandler([](const QString& path, const QString& reason) {
        VEAlert alert;
        alert.title = tr("Velmora could not save its settings");
        alert.message = tr("The file \"%1\" could not be written: %2. Velmora tries again at the next "
                                       "change; until then, changes are kept only while it runs.")
                            .arg(path, reason);
        alert.show();
    });
}

// Any previous watch is dropped first, so at most one window is watched. With no window
// (status-item mode) or a window already exposed, the hold is released at once; otherwise
// auto-collapse is held until eventFilter sees the window exposed.
void VEAppController::_holdAutoCollapseUntilPlaced()
{
    if (mPlacementWatch)
        mPlacementWatch->removeEventFilter(this);
    mPlacementWatch = nullptr;
    VECustomWindow* window = controlStripWindow();
    QWindow* handle = window ? window->windowHandle() : nullptr;
    const bool placed = !handle || handle->isExposed();
    mMenuView->setAutoCollapseHeld(!placed);
    if (placed)
        return;
    mPlacementWatch = handle;
    handle->installEventFilter(this);
}

// The hold is released through a zero-length timer bound to this object, so the release happens
// after the expose event is handled and never after the controller is destroyed. The base result
// is returned, so no event is consumed.
bool VEAppController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mPlacementWatch.data() && event->type() == QEvent::Expose && mPlacementWatch->isExposed()) {
        mPlacementWatch->removeEventFilter(this);
        mPlacementWatch = nullptr;
        // Once the exposure is handled: the window's frame is the placed one.
        QTimer::singleShot(0, this, [this] {
            if (mMenuView)
                mMenuView->setAutoCollapseHeld(false);
        });
    }
    // Releases rather than presses are counted, so one click or keystroke notes a single change.
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Drop:
        noteStateChange();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void VEAppController::applicationDidFinishLaunching()
{
    startVelmora();
}

// This may run more than once. The signal connections are made only when the view is created, so
// they are not doubled, and removeAllItems runs before loading so that items are not doubled
// either.
void VEAppController::startVelmora()
{
    // 1. The strip view, made once.
    if (!mMenuView) {
        mMenuView = new VEMenuView(VERect());
        // 6. (below) Frame changes re-fit the window; connected once with the view.
        connect(mMenuView, &VEMenuView::frameDidChange, this, [this] { stripFrameDidChange(); });
        connect(mMenuView, &VEMenuView::stateDidChange, this, [this] { noteStateChange(); });
    }

    // 2. The items.
    mMenuView->removeAllItems();
    loadMenuItems();

    // 3., 4. The display mode.
    const VEPlistValue controlStrip = defaults().objectForKey(kControlStripKey);
    const bool showsControlStrip = controlStrip.isNone() ? true : controlStrip.toBool(true);
    // Auto-collapse is applied only in control-strip mode; a missing key reads as false.
    const bool autoCollapses = defaults().boolForKey(kAutoCollapsesKey);
    setShowsAsControlStrip(showsControlStrip);
    if (showsControlStrip)
        mMenuView->setAutoCollapses(autoCollapses);

    // 5. The process services' record of the application in front.
    if (VEProcessService::isInstalled())
        VEDesktop::sharedDesktop().currentVisibleApplication();

    // 7. First run or update check.
    if (VEFirstRunSteps::haveRun()) {
        checkForUpdates();
    } else {
        runFirstRunSteps();
    }
}

void VEAppController::runFirstRunSteps()
{
    mFirstRunSteps->run(mPreferencesController);
}

VEWelcomePanel* VEAppController::welcomePanel() const
{
    return mFirstRunSteps->welcomePanel();
}

// mRelauncher, when set, replaces the relaunch script. The process terminates only when the
// relaunch has started, so a failed relaunch leaves the program running and returns false.
bool VEAppController::relaunchSelf()
{
    const bool started = mRelauncher ? mRelauncher()
                                     : VERelaunch::startRelaunchScript(QCoreApplication::applicationFilePath());
    if (!started)
        return false;
    terminate();
    return true;
}

// The state is saved before the event loop is asked to quit.
void VEAppController::terminate()
{
    applicationWillTerminate();
    QCoreApplication::quit();
}

void VEAppController::showPreferenes()
{
    if (mPreferencesController)
        mPreferencesController->showPrefs();
}

// The restored list replaces the view's items, and the strip always starts expanded.
void VEAppController::loadMenuItems()
{
    if (!mMenuView)
        return;
    mMenuView->setMenuItems(VEStripItemList::restoreItems());
    mMenuView->setCollapsed(false);
}

// ---------------------------------------------------------------- display modes

void VEAppController::setShowsAsControlStrip(bool showsAsControlStrip)
{
    if (!mMenuView)
        return;
    setStripHidden(false);
    if (showsAsControlStrip) {
        mStatusItemMode->release();
        mControlStripMode->open(mMenuView);
    } else {
        mControlStripMode->storePlace();
        mControlStripMode->release();
        mStatusItemMode->open(mMenuView);
    }
    _holdAutoCollapseUntilPlaced();
    noteStateChange();
}

// With a control-strip window the window is re-fitted; otherwise the status item handles the new
// frame.
void VEAppController::stripFrameDidChange()
{
    if (controlStripWindow()) {
        updateControlStripWindow();
        return;
    }
    mStatusItemMode->stripFrameDidChange();
}

void VEAppController::updateControlStripWindow()
{
    mControlStripMode->update();
}

// A collapsed strip is not redrawn.
void VEAppController::update()
{
    if (!mMenuView || mMenuView->isCollapsed())
        return;
    mMenuView->update();
}

// ---------------------------------------------------------------- front application

void VEAppController::checkCurrentProcess()
{
    mFrontProcess->checkCurrentProcess();
}

void VEAppController::frontApplicationDidChange()
{
    mStatusItemMode->scheduleClippingPass();
}

void VEAppController::frontApplicationDidChangeDelayed()
{
    mStatusItemMode->runClippingPass();
}

// ---------------------------------------------------------------- quit, reopen, open file

void VEAppController::applicationWillTerminate()
{
    // The guard makes this run once, because terminate and the application's own shutdown can both
    // call it; afterwards noteStateChange and _saveChanges do nothing.
    if (mTerminated)
        return;
    mTerminated = true;
    mStateSaver->cancel();
    saveState();
}

void VEAppController::noteStateChange()
{
    if (mMenuView && !mTerminated)
        mStateSaver->noteChange();
}

// saveChanges writes only when the application domain holds unsaved changes, while saveState at
// quit uses synchronize, which always writes.
void VEAppController::_saveChanges()
{
    if (mTerminated)
        return;
    storeState();
    defaults().saveChanges();
}

void VEAppController::saveState()
{
    storeState();
    defaults().synchronize();
}

// IsCollapsed is written only in control-strip mode without auto-collapse. For example, with
// auto-collapse on, the earlier IsCollapsed value stays as it was.
void VEAppController::storeState()
{
    VEUserDefaults& store = defaults();
    // A quit before the strip was built keeps the stored list and mode as they
    // are (an empty list or a missing window says nothing about them).
    if (!mMenuView)
        return;

    // 1. Every item, in strip order, disabled ones included.
    VEStripItemList::saveItems(mMenuView->menuItems());

    // 2. The control strip's place and side.
    const bool controlStrip = showsAsControlStrip();
    if (controlStrip)
        mControlStripMode->storePlace();

    // 3., 4., 5. The mode and the collapse settings.
    store.setBoolForKey(controlStrip, kControlStripKey);
    const bool autoCollapses = mMenuView->autoCollapses();
    store.setBoolForKey(autoCollapses, kAutoCollapsesKey);
    if (controlStrip && !autoCollapses)
        store.setBoolForKey(mMenuView->isCollapsed(), kIsCollapsedKey);
}

// Reopening always shows the preferences, and false is returned.
bool VEAppController::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    Q_UNUSED(hasVisibleWindows);
    showPreferenes();
    return false;
}

// The application is brought to the front before any check, so this happens even for a rejected
// file. true comes back only when the alert is accepted and the plugin is handed to the items
// pane.
bool VEAppController::applicationOpenFile(const QString& path)
{
    if (VEProcessService::isInstalled())
        VEDesktop::sharedDesktop().setCurrentApplicationFront();
    if (!mMenuView || !VEPluginBundles::hasPluginExtension(path) || !mPreferencesController)
        return false;
    QString name = VEFileManagerAdditions::lastPathComponent(path);
    // The chop removes the extension plus its dot, so "Clock.<extension>" shows as "Clock".
    name.chop(VEPluginBundles::kExtension.size() + 1);
    const VEAlert::Answer answer =
        VEAlert::runAlert(tr("Add Velmora Plugin"),
                          tr("Would you like to add the plugin '%1' to your menu items?").arg(name),
                          {tr("OK"), tr("Cancel")}, QMessageBox::Information);
    if (answer != VEAlert::kDefault)
        return false;
    mPreferencesController->itemsPane()->addPluginWithPath(path);
    return true;
}

// ---------------------------------------------------------------- items and settings

QList<VEMenuItem*> VEAppController::menuItems() const
{
    return mMenuView ? mMenuView->menuItems() : QList<VEMenuItem*>{};
}

void VEAppController::addMenuItem(VEMenuItem* item)
{
    if (mMenuView && item)
        mMenuView->addMenuItem(item);
}

// Returns false when there is no view or the item is null, as well as when the view refuses the
// index.
bool VEAppController::insertMenuItemAtIndex(VEMenuItem* item, qsizetype index)
{
    return mMenuView && item && mMenuView->insertMenuItemAtIndex(item, index);
}

// Ownership of the removed item passes to the caller; null comes back when there is no view or
// item.
std::unique_ptr<VEMenuItem> VEAppController::removeMenuItem(VEMenuItem* item)
{
    if (!mMenuView || !item)
        return nullptr;
    return mMenuView->removeMenuItem(item);
}

QString VEAppController::fileViewer() const
{
    return mFileViewer.value_or(QString());
}

// An empty path counts as none. It is stored as an empty string, which prepareToStart skips when
// it reads the key back.
void VEAppController::setFileViewer(const std::optional<QString>& path)
{
    if (path && !path->isEmpty())
        mFileViewer = *path;
    else
        mFileViewer.reset();
    defaults().setObjectForKey(mFileViewer.value_or(QString()), kFileViewerKey);
}
