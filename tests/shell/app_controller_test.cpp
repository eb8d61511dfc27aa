// The application controller on the fake platform: restoring items, the two
// display modes, window fitting, the clipping pass, the front-process poll and
// saving at quit.
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeWindowSystem.h"
#include "services/VEBundle.h"
#include "services/VENotificationCenter.h"
#include "services/VEUserDefaults.h"
#include "shell/VEAppController.h"
#include "shell/VEItemClasses.h"
#include "shell/VEQuitSignals.h"
#include "shell/VESingleInstance.h"
#include "shell/VEStateSaver.h"
#include "shell/VEStatusItem.h"
#include "strip/VECustomWindow.h"
#include "strip/VEDragBarMenuItem.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEMenuView.h"
#include "strip/VEStripNotifications.h"
#include "widgets/VEAlert.h"
#include "tests/strip/strip_test_support.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Names registered in SetUp with a test factory; kTest is the one among them that is not among the
// five items the controller adds when they are missing (see LoadMenuItemsTable).
const QString kSwitcher = QStringLiteral("VEApplicationSwitcherMenuItem");
const QString kHide = QStringLiteral("VEHideToggleMenuItem");
const QString kSearch = QStringLiteral("VESearchBarMenuItem");
const QString kVolume = QStringLiteral("VEVolumeMenuItem");
const QString kPrefs = QStringLiteral("VEPreferencesMenuItem");
const QString kTest = QStringLiteral("VETestItem");

// A bar with a given free width: the strip is on screen while it fits.
class FakeBar final : public VEStatusItem {
public:
    // Takes a pointer rather than a value so a test can change the free width after the bar
    // exists; isOnScreen compares the view's width with it, so a 60-wide view is on screen at 65
    // and off at 40, and with no view it is false.
    explicit FakeBar(float* freeWidth) : mFreeWidth(freeWidth) {}
    void setView(QWidget* view) override { mView = view; }
    QWidget* view() const override { return mView; }
    bool isOnScreen() const override { return mView && static_cast<float>(mView->width()) <= *mFreeWidth; }

private:
    // Not owned; it points at the fixture's mFreeWidth, which outlives every bar the factory
    // makes.
    float* mFreeWidth;
    QWidget* mView = nullptr;
};

// The standard defaults the controller restores from and saves to; tests write them to set up a
// launch and read them to check a save.
VEUserDefaults& store()
{
    return VEUserDefaults::standardUserDefaults();
}

// A stored item entry: its class name and Enabled true, plus a Broken key that the test factories
// treat as an item that cannot be made.
VEPlistValue entry(const QString& className, bool broken = false)
{
    VEPlistDictionary d{{QStringLiteral("ClassName"), className}, {QStringLiteral("Enabled"), true}};
    if (broken)
        d[QStringLiteral("Broken")] = true;
    return VEPlistValue(d);
}

// Writes the list under MenuItems, the key the controller restores its items from at startVelmora.
void storeItems(const QList<VEPlistValue>& entries)
{
    store().setObjectForKey(VEPlistValue(VEPlistArray(entries.begin(), entries.end())), QStringLiteral("MenuItems"));
}

// Class names in list order, for comparing restored lists with the expected ones.
QStringList classNames(const QList<VEMenuItem*>& items)
{
    QStringList names;
    for (const VEMenuItem* item : items)
        names.append(item->className());
    return names;
}

class AppControllerTest : public ::testing::Test {
protected:
    // Built-in classes are registered first, then the six names with factories making 20-long
    // VETestItems, so five items give a 100-wide strip.
    void SetUp() override
    {
        installFakePlatform();
        VETestEnvironment::resetPreferences();
        registerBuiltInItemClasses();
        auto& registry = VEMenuItemRegistry::shared();
        for (const QString& name : {kSwitcher, kHide, kSearch, kVolume, kPrefs, kTest}) {
            registry.registerClass(name, [name](const VEPlistDictionary* d) -> std::unique_ptr<VEMenuItem> {
                // An entry marked broken cannot be made (as a plugin whose bundle is gone).
                if (d && d->contains(QStringLiteral("Broken")))
                    return nullptr;
                auto item = std::make_unique<VETestItem>(20, name);
                // A missing Enabled key gives a disabled item; with no dictionary the item keeps
                // its default state.
                if (d)
                    item->setEnabled((*d).contains(QStringLiteral("Enabled")) && d->at(QStringLiteral("Enabled")).toBool());
                return item;
            });
        }
        mController = std::make_unique<VEAppController>();
        // The factory makes the bar used in status-item mode; each bar reads the fixture's free
        // width.
        mController->setStatusItemFactory([this] { return std::make_unique<FakeBar>(&mFreeWidth); });
    }
    // The controller is destroyed first, while its item classes are still registered, and the six
    // names are then removed so later tests start without them.
    void TearDown() override
    {
        mController.reset();
        for (const QString& name : {kSwitcher, kHide, kSearch, kVolume, kPrefs, kTest})
            VEMenuItemRegistry::shared().unregisterClass(name);
    }

    // The menu view's own width, which the window frame is compared against.
    float stripWidth() const { return mController->menuView()->frame().width(); }

    std::unique_ptr<VEAppController> mController;
    // Wide enough that a five-item strip is not clipped until a test lowers it.
    float mFreeWidth = 1000;
};

} // namespace

