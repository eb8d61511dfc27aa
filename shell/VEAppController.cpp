#include "shell/VEAppController.h"

#include "platform/VEFrontProcessService.h"
#include "platform/VEProcessService.h"
#include "preferences/VEPreferencesController.h"
#include "services/VEBundle.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VENotificationCenter.h"
#include "services/VEPropertyList.h"
#include "services/VEUserDefaults.h"
#include "services/VEWorkspaceAdditions.h"
#include "shell/VERelaunch.h"
#include "shell/VEStatusBar.h"
#include "shell/VEStatusItem.h"
#include "shell/VEUpdateCheck.h"
#include "shell/VEWelcomePanel.h"
#include "strip/VEControlStripView.h"
#include "strip/VECustomWindow.h"
#include "strip/VEDragBarMenuItem.h"
#include "strip/VEMenuItem.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEMenuView.h"
#include "strip/VEScreenAdditions.h"
#include "widgets/VEAlert.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kMenuItemsKey = QStringLiteral("MenuItems");
const QString kControlStripKey = QStringLiteral("ControlStrip");
const QString kAutoCollapsesKey = QStringLiteral("AutoCollapses");
const QString kControlStripOriginKey = QStringLiteral("ControlStripOrigin");
const QString kIsFlippedKey = QStringLiteral("IsFlipped");
const QString kIsCollapsedKey = QStringLiteral("IsCollapsed");
const QString kFirstRunKey = QStringLiteral("FirstRun");
const QString kFileViewerKey = QStringLiteral("FileViewer");
const QString kClassNameKey = QStringLiteral("ClassName");
const QString kPreferencesItemClass = QStringLiteral("VEPreferencesMenuItem");


VEAppController* gApplicationDelegate = nullptr;

VEUserDefaults& defaults()
{
    return VEUserDefaults::standardUserDefaults();
}

} // namespace

VEAppController::VEAppController(QObject* parent) : QObject(parent)
{
    mClippingPassTimer = new QTimer(this);
    mClippingPassTimer->setSingleShot(true);
    mClippingPassTimer->setInterval(static_cast<int>(kClippingPassDelay * 1000));
    connect(mClippingPassTimer, &QTimer::timeout, this, [this] { frontApplicationDidChangeDelayed(); });
    mStatusItemFactory = [] { return std::unique_ptr<VEStatusItem>(std::make_unique<VEStatusBar>()); };
}

VEAppController::~VEAppController()
{
    // A check still running is abandoned first: it never asks a controller
    // that is going away.
    mUpdateCheck.reset();
    if (gApplicationDelegate == this)
        gApplicationDelegate = nullptr;
    if (VEStripHost::current() == this)
        VEStripHost::setCurrent(nullptr);
    VENotificationCenter::defaultCenter().removeObserver(this);
    if (mFrontProcessObserver != 0 && VEFrontProcessService::isInstalled())
        VEFrontProcessService::shared().removeChangeObserver(mFrontProcessObserver);
    // The strip view is taken out of its window or bar before they go, so that
    // it is destroyed once, here.
    releaseControlStripWindow();
    releaseStatusItem();
    delete mMenuView;
    mMenuView = nullptr;
}

VEAppController* VEAppController::applicationDelegate()
{
    return gApplicationDelegate;
}

std::mutex& VEAppController::dialogLock()
{
    static std::mutex lock;
    return lock;
}

const QStringList& VEAppController::requiredItemClassNames()
{
    static const QStringList names = {
        QStringLiteral("VEApplicationSwitcherMenuItem"), QStringLiteral("VEHideToggleMenuItem"),
        QStringLiteral("VESearchBarMenuItem"), QStringLiteral("VEVolumeMenuItem"),
        QStringLiteral("VEPreferencesMenuItem"),
    };
    return names;
}

void VEAppController::setStatusItemFactory(StatusItemFactory factory)
{
    mStatusItemFactory = std::move(factory);
}

// ---------------------------------------------------------------- start-up