TEST_F(AppControllerTest, LoadMenuItemsTable)
{
    struct Row {
        const char* name;
        QList<VEPlistValue> stored;
        QStringList expected;
    };
    // Rows two and three show where a missing volume item goes: after a leading preferences item,
    // or at the very front when the list starts otherwise; row five shows a stored volume entry
    // that cannot be made is dropped and no new one takes its place.
    const std::vector<Row> rows = {
        {"all required items are added in front, in reverse order",
         {entry(kTest)},
         {kPrefs, kVolume, kSearch, kHide, kSwitcher, kTest}},
        {"missing volume item after a leading preferences item",
         {entry(kPrefs), entry(kSwitcher), entry(kHide), entry(kSearch), entry(kTest)},
         {kPrefs, kVolume, kSwitcher, kHide, kSearch, kTest}},
        {"missing volume item at the front",
         {entry(kSwitcher), entry(kHide), entry(kSearch), entry(kPrefs)},
         {kVolume, kSwitcher, kHide, kSearch, kPrefs}},
        {"unknown classes, entries without a class name and non-dictionaries are dropped",
         {entry(QStringLiteral("VENoSuchMenuItem")), VEPlistValue(VEPlistDictionary{{QStringLiteral("Enabled"), true}}),
          VEPlistValue(QStringLiteral("VETestItem")), entry(kSwitcher), entry(kHide), entry(kSearch), entry(kVolume),
          entry(kPrefs), entry(kTest)},
         {kSwitcher, kHide, kSearch, kVolume, kPrefs, kTest}},
        {"a required item that cannot be made is not replaced",
         {entry(kSwitcher), entry(kHide), entry(kSearch), entry(kVolume, true), entry(kPrefs)},
         {kSwitcher, kHide, kSearch, kPrefs}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VETestEnvironment::resetPreferences();
        storeItems(row.stored);
        // A local controller, so each row's stored list is read by a controller that has not yet
        // started.
        VEAppController controller;
        controller.setStatusItemFactory([this] { return std::make_unique<FakeBar>(&mFreeWidth); });
        controller.startVelmora();
        EXPECT_EQ(classNames(controller.menuItems()), row.expected);
        EXPECT_FALSE(controller.menuView()->isCollapsed());
    }
}

// With no MenuItems stored, or an empty array stored, the strip is filled from the DefaultItems
// resource, keeping only entries whose classes are registered, in resource order.
TEST_F(AppControllerTest, DefaultsResourceFillsAnEmptyStrip)
{
    const QString path = VEBundle::pathForResourceOfType(QStringLiteral("DefaultItems"), QStringLiteral("plist"));
    ASSERT_FALSE(path.isEmpty());
    const auto defaults = VEPlistValue::readFile(path);
    ASSERT_TRUE(defaults.has_value());
    const VEPlistArray* entries = (*defaults)[QStringLiteral("MenuItems")].arrayValue();
    ASSERT_NE(entries, nullptr);
    // Entries of classes that are not built are dropped silently.
    QStringList expected;
    for (const VEPlistValue& e : *entries)
        if (VEMenuItemRegistry::shared().hasClass(e[QStringLiteral("ClassName")].toString()))
            expected.append(e[QStringLiteral("ClassName")].toString());
    EXPECT_TRUE(expected.contains(QStringLiteral("VESeparatorMenuItem")));
    // The second list's single element only marks the case where an empty MenuItems array is
    // stored.
    for (const QList<VEPlistValue>& stored : {QList<VEPlistValue>{}, QList<VEPlistValue>{VEPlistValue()}}) {
        VETestEnvironment::resetPreferences();
        if (!stored.isEmpty())
            storeItems({}); // stored but empty
        VEAppController controller;
        controller.startVelmora();
        EXPECT_EQ(classNames(controller.menuItems()), expected);
    }
}

// A first launch with no stored place docks the window flipped with its right edge at x 1440,
// shows the drag bar and leaves auto-collapse off.
TEST_F(AppControllerTest, FirstLaunchDocksFlippedAtTheTopRight)
{
    mController->prepareToStart();
    mController->startVelmora();
    ASSERT_TRUE(mController->showsAsControlStrip());
    VECustomWindow* window = mController->controlStripWindow();
    const VERect frame = window->frame();
    EXPECT_EQ(frame.maxX(), 1440);
    // The origin is 50 below the top, 900 - 50 = 850.
    EXPECT_EQ(frame.y(), 900 - 50);
    EXPECT_EQ(frame.width(), stripWidth());
    // The window is 22 + 14 high and the menu view sits 7 up inside it, leaving 7 on each side.
    EXPECT_EQ(frame.height(), 22 + 14);
    EXPECT_EQ(mController->menuView()->frame().origin, (VEPoint{0, 7}));
    EXPECT_TRUE(mController->menuView()->displaysFlipped());
    EXPECT_TRUE(mController->menuView()->showsDragBar());
    EXPECT_FALSE(mController->menuView()->autoCollapses());
    EXPECT_TRUE(fakePlatform().windowSystem->isDock(window));
    EXPECT_TRUE(window->isVisible());
    // After a first launch FirstRun holds 3, the value later saves write back as well.
    EXPECT_EQ(store().integerForKey(QStringLiteral("FirstRun")), 3);
    EXPECT_EQ(VEAppController::applicationDelegate(), mController.get());
    ASSERT_NE(mController->frontProcessPollTimer(), nullptr);
    // A 750 ms poll of the front process is set up here, where the fake does not report front
    // changes itself (compare FrontProcessChangesFromEventsNeedNoPoll).
    EXPECT_EQ(mController->frontProcessPollTimer()->interval(), 750);
    // Starting queues a clipping pass rather than running it at once.
    EXPECT_TRUE(mController->isClippingPassPending());
}

// Two screens side by side: 1440 by 900 at the origin with the menu bar, and 1280 by 800 from x
// 1440. A stored origin is moved onto a screen: unflipped, x goes to its screen's left edge;
// flipped, the right edge meets that screen's right edge; y is held between -7 and the screen's
// top limit.
TEST_F(AppControllerTest, WindowFittingAndLimits)
{
    struct Row {
        const char* name;
        VEPoint stored;
        bool flipped;
        VEPoint fitted; // x: -1 means the right edge on 1440, -2 on 2720
    };
    // Worked limits: 771 is 800 - 36 + 7 on the second screen, so the window's 7-unit margin may
    // hang past the top there as -7 lets it hang past the bottom; points on no screen, even at
    // 3e9, land on the first screen at 850.
    const Row rows[] = {
        {"above the top of the menu-bar screen", {100, 2000}, false, {0, 850}},
        {"below the bottom", {300, -100}, false, {0, -7}},
        {"just inside", {0, -7}, false, {0, -7}},
        {"flipped", {5, 300}, true, {-1, 300}},
        {"off every screen", {5000, 5000}, false, {0, 850}},
        {"second screen, near its top", {1500, 790}, false, {1440, 771}},
        {"second screen, flipped", {1500, 100}, true, {-2, 100}},
        {"absurdly far up and left", {-3e9f, 3e9f}, false, {0, 850}},
        {"absurdly far down and right", {3e9f, -3e9f}, false, {0, -7}},
        {"absurd, flipped", {3e9f, 3e9f}, true, {-1, 850}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fakePlatform().screens->setFrames({VERect(0, 0, 1440, 900), VERect(1440, 0, 1280, 800)});
        VETestEnvironment::resetPreferences();
        storeItems({entry(kTest)});
        store().setObjectForKey(VEStringFromPoint(row.stored), QStringLiteral("ControlStripOrigin"));
        store().setBoolForKey(row.flipped, QStringLiteral("IsFlipped"));
        VEAppController controller;
        controller.startVelmora();
        const VERect frame = controller.controlStripWindow()->frame();
        const float w = controller.menuView()->frame().width();
        // Decodes the row's x marker: -1 and -2 become the right edge, 1440 or 2720, minus the
        // strip width.
        const float x = row.fitted.x == -1 ? 1440 - w : row.fitted.x == -2 ? 2720 - w : row.fitted.x;
        EXPECT_EQ(frame, VERect(x, row.fitted.y, w, 36));
        EXPECT_EQ(controller.menuView()->displaysFlipped(), row.flipped);
    }
}

// On first launch and for a stored place above it, the top limit drops by as much as the panel
// grows past 22: 22 gives 850, 30 gives 842, 60 gives 812, and x stays docked at 1440.
TEST_F(AppControllerTest, TheStripKeepsItsClearanceBelowATallerTopPanel)
{
    // The menu-bar height (the top panel), and the highest origin it leaves.
    const std::pair<float, float> rows[] = {{22, 850}, {30, 842}, {60, 812}};
    for (const auto& [menuBar, top] : rows) {
        SCOPED_TRACE(menuBar);
        // The fake input's menu-bar height stands for the top panel.
        fakePlatform().input->mMenuBarHeight = menuBar;
        // First launch: docked at the top right, below the panel.
        VETestEnvironment::resetPreferences();
        storeItems({entry(kTest)});
        {
            VEAppController controller;
            controller.startVelmora();
            const VERect frame = controller.controlStripWindow()->frame();
            EXPECT_EQ(frame.y(), top);
            EXPECT_EQ(frame.maxX(), 1440);
        }
        // A stored place above it is brought down below the panel.
        VETestEnvironment::resetPreferences();
        storeItems({entry(kTest)});
        // 880 is above every top limit in the rows, so the origin is brought down to that row's
        // top.
        store().setObjectForKey(QStringLiteral("{0, 880}"), QStringLiteral("ControlStripOrigin"));
        VEAppController controller;
        controller.startVelmora();
        EXPECT_EQ(controller.controlStripWindow()->frame().origin, (VEPoint{0, top}));
    }
    // Reset so that the panel height set here does not reach later tests.
    fakePlatform().input->mMenuBarHeight = 0;
}

// The window follows the strip's width while keeping its right edge at 1440, and after a collapse
// updateControlStripWindow narrows it to the drag bar's length.
TEST_F(AppControllerTest, FittingFollowsTheStripAndKeepsACollapsedWindowNarrow)
{
    storeItems({entry(kTest)});
    mController->startVelmora();
    VECustomWindow* window = mController->controlStripWindow();
    auto* item = static_cast<VETestItem*>(mController->menuItems().back());
    const float before = window->frame().width();
    // A length of 60 instead of 20 grows the strip by 40, and the window grows with it.
    item->setFixedLength(60); // the strip grows: the window follows, still docked right
    EXPECT_EQ(window->frame().width(), before + 40);
    EXPECT_EQ(window->frame().maxX(), 1440);
    mController->menuView()->setCollapsed(true);
    mController->updateControlStripWindow();
    EXPECT_EQ(window->frame().width(), mController->menuView()->dragBar()->length());
    EXPECT_EQ(window->frame().maxX(), 1440);
}

// The stored place and side survive a trip through status-item mode: leaving the strip does not
// overwrite ControlStripOrigin or IsFlipped, and coming back puts the window where it was.
TEST_F(AppControllerTest, SwitchingModesRestoresPlaceAndSide)
{
    store().setObjectForKey(QStringLiteral("{0, 300}"), QStringLiteral("ControlStripOrigin"));
    store().setBoolForKey(false, QStringLiteral("IsFlipped"));
    store().setBoolForKey(true, QStringLiteral("AutoCollapses"));
    mController->startVelmora();
    // Auto-collapse is turned on here so that the status-item checks below can show the bar
    // turning it off.
    mController->menuView()->setAutoCollapses(true);
    ASSERT_EQ(mController->controlStripWindow()->frame().origin, (VEPoint{0, 300}));

    // In status-item mode the window is gone and the bar holds the menu view, displayed flipped
    // with no drag bar and no auto-collapse.
    mController->setShowsAsControlStrip(false);
    EXPECT_FALSE(mController->showsAsControlStrip());
    EXPECT_EQ(mController->controlStripWindow(), nullptr);
    ASSERT_NE(mController->statusItem(), nullptr);
    EXPECT_EQ(mController->statusItem()->view(), mController->menuView());
    EXPECT_TRUE(mController->menuView()->displaysFlipped());
    EXPECT_FALSE(mController->menuView()->showsDragBar());
    EXPECT_FALSE(mController->menuView()->autoCollapses());
    EXPECT_EQ(store().stringForKey(QStringLiteral("ControlStripOrigin")), QStringLiteral("{0, 300}"));
    EXPECT_FALSE(store().boolForKey(QStringLiteral("IsFlipped")));

    mController->setShowsAsControlStrip(true);
    EXPECT_EQ(mController->statusItem(), nullptr);
    EXPECT_EQ(mController->controlStripWindow()->frame().origin, (VEPoint{0, 300}));
    EXPECT_FALSE(mController->menuView()->displaysFlipped());
    EXPECT_TRUE(mController->menuView()->showsDragBar());
}

// Five 20-wide items give a 100-wide strip in the bar; frontApplicationDidChangeDelayed runs the
// clipping pass at once and leaves none pending.
TEST_F(AppControllerTest, ClippingPassAgainstAFakeBar)
{
    storeItems({entry(kSwitcher), entry(kHide), entry(kSearch), entry(kVolume), entry(kPrefs)});
    store().setBoolForKey(false, QStringLiteral("ControlStrip"));
    mController->startVelmora();
    ASSERT_NE(mController->statusItem(), nullptr);
    const QList<VEMenuItem*> items = mController->menuItems();
    auto clipped = [&] {
        QList<bool> flags;
        for (const VEMenuItem* item : items)
            flags.append(item->isClipped());
        return flags;
    };
    struct Row {
        float freeWidth;
        QList<bool> clipped;
        float width;
    };
    // Items are clipped from the end until the rest fit: at 65, widths 100 and 80 are too wide and
    // three items, 60, fit; at 40 two remain; at 0 every item is clipped and the strip keeps a
    // width of 1; a wider bar brings them all back.
    const Row rows[] = {
        {65, {false, false, false, true, true}, 60}, // the end of the list goes first
        {1000, {false, false, false, false, false}, 100},
        {40, {false, false, true, true, true}, 40},
        {0, {true, true, true, true, true}, 1},
        {100, {false, false, false, false, false}, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.freeWidth);
        mFreeWidth = row.freeWidth;
        mController->frontApplicationDidChangeDelayed();
        EXPECT_EQ(clipped(), row.clipped);
        EXPECT_EQ(stripWidth(), row.width);
        EXPECT_FALSE(mController->isClippingPassPending());
        // A clipped item is also hidden, and an unclipped one shown.
        for (const VEMenuItem* item : items)
            EXPECT_EQ(item->isHidden(), item->isClipped());
    }
    // Flipped in the bar: item 1 at the right end.
    EXPECT_EQ(items[0]->frame().x(), 80);
    // Flipped in the bar, the list runs right to left: item 1 at 100 - 20 = 80 and item 5 at 0.
    EXPECT_EQ(items[4]->frame().x(), 0);
}

// A quit writes every key to the defaults file: the unknown class is dropped from the saved list,
// a disabled item is kept with Enabled false, and each entry gains DropShadow false.
TEST_F(AppControllerTest, SavingEveryKeyAndRestoringIt)
{
    storeItems({entry(kTest), entry(QStringLiteral("VENoSuchMenuItem")), entry(kSwitcher), entry(kHide),
                entry(kSearch), entry(kVolume), entry(kPrefs)});
    mController->startVelmora();
    mController->menuView()->menuItems()[0]->setEnabled(false); // disabled items are saved too
    mController->menuView()->setCollapsed(true);
    // applicationWillTerminate is the step that writes; the file is read back below.
    mController->applicationWillTerminate();

    VEPlistArray expected;
    for (const QString& name : {kTest, kSwitcher, kHide, kSearch, kVolume, kPrefs})
        expected.emplace_back(VEPlistDictionary{{QStringLiteral("ClassName"), name},
                                                {QStringLiteral("Enabled"), name != kTest},
                                                {QStringLiteral("DropShadow"), false}});
    // Read back from the file on disk.
    const auto file = VEPlistValue::readFile(store().pathForDomain(VEUserDefaults::kApplicationDomain));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ((*file)[QStringLiteral("MenuItems")], VEPlistValue(expected));
    EXPECT_EQ((*file)[QStringLiteral("ControlStrip")], VEPlistValue(true));
    EXPECT_EQ((*file)[QStringLiteral("AutoCollapses")], VEPlistValue(false));
    // Collapsed, the window is only the drag bar's length, so the saved origin is 1440 - w at 850,
    // its right edge still at 1440.
    const float w = mController->menuView()->dragBar()->length();
    EXPECT_EQ((*file)[QStringLiteral("ControlStripOrigin")], VEPlistValue(VEStringFromPoint(VEPoint{1440 - w, 850})));
    EXPECT_EQ((*file)[QStringLiteral("IsFlipped")], VEPlistValue(true));
    EXPECT_EQ((*file)[QStringLiteral("IsCollapsed")], VEPlistValue(true));
    EXPECT_EQ((*file)[QStringLiteral("FirstRun")], VEPlistValue(3));

    // The next launch: status-item mode, stored auto-collapse ignored there.
    mController.reset();
    store().setBoolForKey(false, QStringLiteral("ControlStrip"));
    // Values the next launch must ignore or keep: auto-collapse is stored true though the
    // controller will be in status-item mode, and an origin is stored that this launch, having no
    // strip window, leaves alone.
    store().setBoolForKey(true, QStringLiteral("AutoCollapses"));
    store().setObjectForKey(QStringLiteral("{12, 34}"), QStringLiteral("ControlStripOrigin"));
    store().removeObjectForKey(QStringLiteral("IsCollapsed"));
    {
        // This controller starts in status-item mode from ControlStrip false; IsCollapsed was
        // removed, and the view starts expanded regardless.
        VEAppController controller;
        controller.setStatusItemFactory([this] { return std::make_unique<FakeBar>(&mFreeWidth); });
        controller.startVelmora();
        EXPECT_FALSE(controller.showsAsControlStrip());
        EXPECT_FALSE(controller.menuView()->isCollapsed()); // always starts expanded
        EXPECT_FALSE(controller.menuView()->autoCollapses());
        EXPECT_FALSE(controller.menuItems()[0]->isEnabled());
        controller.applicationWillTerminate();
    }
    // The quit in status-item mode saves the mode and the bar's auto-collapse flag, false, but
    // writes neither an origin nor IsCollapsed.
    EXPECT_FALSE(store().boolForKey(QStringLiteral("ControlStrip")));
    EXPECT_FALSE(store().boolForKey(QStringLiteral("AutoCollapses"))); // the strip's flag, off in the bar
    // No origin is written at a quit in status-item mode; the stored one stays.
    EXPECT_EQ(store().stringForKey(QStringLiteral("ControlStripOrigin")), QStringLiteral("{12, 34}"));
    EXPECT_TRUE(store().objectForKey(QStringLiteral("IsCollapsed")).isNone());

    // Control-strip mode with auto-collapse from the store.
    store().setBoolForKey(true, QStringLiteral("ControlStrip"));
    // Back in control-strip mode and unflipped, the stored {12, 34} gives origin {0, 34}, x moved
    // to the screen's left edge.
    store().setBoolForKey(false, QStringLiteral("IsFlipped"));
    store().setBoolForKey(true, QStringLiteral("AutoCollapses"));
    {
        VEAppController controller;
        controller.startVelmora();
        EXPECT_TRUE(controller.menuView()->autoCollapses());
        EXPECT_EQ(controller.controlStripWindow()->frame().origin, (VEPoint{0, 34}));
        controller.applicationWillTerminate();
    }
    EXPECT_TRUE(store().boolForKey(QStringLiteral("AutoCollapses")));
    // With auto-collapse on, the quit leaves IsCollapsed unwritten.
    EXPECT_TRUE(store().objectForKey(QStringLiteral("IsCollapsed")).isNone()); // only without auto-collapse
}

// checkCurrentProcess posts the front-change notification and records the new front only when some
// application other than this program and other than the one on record comes to the front; rows
// run in sequence and posts are counted cumulatively.
TEST_F(AppControllerTest, FrontProcessPoll)
{
    struct Observer : QObject {
        int posts = 0;
    } observer;
    VENotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("VelmoraFrontApplicationDidChange"),
                                                      nullptr, [&observer](const VENotification&) { ++observer.posts; });
    // prepareToStart records whatever process is in front as the starting value.
    fakePlatform().frontProcess->mFrontProcess = VEApplicationHandle{0, 100};
    mController->prepareToStart();
    EXPECT_EQ(mController->currentProcess(), (VEApplicationHandle{0, 100}));
    struct Row {
        VEApplicationHandle front;
        int posts;
        VEApplicationHandle recorded;
    };
    // {0, 2} is taken as this program and {0, 0} as nothing in front; neither changes the record,
    // so returning to {0, 100} afterwards counts as a change from {0, 101}.
    const Row rows[] = {
        {{0, 100}, 0, {0, 100}}, // unchanged
        {{0, 2}, 0, {0, 100}},   // this program itself
        {{0, 101}, 1, {0, 101}}, // another application
        {{0, 101}, 1, {0, 101}},
        {{0, 0}, 1, {0, 101}}, // nothing in front: the last application stays on record
        {{0, 100}, 2, {0, 100}},
    };
    for (const Row& row : rows) {
        fakePlatform().frontProcess->mFrontProcess = row.front;
        mController->checkCurrentProcess();
        EXPECT_EQ(observer.posts, row.posts);
        EXPECT_EQ(mController->currentProcess(), row.recorded);
    }
}

// When the fake reports front changes, the controller observes them instead of polling: no timer
// is made, and each change goes at once through the same rule as checkCurrentProcess.
TEST_F(AppControllerTest, FrontProcessChangesFromEventsNeedNoPoll)
{
    struct Observer : QObject {
        QList<QObject*> posters;
    } observer;
    VENotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("VelmoraFrontApplicationDidChange"),
                                                      nullptr, [&observer](const VENotification& n) {
                                                          observer.posters.append(n.object);
                                                      });
    // Set before prepareToStart, after which the controller is found watching changes with no poll
    // timer.
    fakePlatform().frontProcess->mReportsChanges = true;
    fakePlatform().frontProcess->mFrontProcess = VEApplicationHandle{0, 100};
    mController->prepareToStart();
    EXPECT_TRUE(mController->watchesFrontProcessChanges());
    EXPECT_EQ(mController->frontProcessPollTimer(), nullptr);
    // The same rule as the poll, from the change event at once: posted by the
    // controller when another application comes to the front.
    fakePlatform().frontProcess->setFrontProcess(VEApplicationHandle{0, 101});
    // The controller itself is the notification's object.
    EXPECT_EQ(observer.posters, QList<QObject*>{mController.get()});
    // Repeating the recorded application and then bringing this program to the front post nothing.
    fakePlatform().frontProcess->setFrontProcess(VEApplicationHandle{0, 101});
    fakePlatform().frontProcess->setFrontProcess(kVEThisProgram);
    EXPECT_EQ(observer.posters.size(), 1);
    EXPECT_EQ(mController->currentProcess(), (VEApplicationHandle{0, 101}));
    // Gone with the controller.
    mController.reset();
    // Destroying the controller removes its observer from the fake front process.
    EXPECT_TRUE(fakePlatform().frontProcess->mObservers.empty());
}

// Notifications coalesce: three front changes while a pass is pending give one clipping pass, run
// from the event loop, with no second pass behind it.
TEST_F(AppControllerTest, SeveralChangesGiveOneClippingPass)
{
    store().setBoolForKey(false, QStringLiteral("ControlStrip"));
    mController->prepareToStart();
    mController->startVelmora();
    // Starting queues its own pass; waiting for it first keeps it apart from the three posts
    // below.
    ASSERT_TRUE(VEXSession::waitUntil([&] { return mController->clippingPassCount() == 1; }));
    for (int i = 0; i < 3; ++i)
        VENotificationCenter::defaultCenter().postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"),
                                                                   nullptr);
    EXPECT_TRUE(mController->isClippingPassPending());
    EXPECT_TRUE(VEXSession::waitUntil([&] { return mController->clippingPassCount() == 2; }));
    // The pass left none waiting behind it.
    QCoreApplication::processEvents();
    // Events processed after the pass run nothing more: the count stays at 2.
    EXPECT_FALSE(mController->isClippingPassPending());
    EXPECT_EQ(mController->clippingPassCount(), 2);
}

// No file is opened before the strip has started, nor one with an uppercase or other extension
// after it, and reopen requests are not handled.
TEST_F(AppControllerTest, OpenFileRefusals)
{
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/tmp/Thing.vlplug"))); // before the strip
    mController->startVelmora();
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/tmp/Thing.VLPLUG")));
    EXPECT_FALSE(mController->applicationOpenFile(QStringLiteral("/tmp/Thing.txt")));
    EXPECT_FALSE(mController->applicationShouldHandleReopen(true));
}