void VEAppController::awakeFromNib()
{
    // 1. The file viewer, when it still exists.
    if (const auto viewer = defaults().stringForKey(kFileViewerKey);
        viewer && !viewer->isEmpty() && QFileInfo::exists(*viewer))
        setFileViewer(*viewer);

    // 2. The dialog lock is process-wide (dialogLock()) and made on first use.
    dialogLock();

    // 3. Screen configuration and front application changes.
    observeScreenChanges();
    VENotificationCenter::defaultCenter().addObserver(this, kVelmoraFrontApplicationDidChangeNotification, nullptr,
                                                      [this](const VENotification&) { frontApplicationDidChange(); });

    // 4. The application's delegate.
    gApplicationDelegate = this;
    VEStripHost::setCurrent(this);

    // 5. The front process as it is now.
    if (VEFrontProcessService::isInstalled())
        mCurrentProcess = VEFrontProcessService::shared().frontProcess();

    // 6. The first clipping pass, 0.5 seconds from now.
    frontApplicationDidChange();

    // 7. Front-process changes: from the desktop's events where the platform
    // reports them, else from a poll.
    if (mFrontProcessObserver == 0 && VEFrontProcessService::isInstalled())
        mFrontProcessObserver = VEFrontProcessService::shared().addChangeObserver([this] { checkCurrentProcess(); });
    if (mFrontProcessObserver != 0)
        return;
    if (!mPollTimer) {
        mPollTimer = new QTimer(this);
        mPollTimer->setTimerType(Qt::CoarseTimer);
        mPollTimer->setInterval(static_cast<int>(kFrontProcessPollInterval * 1000));
        connect(mPollTimer, &QTimer::timeout, this, [this] { checkCurrentProcess(); });
    }
    mPollTimer->start();
}

void VEAppController::observeScreenChanges()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { updateControlStripWindow(); });
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { updateControlStripWindow(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(application, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        updateControlStripWindow();
    });
    // A removed screen is still in the list while this signal runs; the window
    // is re-fitted once the list no longer holds it.
    connect(application, &QGuiApplication::screenRemoved, this,
            [this] { QTimer::singleShot(0, this, [this] { updateControlStripWindow(); }); });
    connect(application, &QGuiApplication::primaryScreenChanged, this, [this] { updateControlStripWindow(); });
}

void VEAppController::applicationDidFinishLaunching()
{
    startVelmora();
}

void VEAppController::startVelmora()
{
    // 1. The strip view, made once.
    if (!mMenuView) {
        mMenuView = new VEMenuView(VERect());
        // 6. (below) Frame changes re-fit the window; connected once with the view.
        connect(mMenuView, &VEMenuView::frameDidChange, this, [this] { stripFrameDidChange(); });
    }

    // 2. The items.
    mMenuView->removeAllItems();
    loadMenuItems();

    // 3., 4. The display mode.
    const VEPlistValue controlStrip = defaults().objectForKey(kControlStripKey);
    const bool showsControlStrip = controlStrip.isNone() ? true : controlStrip.toBool(true);
    const bool autoCollapses = defaults().boolForKey(kAutoCollapsesKey);
    setShowsAsControlStrip(showsControlStrip);
    if (showsControlStrip)
        mMenuView->setAutoCollapses(autoCollapses);

    // 5. The process services' record of the application in front.
    if (VEProcessService::isInstalled())
        VEWorkspace::sharedWorkspace().currentVisibleApplication();

    // 7. First run or update check.
    if (defaults().integerForKey(kFirstRunKey) > 2) {
        checkForUpdates();
    } else {
        runFirstRunSteps();
    }
}

void VEAppController::runFirstRunSteps()
{
    if (mPreferencesController) {
        mPreferencesController->quitOldVelmora();
        mPreferencesController->removeOldAutoLaunches();
        mPreferencesController->setAutoLaunches(true);
    }
    defaults().setIntegerForKey(3, kFirstRunKey);
    if (mPreferencesController) {
        showWelcomePanel();
        mPreferencesController->showPrefs();
    }
}

void VEAppController::showWelcomePanel()
{
    if (!mWelcomePanel) {
        mWelcomePanel = new VEWelcomePanel;
        connect(mWelcomePanel, &VEWelcomePanel::nextClicked, this, [this] { welcomeNext(); });
        connect(mWelcomePanel, &VEWelcomePanel::backClicked, this, [this] { welcomeBack(); });
    }
    mWelcomePanel->runModal();
}

void VEAppController::welcomeNext()
{
    if (mWelcomePanel)
        mWelcomePanel->stopModal();
}

void VEAppController::welcomeBack()
{
    if (mWelcomePanel)
        mWelcomePanel->showPreviousPage();
}

bool VEAppController::relaunchSelf()
{
    const bool started = mRelauncher ? mRelauncher()
                                     : VERelaunch::startRelaunchScript(QCoreApplication::applicationFilePath());
    if (!started)
        return false;
    terminate();
    return true;
}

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