// A FileViewer entry naming no existing file is not used, though the stored value is left as it
// was; a file that exists is used.
TEST_F(AppControllerTest, FileViewerIsKeptOnlyWhenItExists)
{
    store().setObjectForKey(QStringLiteral("/no/such/viewer"), QStringLiteral("FileViewer"));
    mController->prepareToStart();
    EXPECT_EQ(mController->fileViewer(), QString());
    EXPECT_EQ(store().stringForKey(QStringLiteral("FileViewer")), QStringLiteral("/no/such/viewer"));
    QTemporaryFile viewer;
    ASSERT_TRUE(viewer.open());
    store().setObjectForKey(viewer.fileName(), QStringLiteral("FileViewer"));
    VEAppController second;
    second.prepareToStart();
    EXPECT_EQ(second.fileViewer(), viewer.fileName());
    // Clearing the viewer stores an empty string under FileViewer.
    second.setFileViewer(std::nullopt);
    EXPECT_EQ(store().stringForKey(QStringLiteral("FileViewer")), QString());
}

// ToggleHide hides and shows the strip window; switching to status-item mode clears the hidden
// state, and ToggleHide then hides and shows the bar's window instead.
TEST_F(AppControllerTest, TheStripHidesInEitherModeAndAModeSwitchShowsIt)
{
    using Action = VESingleInstance::Action;
    mController->startVelmora();
    ASSERT_TRUE(mController->showsAsControlStrip());
    QWidget* window = mController->controlStripWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    mController->performAction(Action::ToggleHide);
    EXPECT_TRUE(mController->isStripHidden());
    EXPECT_FALSE(window->isVisible());
    mController->performAction(Action::ToggleHide);
    EXPECT_FALSE(mController->isStripHidden());
    EXPECT_TRUE(window->isVisible());

    // Hidden, then switched to the bar: the bar shows.
    mController->performAction(Action::ToggleHide);
    mController->setShowsAsControlStrip(false);
    ASSERT_NE(mController->statusItem(), nullptr);
    EXPECT_FALSE(mController->isStripHidden());
    // The fake bar holds the view as a window of its own, shown here as a
    // real bar shows it.
    QWidget* bar = mController->menuView()->window();
    bar->show();
    // The toggle hides the bar's window directly.
    mController->performAction(Action::ToggleHide);
    EXPECT_FALSE(bar->isVisible());
    // The items stay as they were: hiding clips nothing.
    mController->frontApplicationDidChangeDelayed();
    for (const VEMenuItem* item : mController->menuItems())
        EXPECT_FALSE(item->isClipped()) << item->className().toStdString();
    mController->performAction(Action::ToggleHide);
    EXPECT_TRUE(bar->isVisible());
}