void VEAppController::loadMenuItems()
{
    if (!mMenuView)
        return;

    // 1. The stored list, or the defaults shipped with the program.
    VEPlistArray entries;
    if (const auto stored = defaults().arrayForKey(kMenuItemsKey); stored && !stored->empty()) {
        entries = *stored;
    } else {
        const QString path = VEBundle::pathForResourceOfType(QStringLiteral("DefaultItems"), QStringLiteral("plist"));
        if (!path.isEmpty())
            if (const auto resource = VEPlistValue::readFile(path))
                if (const VEPlistArray* array = (*resource)[kMenuItemsKey].arrayValue())
                    entries = *array;
    }

    // 2. One item per entry of a known class.
    const VEMenuItemRegistry& registry = VEMenuItemRegistry::shared();
    QList<VEMenuItem*> items;
    QStringList seen;
    for (const VEPlistValue& entry : entries) {
        const VEPlistDictionary* dictionary = entry.dictionaryValue();
        if (!dictionary)
            continue;
        const QString* className = entry[kClassNameKey].stringValue();
        if (!className)
            continue;
        seen.append(*className);
        if (std::unique_ptr<VEMenuItem> item = registry.createItem(*className, dictionary))
            items.append(item.release());
    }

    // 3. The required items that are missing, in front (after a leading
    // preferences item).
    for (const QString& className : requiredItemClassNames()) {
        if (seen.contains(className) || !registry.hasClass(className))
            continue;
        std::unique_ptr<VEMenuItem> item = registry.createItem(className, nullptr);
        if (!item)
            continue;
        const bool afterPreferences = !items.isEmpty() && items.front()->className() == kPreferencesItemClass;
        items.insert(afterPreferences ? 1 : 0, item.release());
    }

    // 4. Into the strip, expanded.
    mMenuView->setMenuItems(items);
    mMenuView->setCollapsed(false);
}

// ---------------------------------------------------------------- display modes

void VEAppController::setShowsAsControlStrip(bool showsAsControlStrip)
{
    if (!mMenuView)
        return;
    if (showsAsControlStrip) {
        releaseStatusItem();
        if (mControlStripWindow)
            return;

        const VERect bounds = mMenuView->frame();
        const VERect stripBounds(0, 0, bounds.width(), bounds.height());
        auto* background = new VEControlStripView(stripBounds);
        mControlStripWindow = new VECustomWindow(stripBounds.offsetBy(0, -kWindowMargin));
        // Above normal windows, below nothing of the desktop's own panels; out of
        // taskbars and window switchers, yet able to take the keyboard.
        mControlStripWindow->setContentView(background);
        mControlStripWindow->setMouseTracking(true);

        mMenuView->setShowsDragBar(true);
        mMenuView->setParent(background);
        mMenuView->setFrameOrigin(VEPoint{0, kWindowMargin});
        mMenuView->show();

        const auto origin = defaults().stringForKey(kControlStripOriginKey);
        auto storedOrigin = origin ? VEPointFromString(*origin) : std::nullopt;
        // Far-off stored values are brought near the screens while still in
        // floating point (the window system's integers would overflow); the
        // fitting below moves the window onto a screen.
        if (storedOrigin && (!std::isfinite(storedOrigin->x) || !std::isfinite(storedOrigin->y)))
            storedOrigin.reset();
        if (storedOrigin) {
            constexpr float kFarOff = 1.0e6f;
            storedOrigin->x = std::clamp(storedOrigin->x, -kFarOff, kFarOff);
            storedOrigin->y = std::clamp(storedOrigin->y, -kFarOff, kFarOff);
        }
        if (storedOrigin) {
            mControlStripWindow->setFrameOrigin(*storedOrigin);
            mMenuView->setDisplaysFlipped(defaults().boolForKey(kIsFlippedKey));
        } else if (const auto screen = VEScreenAdditions::screenWithMenuBar()) {
            const VERect frame = mControlStripWindow->frame();
            const VERect s = screen->frame;
            mControlStripWindow->setFrameOrigin(
                VEPoint{s.x() + s.width() - frame.width(), s.y() + s.height() - VEScreenAdditions::topMarginForScreen(*screen)});
            mMenuView->setDisplaysFlipped(true);
        } else {
            mMenuView->setDisplaysFlipped(true);
        }

        updateControlStripWindow();
        mControlStripWindow->orderFrontRegardless();
        updateControlStripWindow();
    } else {
        if (mControlStripWindow) {
            defaults().setObjectForKey(VEStringFromPoint(mControlStripWindow->frame().origin), kControlStripOriginKey);
            defaults().setBoolForKey(mMenuView->displaysFlipped(), kIsFlippedKey);
            releaseControlStripWindow();
        }
        if (mStatusItem)
            return;

        mMenuView->setAutoCollapses(false);
        mMenuView->setCollapsed(false);
        mMenuView->setDisplaysFlipped(true);
        mMenuView->setFrameOrigin(VEPoint{0, 0});
        mMenuView->setShowsDragBar(false);

        mStatusItem = mStatusItemFactory ? mStatusItemFactory() : nullptr;
        if (!mStatusItem)
            return;
        connect(mStatusItem.get(), &VEStatusItem::spaceDidChange, this, [this] { frontApplicationDidChange(); });
        mStatusItem->setView(mMenuView);
        mLastStripWidth = mMenuView->frame().width();
    }
}