// Signals raised are not handled inside the signal handler: quitRequested is emitted later on the
// event loop, once per signal and in the order raised.
TEST(QuitSignalsTest, TerminationSignalsArriveOnTheEventLoop)
{
    VEQuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.install({SIGTERM, SIGINT, SIGHUP}));
    QList<int> received;
    QObject::connect(&quitSignals, &VEQuitSignals::quitRequested, [&received](int number) { received.append(number); });
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    EXPECT_TRUE(received.isEmpty()); // not inside the handler
    EXPECT_TRUE(VEXSession::waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QList<int>{SIGHUP, SIGTERM}));
}

// The first copy in a folder becomes Primary; requestForArguments turns no arguments into a reopen
// request and arguments into paths, dropping empty ones; a folder that does not exist leaves start
// with no role.
TEST(SingleInstanceTest, FirstCopyRunsAndRequestsAreMadeFromArguments)
{
    QTemporaryDir folder;
    VESingleInstance first(folder.path());
    EXPECT_EQ(first.start(VESingleInstance::requestForArguments({})), VESingleInstance::Role::Primary);
    const auto reopen = VESingleInstance::requestForArguments({});
    EXPECT_TRUE(reopen.reopen);
    const auto open = VESingleInstance::requestForArguments({QStringLiteral("/a/b.vlplug"), QString()});
    EXPECT_FALSE(open.reopen);
    EXPECT_EQ(open.paths, QStringList{QStringLiteral("/a/b.vlplug")});
    VESingleInstance unusable(folder.path() + QStringLiteral("/missing"));
    EXPECT_FALSE(unusable.start(reopen).has_value());
}