void VEAppController::releaseControlStripWindow()
{
    if (!mControlStripWindow)
        return;
    if (mMenuView && mMenuView->window() == mControlStripWindow) {
        mMenuView->hide();
        mMenuView->setParent(nullptr);
    }
    delete mControlStripWindow;
    mControlStripWindow = nullptr;
}

void VEAppController::releaseStatusItem()
{
    if (!mStatusItem)
        return;
    if (mMenuView && mStatusItem->view() == mMenuView) {
        mMenuView->hide();
        mMenuView->setParent(nullptr);
    }
    mStatusItem.reset();
}

void VEAppController::stripFrameDidChange()
{
    if (mControlStripWindow) {
        updateControlStripWindow();
        return;
    }
    if (!mStatusItem || mInClippingPass)
        return;
    // In the bar, a strip that grew past the room (a longer title) or that shrank
    // while items are clipped gets a clipping pass, as after a front application
    // change.
    const float width = mMenuView->frame().width();
    const bool shrank = width < mLastStripWidth;
    mLastStripWidth = width;
    bool anyClipped = false;
    for (VEMenuItem* item : mMenuView->menuItems())
        anyClipped = anyClipped || item->isClipped();
    if (!mStatusItem->isOnScreen() || (shrank && anyClipped))
        frontApplicationDidChange();
}

void VEAppController::updateControlStripWindow()
{
    if (!mControlStripWindow || !mMenuView || mMenuView->window() != mControlStripWindow)
        return;

    // 1. The screen that holds the window, or the menu-bar screen.
    const VERect current = mControlStripWindow->frame();
    std::optional<VEScreen> screen = VEScreenAdditions::screenForFrame(current);
    if (!screen)
        screen = VEScreenAdditions::screenWithMenuBar();
    const VERect strip = mMenuView->frame();

    // 2., 3. The window fits the strip, which sits at (0, 7). A collapsed strip
    // keeps its former width inside a window as narrow as the drag bar, so the
    // window keeps that width (re-fitting it to the view would show an empty
    // backing beside the drag bar until the strip expands again).
    const float width = mMenuView->isCollapsed() ? mMenuView->dragBar()->length() : strip.width();
    VERect target(current.x(), current.y(), width, strip.height() + 2 * kWindowMargin);
    mMenuView->setFrameOrigin(VEPoint{0, kWindowMargin});

    if (screen) {
        const VERect s = screen->frame;
        // 4., 5. Vertical limits.
        const float topMargin = VEScreenAdditions::topMarginForScreen(*screen);
        if (target.origin.y > s.y() + s.height() - topMargin)
            target.origin.y = s.y() + s.height() - topMargin;
        if (target.origin.y < s.y() - kWindowMargin)
            target.origin.y = s.y() - kWindowMargin;
        // 6. Docked at the screen's left edge, or its right edge when flipped.
        target.origin.x = s.x();
        if (mMenuView->displaysFlipped())
            target.origin.x = s.x() + s.width() - target.width();
    }

    // 7.
    mControlStripWindow->setFrameDisplay(target, true);
}

void VEAppController::update()
{
    if (!mMenuView || mMenuView->isCollapsed())
        return;
    mMenuView->update();
}

// ---------------------------------------------------------------- front application

void VEAppController::checkCurrentProcess()
{
    if (!VEFrontProcessService::isInstalled())
        return;
    const VEFrontProcessService& processes = VEFrontProcessService::shared();
    const VEProcessSerialNumber front = processes.frontProcess();
    if (processes.sameProcess(front, mCurrentProcess))
        return;
    // This program in front: the record keeps naming the last other application.
    if (processes.sameProcess(front, processes.currentProcess()))
        return;
    mCurrentProcess = front;
    VENotificationCenter::defaultCenter().postNotificationName(kVelmoraFrontApplicationDidChangeNotification, this);
}

void VEAppController::frontApplicationDidChange()
{
    if (!mClippingPassTimer->isActive())
        mClippingPassTimer->start();
}

bool VEAppController::isClippingPassPending() const
{
    return mClippingPassTimer->isActive();
}

void VEAppController::frontApplicationDidChangeDelayed()
{
    mClippingPassTimer->stop();
    if (!mStatusItem || !mMenuView || mStatusItem->view() != mMenuView)
        return;

    // The pass runs within one turn of the event loop and the strip is painted
    // only when the loop runs again, so the layouts in between are never seen
    // (there is no need to hide items while they are tried).
    mInClippingPass = true;
    ++mClippingPassCount;
    const QList<VEMenuItem*> items = mMenuView->menuItems();

    // Growing: unclip items in list order while the strip is on screen.
    for (VEMenuItem* item : items) {
        if (!mStatusItem->isOnScreen())
            break;
        if (item->isClipped()) {
            item->setClipped(false);
            update();
        }
    }

    update();
    update();

    // Shrinking: clip items from the end of the list until the strip fits.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if (mStatusItem->isOnScreen())
            break;
        if (!(*it)->isClipped()) {
            (*it)->setClipped(true);
            update();
        }
    }
    mInClippingPass = false;
    mLastStripWidth = mMenuView->frame().width();
}

// ---------------------------------------------------------------- quit, reopen, open file

void VEAppController::applicationWillTerminate()
{
    if (mTerminated)
        return;
    mTerminated = true;
    saveState();
}

void VEAppController::saveState()
{
    VEUserDefaults& store = defaults();
    // A quit before the strip was built keeps the stored list and mode as they
    // are (an empty list or a missing window says nothing about them).
    if (!mMenuView) {
        store.synchronize();
        return;
    }

    // 1. Every item, in strip order, disabled ones included.
    VEPlistArray entries;
    for (const VEMenuItem* item : mMenuView->menuItems())
        entries.emplace_back(item->saveDictionary());
    store.setObjectForKey(VEPlistValue(std::move(entries)), kMenuItemsKey);

    // 2. The control strip's place and side.
    const bool controlStrip = showsAsControlStrip();
    if (controlStrip) {
        store.setObjectForKey(VEStringFromPoint(mControlStripWindow->frame().origin), kControlStripOriginKey);
        store.setBoolForKey(mMenuView->displaysFlipped(), kIsFlippedKey);
    }

    // 3., 4., 5. The mode and the collapse settings.
    store.setBoolForKey(controlStrip, kControlStripKey);
    const bool autoCollapses = mMenuView->autoCollapses();
    store.setBoolForKey(autoCollapses, kAutoCollapsesKey);
    if (controlStrip && !autoCollapses)
        store.setBoolForKey(mMenuView->isCollapsed(), kIsCollapsedKey);

    // 6. On disk now.
    store.synchronize();
}

bool VEAppController::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    Q_UNUSED(hasVisibleWindows);
    showPreferenes();
    return false;
}

bool VEAppController::applicationOpenFile(const QString& path)
{
    if (VEProcessService::isInstalled())
        VEWorkspace::sharedWorkspace().setCurrentApplicationFront();
    if (!mMenuView || VEFileManagerAdditions::pathExtension(path) != kPluginExtension || !mPreferencesController)
        return false;
    QString name = VEFileManagerAdditions::lastPathComponent(path);
    name.chop(kPluginExtension.size() + 1);
    const VEAlert::Answer answer =
        VEAlert::runAlert(QStringLiteral("Add Velmora Plugin"),
                          QStringLiteral("Would you like to add the plugin '%1' to your menu items?").arg(name),
                          {QStringLiteral("OK"), QStringLiteral("Cancel")}, QMessageBox::Information);
    if (answer != VEAlert::kDefault)
        return false;
    mPreferencesController->addPluginWithPath(path);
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

bool VEAppController::insertMenuItemAtIndex(VEMenuItem* item, qsizetype index)
{
    return mMenuView && item && mMenuView->insertMenuItemAtIndex(item, index);
}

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

void VEAppController::setFileViewer(const std::optional<QString>& path)
{
    if (path && !path->isEmpty())
        mFileViewer = *path;
    else
        mFileViewer.reset();
    defaults().setObjectForKey(mFileViewer.value_or(QString()), kFileViewerKey);
}