// The lock and socket paths depend on DISPLAY with the screen number ignored, so ":1.1" shares the
// paths of ":1", while other display numbers, hosts and an empty value each get their own and
// start as Primary alongside the first copy.
TEST(SingleInstanceTest, OneCopyPerUserAndDisplay)
{
    QTemporaryDir folder;
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":1");
    VESingleInstance first(folder.path());
    EXPECT_EQ(first.start(VESingleInstance::requestForArguments({})), VESingleInstance::Role::Primary);
    // Another screen of the same display is the same display.
    qputenv("DISPLAY", ":1.1");
    EXPECT_EQ(VESingleInstance(folder.path()).lockPath(), first.lockPath());
    // Another display runs a copy of its own.
    for (const char* display : {":2", "otherhost:1", ""}) {
        SCOPED_TRACE(display);
        qputenv("DISPLAY", display);
        VESingleInstance other(folder.path());
        EXPECT_NE(other.lockPath(), first.lockPath());
        EXPECT_NE(other.socketPath(), first.socketPath());
        EXPECT_EQ(other.start(VESingleInstance::requestForArguments({}), 200), VESingleInstance::Role::Primary);
    }
    // Restores DISPLAY for later tests.
    qputenv("DISPLAY", saved);
}

// saveState writes the state and leaves the controller running; applicationWillTerminate writes
// once, and a second call writes nothing, so the file keeps Enabled false.
TEST_F(AppControllerTest, SessionSaveKeepsRunningAndQuitSavesAgain)
{
    storeItems({entry(kTest)});
    mController->startVelmora();
    const QString path = store().pathForDomain(VEUserDefaults::kApplicationDomain);
    mController->saveState(); // the session manager's commit-data request
    EXPECT_FALSE(mController->hasTerminated());
    auto file = VEPlistValue::readFile(path);
    ASSERT_TRUE(file.has_value());
    // Six entries: kTest plus the five required items added in front of it.
    EXPECT_EQ((*file)[QStringLiteral("MenuItems")].arrayValue()->size(), 6u);
    mController->menuView()->menuItems()[0]->setEnabled(false);
    mController->applicationWillTerminate();
    mController->menuView()->menuItems()[0]->setEnabled(true);
    mController->applicationWillTerminate(); // once only
    file = VEPlistValue::readFile(path);
    EXPECT_EQ((*(*file)[QStringLiteral("MenuItems")].arrayValue())[0][QStringLiteral("Enabled")], VEPlistValue(false));
}

// A burst of changes is one save, due half a second after its first change
// and never put off by later ones; no change, no save.
TEST(StateSaverTest, ChangesJoinOneSaveThatLaterChangesDoNotPutOff)
{
    // The fake time source makes due times depend only on advanceMilliseconds.
    VEFakeTimeSource& time = *installFakePlatform().time;
    int saves = 0;
    VEStateSaver saver([&saves] { ++saves; });
    // Nothing has changed yet, so nothing is due and no save runs.
    EXPECT_FALSE(saver.saveIfDue());
    const qint64 start = time.monotonicMilliseconds();
    saver.noteChange();
    // The due time is set by the first change of a burst.
    EXPECT_EQ(saver.dueAt(), start + VEStateSaver::kDelayMs);
    EXPECT_TRUE(saver.timer()->isActive());
    for (int i = 0; i < 4; ++i) {
        time.advanceMilliseconds(100);
        saver.noteChange();
        EXPECT_FALSE(saver.saveIfDue());
    }
    // Four later changes, 100 apart, left the due time where the first change put it.
    EXPECT_EQ(saver.dueAt(), start + VEStateSaver::kDelayMs);
    time.advanceMilliseconds(99);
    EXPECT_FALSE(saver.saveIfDue());
    EXPECT_EQ(saves, 0);
    // 4 × 100 + 99 + 1 = 500 after the first change: the save runs exactly at dueAt, so kDelayMs
    // is 500 here.
    time.advanceMilliseconds(1);
    EXPECT_TRUE(saver.saveIfDue());
    EXPECT_EQ(saves, 1);
    // After a save nothing is pending until the next change.
    EXPECT_FALSE(saver.isPending());
    time.advanceMilliseconds(5000);
    EXPECT_FALSE(saver.saveIfDue());
    EXPECT_EQ(saves, 1);
    // A new change after the save: a new save half a second after it.
    saver.noteChange();
    EXPECT_EQ(saver.dueAt(), time.monotonicMilliseconds() + VEStateSaver::kDelayMs);
    // cancel drops the pending save, so nothing runs at its due time.
    saver.cancel();
    time.advanceMilliseconds(VEStateSaver::kDelayMs);
    EXPECT_FALSE(saver.saveIfDue());
    EXPECT_EQ(saves, 1);
}

// Every part of the strip's state reaches the disk half a second after it
// changed, without a quit; a click that changed nothing writes nothing.
TEST_F(AppControllerTest, ChangesReachTheDiskWithinHalfASecondWithoutAQuit)
{
    // Each change below marks the controller's state saver, whose save is run by hand through the
    // fake clock, so the file can be checked before and after the delay.
    VEFakeTimeSource& time = *fakePlatform().time;
    storeItems({entry(kTest), entry(kSwitcher), entry(kHide), entry(kSearch), entry(kVolume), entry(kPrefs)});
    mController->prepareToStart();
    mController->startVelmora();
    const QString path = store().pathForDomain(VEUserDefaults::kApplicationDomain);
    auto onDisk = [&path](const QString& key) {
        const auto file = VEPlistValue::readFile(path);
        return file ? (*file)[key] : VEPlistValue();
    };
    // Sends only a left-button release at (1, 1) to the widget.
    auto click = [](QWidget* widget) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    };
    VEStateSaver& saver = *mController->stateSaver();
    // Advances the fake clock by one delay and runs the save if due, returning whether it ran.
    auto letHalfASecondPass = [&] {
        time.advanceMilliseconds(VEStateSaver::kDelayMs);
        return saver.saveIfDue();
    };
    // The restored list is stored once the strip is up.
    EXPECT_TRUE(letHalfASecondPass());
    // After a restore, the item list is written at the first due save: 6 entries.
    EXPECT_EQ(onDisk(QStringLiteral("MenuItems")).arrayValue()->size(), 6u);

    VEMenuView* view = mController->menuView();
    // For each change the key's value on disk is compared before and after; a none expected value
    // means only that it must differ from before.
    const struct {
        const char* change;
        std::function<void()> make;
        QString key;
        VEPlistValue value;
    } cases[] = {
        {"an item's setting, then a click", [&] { view->menuItems()[0]->setEnabled(false); click(view->menuItems()[1]); },
         QStringLiteral("MenuItems"), VEPlistValue()},
        {"collapsing", [&] { view->setCollapsed(true); }, QStringLiteral("IsCollapsed"), VEPlistValue(true)},
        {"expanding", [&] { view->setCollapsed(false); }, QStringLiteral("IsCollapsed"), VEPlistValue(false)},
        {"a drag of the strip",
         [&] {
             mController->controlStripWindow()->setFrameOrigin(VEPoint{1440 - 200, 400});
             // The drag is reported by the drag bar's end-of-drag notification, after which the
             // new origin is saved.
             VENotificationCenter::defaultCenter().postNotificationName(kVEDragBarDidEndDragNotification, view->dragBar());
         },
         QStringLiteral("ControlStripOrigin"), VEPlistValue()},
        {"auto-collapse", [&] { view->setAutoCollapses(true); }, QStringLiteral("AutoCollapses"), VEPlistValue(true)},
        {"removing an item", [&] { mController->removeMenuItem(view->menuItems()[0]); }, QStringLiteral("MenuItems"),
         VEPlistValue()},
        {"the display mode", [&] { mController->setShowsAsControlStrip(false); }, QStringLiteral("ControlStrip"),
         VEPlistValue(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const VEPlistValue before = onDisk(c.key);
        c.make();
        // A save is pending at once, but the file keeps the old value until the delay passes.
        EXPECT_TRUE(saver.isPending());
        EXPECT_EQ(onDisk(c.key), before); // not before its time
        EXPECT_TRUE(letHalfASecondPass());
        // After the save the file matches the in-memory store for that key.
        EXPECT_EQ(onDisk(c.key), store().objectForKey(c.key));
        if (!c.value.isNone())
            EXPECT_EQ(onDisk(c.key), c.value);
        else
            EXPECT_NE(onDisk(c.key), before);
    }
    // Five items remain after one was removed.
    EXPECT_EQ((*onDisk(QStringLiteral("MenuItems")).arrayValue()).size(), 5u);

    // A click that changed nothing: nothing is written.
    ASSERT_TRUE(QFile::remove(path));
    // The file was deleted just before, so any write would bring it back.
    click(view);
    // The save still runs, but with nothing changed it writes no file.
    EXPECT_TRUE(letHalfASecondPass());
    EXPECT_FALSE(QFile::exists(path));
}

// A save that fails is shown to the user once, naming the file and the reason.
TEST_F(AppControllerTest, AFailedSaveIsShownOnce)
{
    // The defaults folder path is made a regular file, so every save fails with ENOTDIR; three
    // saves fail but only one alert reaches the responder.
    VEFakeTimeSource& time = *fakePlatform().time;
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("Velmora"));
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Points the standard defaults at that file as if it were a folder.
    VEUserDefaults::resetStandardUserDefaults(notAFolder);
    QList<VEAlert> shown;
    // Records each alert and answers with the default button instead of showing it.
    VEAlert::setResponder([&shown](const VEAlert& alert) {
        shown.append(alert);
        return VEAlert::kDefault;
    });
    mController->prepareToStart();
    mController->startVelmora();
    // Captures stderr during the failing saves; the captured text is dropped.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        // Alternating the collapsed state gives each loop a real change, so each round makes a
        // save that fails.
        mController->menuView()->setCollapsed(i % 2 == 0);
        time.advanceMilliseconds(VEStateSaver::kDelayMs);
        EXPECT_TRUE(mController->stateSaver()->saveIfDue());
    }
    testing::internal::GetCapturedStderr();
    VEAlert::setResponder({});
    ASSERT_EQ(shown.size(), 1);
    // The message names the defaults file inside that path and the system's text for ENOTDIR.
    EXPECT_TRUE(shown.front().message.contains(notAFolder + QStringLiteral("/com.Corvane.Velmora.plist")))
        << shown.front().message.toStdString();
    EXPECT_TRUE(shown.front().message.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))))
        << shown.front().message.toStdString();
    // Restores the test preferences after pointing them at the file.
    VETestEnvironment::resetPreferences();
}
