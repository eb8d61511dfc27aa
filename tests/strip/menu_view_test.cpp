// The strip view: the layout table, the list operations, collapsing with its
// notification, and the automatic collapse rule.
#include "platform/fake/VEFakePlatform.h"
#include "services/VENotificationCenter.h"
#include "strip/VEControlStripView.h"
#include "strip/VECustomWindow.h"
#include "strip/VEDragBarMenuItem.h"
#include "strip/VEMenuView.h"
#include "strip/VEStripNotifications.h"
#include "tests/strip/strip_test_support.h"
#include "tests/support/VETestEnvironment.h"
#include "tests/support/VEXSession.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct ItemSpec {
    float length;
    bool enabled = true;
    bool clipped = false;
};

// A strip view in a control strip window, as the controller builds it.
struct StripInWindow {
    VECustomWindow* window;
    VEControlStripView* background;
    VEMenuView* view;

    // Builds the strip the tests share: a 10 x 36 window whose content view holds the menu view,
    // one fixed-length item per entry of lengths, the drag bar shown, and the view docked at y
    // 850. With the default flipped = true and lengths {30, 40}, the docked window is 87 wide at x
    // 1353.
    explicit StripInWindow(const std::vector<float>& lengths, bool flipped = true)
    {
        window = new VECustomWindow(VERect(0, 0, 10, 36));
        background = new VEControlStripView(VERect(0, 0, 10, 36));
        window->setContentView(background);
        view = new VEMenuView();
        // Auto-collapse is off while the strip is put together, so no pointer check collapses it
        // mid-setup; the tests that need the rule turn it on themselves.
        view->setAutoCollapses(false);
        QList<VEMenuItem*> items;
        for (float length : lengths)
            items.append(new VETestItem(length));
        view->setMenuItems(items);
        view->setShowsDragBar(true);
        view->setParent(background);
        view->setDisplaysFlipped(flipped);
        view->update();
        fit(850);
    }
    // Only the window is deleted here; background and view are not deleted separately.
    ~StripInWindow() { delete window; }

    // Docks the window as the controller does, with its bottom edge at y.
    void fit(float y)
    {
        // 7 centres the 22-high view in the 36-high window: (36 - 22) / 2 = 7.
        view->setFrameOrigin(VEPoint{0, 7});
        // When collapsed, the view's frame keeps the margin at the anchored end (d + 7 when
        // flipped), but the window is sized to the drag bar alone.
        const float w = view->isCollapsed() ? view->dragBar()->length() : view->frame().width();
        // Flipped strips hug the right edge of the 1440-wide screen; for the 87-wide expanded
        // strip x is 1440 - 87 = 1353.
        const float x = view->displaysFlipped() ? 1440 - w : 0;
        window->setFrameDisplay(VERect(x, y, w, 36), false);
    }
};

// Counts will-collapse notifications from the default centre. The collapse test expects the count
// to rise on expanding as well as on collapsing.
struct CollapseLog : QObject {
    int count = 0;
    CollapseLog()
    {
        VENotificationCenter::defaultCenter().addObserver(this, kVEMenuViewWillCollapseNotification, nullptr,
                                                          [this](const VENotification&) { ++count; });
    }
};

// Runs the event loop until the condition holds (with a generous limit).
bool waitFor(const std::function<bool()>& condition)
{
    return VEXSession::waitUntil(condition, 10);
}

// Runs the event loop until the strip's pointer-check spacing has run out.
bool spacingRanOut(const StripInWindow& strip)
{
    // Dereferences the pointer-check timer without a check, so it may only be called once that
    // timer exists.
    return waitFor([&] { return !strip.view->pointerCheckTimer()->isActive(); });
}

class MenuViewTest : public ::testing::Test {
protected:
    // Each case gets the fake platform and default preferences anew, so the input state and
    // settings of one case do not reach the next.
    void SetUp() override
    {
        installFakePlatform();
        VETestEnvironment::resetPreferences();
    }
};

} // namespace

TEST_F(MenuViewTest, LayoutTable)
{
    // The expected positions below are written in terms of the drag bar's own length, read from a
    // fresh view; it must be positive for the rows to tell drag bar and items apart.
    const float d = VEMenuView().dragBar()->length();
    ASSERT_GT(d, 0);
    struct Row {
        const char* name;
        bool dragBar, flipped, collapsed;
        std::vector<ItemSpec> items;
        std::vector<float> itemX; // -1: not shown
        float dragBarX;           // -1: not shown
        float width;
    };
    // Unflipped, items start after a 7-point margin and the drag bar follows them: 7 + 30 = 37.
    // Flipped, the order reverses: the drag bar sits at 0 and items follow it, three items landing
    // at d, d + 50 and d + 90, for a width of d + 120 + 7. Without a drag bar there is no margin.
    // Disabled items are always hidden. Clipped items are hidden only when there is no drag bar.
    // An empty or fully hidden strip is still 1 wide.
    const std::vector<Row> rows = {
        {"drag bar, unflipped", true, false, false, {{30}, {40, false}}, {7, -1}, 37, 7 + 30 + d},
        {"drag bar, flipped", true, true, false, {{30}, {40, false}}, {d, -1}, 0, 7 + 30 + d},
        {"drag bar, flipped, three", true, true, false, {{30}, {40}, {50}}, {d + 90, d + 50, d}, 0, d + 127},
        {"drag bar, clipped shown", true, false, false, {{30, true, true}, {40}}, {7, 37}, 77, 77 + d},
        {"collapsed", true, false, true, {{30}, {40}}, {-1, -1}, 0, d},
        // The margin at the anchored end still counts while collapsed; the
        // window shows only the drag bar.
        {"collapsed flipped", true, true, true, {{30}, {40}}, {-1, -1}, 0, d + 7},
        {"status item, flipped", false, true, false, {{30}, {40, true, true}, {50}}, {50, -1, 0}, -1, 80},
        {"status item, unflipped", false, false, false, {{30}, {40, true, true}, {50}}, {0, -1, 30}, -1, 80},
        {"status item, nothing shown", false, true, false, {{30, false}}, {-1}, -1, 1},
        {"empty", false, false, false, {}, {}, -1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VEMenuView view;
        QList<VEMenuItem*> items;
        for (const ItemSpec& spec : row.items) {
            auto* item = new VETestItem(spec.length);
            item->setEnabled(spec.enabled);
            item->setClipped(spec.clipped);
            items.append(item);
        }
        view.setMenuItems(items);
        view.setShowsDragBar(row.dragBar);
        view.setDisplaysFlipped(row.flipped);
        view.setCollapsed(row.collapsed); // no window: only the state changes
        view.updateAndResize(true);
        for (size_t k = 0; k < row.itemX.size(); ++k) {
            // menuItems() is a QList, so the size_t index is converted to its qsizetype.
            VEMenuItem* item = view.menuItems()[static_cast<qsizetype>(k)];
            if (row.itemX[k] < 0) {
                EXPECT_TRUE(item->isHidden()) << k;
            } else {
                EXPECT_FALSE(item->isHidden()) << k;
                EXPECT_EQ(item->frame().x(), row.itemX[k]) << k;
                EXPECT_EQ(item->frame().y(), 0) << k;
            }
        }
        if (row.dragBarX < 0) {
            EXPECT_TRUE(view.dragBar()->isHidden());
        } else {
            EXPECT_FALSE(view.dragBar()->isHidden());
            EXPECT_EQ(view.dragBar()->frame().x(), row.dragBarX);
        }
        // Every row expects the same height of 22; only the width depends on the row.
        EXPECT_EQ(view.frame().size, (VESize{row.width, 22}));
    }
}

TEST_F(MenuViewTest, ListOperations)
{
    VEMenuView view;
    auto* a = new VETestItem(10);
    auto* b = new VETestItem(20);
    view.addMenuItem(a);
    EXPECT_TRUE(view.insertMenuItemAtIndex(b, 1)); // index = count appends
    EXPECT_EQ(view.menuItems(), (QList<VEMenuItem*>{a, b}));
    // No drag bar has been asked for, so the width is the plain sum 10 + 20 with no margin.
    EXPECT_EQ(view.frame().width(), 30);
    // c is never taken into the list, so the unique_ptr keeps it and frees it at the end of the
    // test.
    auto c = std::make_unique<VETestItem>(5);
    EXPECT_FALSE(view.insertMenuItemAtIndex(c.get(), 3)); // beyond the end: ignored
    EXPECT_EQ(view.menuItems().size(), 2);
    // Removal hands the item back to the caller as a unique_ptr, which frees it when the test
    // ends.
    std::unique_ptr<VEMenuItem> removed = view.removeMenuItem(a);
    EXPECT_EQ(removed.get(), a);
    EXPECT_EQ(view.frame().width(), 20);
    EXPECT_EQ(view.removeMenuItem(c.get()), nullptr); // not in the list
    // An item that changes its length re-lays out the strip it is in.
    b->setFixedLength(25);
    EXPECT_EQ(view.frame().width(), 25);
    view.removeAllItems();
    EXPECT_TRUE(view.menuItems().isEmpty());
    // Same 1-point minimum width as the "empty" row of the layout table.
    EXPECT_EQ(view.frame().width(), 1);
}

TEST_F(MenuViewTest, CollapseAndExpandResizeTheWindowAndNotifyOnce)
{
    StripInWindow strip({30, 40});
    const float d = strip.view->dragBar()->length();
    CollapseLog log;
    strip.view->setCollapsedAnimate(false, true); // already expanded
    EXPECT_EQ(log.count, 0);

    strip.view->setCollapsedAnimate(true, true);
    EXPECT_EQ(log.count, 1);
    EXPECT_TRUE(strip.view->isCollapsed());
    VERect frame = strip.window->frame();
    // Collapsed, the window shrinks to the drag bar's length, while its right edge and its y stay
    // where they were.
    EXPECT_EQ(frame.width(), d);
    EXPECT_EQ(frame.maxX(), 1440); // flipped: the right edge stays on the screen's
    EXPECT_EQ(frame.y(), 850);
    EXPECT_FALSE(strip.view->dragBar()->isHidden());
    EXPECT_EQ(strip.view->dragBar()->frame().x(), 0);
    EXPECT_TRUE(strip.view->menuItems()[0]->isHidden());

    strip.view->setCollapsed(false);
    // Expanding also posts the will-collapse notification, bringing the count to 2.
    EXPECT_EQ(log.count, 2);
    frame = strip.window->frame();
    // 7 margin + 30 + 40 items + drag bar, the same width as the view's own frame.
    EXPECT_EQ(frame.width(), 7 + 70 + d);
    EXPECT_EQ(frame.maxX(), 1440);
    EXPECT_EQ(strip.view->frame().width(), 7 + 70 + d);
}

TEST_F(MenuViewTest, WithoutDragBarCollapsingIsIgnored)
{
    // This view never gets setShowsDragBar(true), and setCollapsed(true) leaves it expanded with
    // no notification.
    VEMenuView view;
    view.addMenuItem(new VETestItem(30));
    CollapseLog log;
    view.setCollapsed(true);
    EXPECT_FALSE(view.isCollapsed());
    EXPECT_EQ(log.count, 0);
}

TEST_F(MenuViewTest, AutoCollapseTimerFollowsTheSetting)
{
    VEMenuView view;
    // A new view starts a 200 ms mouse-check timer at once. Turning auto-collapse off deletes the
    // timer rather than stopping it, so the accessor returns null.
    EXPECT_TRUE(view.autoCollapses()); // on from the start
    ASSERT_NE(view.mouseCheckTimer(), nullptr);
    EXPECT_EQ(view.mouseCheckTimer()->interval(), 200);
    EXPECT_TRUE(view.mouseCheckTimer()->isActive());
    view.setAutoCollapses(false);
    EXPECT_EQ(view.mouseCheckTimer(), nullptr);
}

TEST_F(MenuViewTest, AutoCollapseDecisions)
{
    struct Row {
        const char* name;
        bool collapsed;
        float windowY;
        VEPoint mouse;
        bool button;
        bool tracking;
        bool wantCollapsed;
    };
    // Screen 1440 x 900, menu bar 22 high (band from y = 878). The strip is
    // flipped at the right edge: expanded x 1440 - 87 .. 1440, collapsed
    // x 1430 .. 1440; its window is 36 high.
    const Row rows[] = {
        {"expanded, mouse on the strip", false, 850, {1400, 860}, false, false, false},
        {"expanded, mouse within 20 points", false, 850, {1340, 835}, false, false, false},
        {"expanded, mouse 21 points below", false, 850, {1400, 828}, false, false, true},
        {"expanded, mouse far away", false, 850, {500, 400}, false, false, true},
        {"expanded, mouse anywhere in the menu bar", false, 850, {10, 890}, false, false, false},
        {"expanded, far away, button held", false, 850, {500, 400}, true, false, false},
        {"expanded, far away, menu open", false, 850, {500, 400}, false, true, false},
        {"collapsed, mouse on the handle", true, 850, {1435, 860}, false, false, false},
        {"collapsed, 2 points left of the handle", true, 850, {1428.5f, 860}, false, false, false},
        {"collapsed, 3 points left of the handle", true, 850, {1427, 860}, false, false, true},
        {"collapsed, in the bottom 4 points", true, 850, {1435, 852}, false, false, true},
        {"collapsed, menu bar within 500 points", true, 850, {1000, 885}, false, false, false},
        {"collapsed, menu bar 528 points away", true, 850, {900, 885}, false, false, true},
        {"collapsed, menu bar, strip far below", true, 700, {1400, 890}, false, false, true},
        {"collapsed, on the handle, button held", true, 850, {1435, 860}, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh strip for every row, so the collapsed state and window geometry of one row
        // cannot leak into the next.
        StripInWindow strip({30, 40});
        // Re-docks at the row's y; only the "strip far below" row uses 700 instead of 850.
        strip.fit(row.windowY);
        if (row.collapsed)
            strip.view->setCollapsed(true);
        // Confirms the geometry the row table assumes: drag bar 10, expanded 7 + 30 + 40 + 10 =
        // 87.
        ASSERT_EQ(strip.window->frame().width(), row.collapsed ? 10 : 87);
        // The begin-tracking notification goes out before auto-collapse is on, and the matching
        // end at the bottom of the loop keeps the prevention from carrying over to the next row
        // through the shared default centre.
        if (row.tracking)
            VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemWillBeginTrackingNotification,
                                                                       nullptr);
        strip.view->setAutoCollapses(true);
        fakePlatform().input->mMouseLocation = row.mouse;
        fakePlatform().input->mButton = row.button;
        // The rule is exercised by one direct check instead of waiting for the 200 ms timer, so
        // the row's decision is taken exactly once.
        strip.view->checkMouseMoved();
        EXPECT_EQ(strip.view->isCollapsed(), row.wantCollapsed);
        if (row.tracking)
            VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification,
                                                                       nullptr);
    }
}

TEST_F(MenuViewTest, TrackingKeepsTheStripOpenUntilTheMenuCloses)
{
    StripInWindow strip({30, 40});
    strip.view->setCollapsed(true);
    // A menu opening expands a collapsed strip.
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemWillBeginTrackingNotification, nullptr);
    EXPECT_FALSE(strip.view->isCollapsed());
    EXPECT_TRUE(strip.view->isCollapsingPrevented());
    strip.view->setAutoCollapses(true);
    fakePlatform().input->mMouseLocation = VEPoint{100, 100};
    strip.view->checkMouseMoved();
    EXPECT_FALSE(strip.view->isCollapsed());
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, nullptr);
    // With tracking over, the same far-away pointer now collapses the strip.
    strip.view->checkMouseMoved();
    EXPECT_TRUE(strip.view->isCollapsed());
}

TEST_F(MenuViewTest, WithPointerEventsNothingRunsWhileThePointerIsStill)
{
    // Pointer watching has to be enabled on the fake input before the strip exists and before
    // auto-collapse is turned on.
    fakePlatform().input->mWatchesPointer = true;
    fakePlatform().input->mMouseLocation = VEPoint{500, 400};
    StripInWindow strip({30, 40});
    strip.view->setAutoCollapses(true);
    EXPECT_TRUE(strip.view->watchesPointerEvents());
    // With pointer events available, the view watches the pointer instead of polling, so there is
    // no mouse-check timer.
    EXPECT_EQ(strip.view->mouseCheckTimer(), nullptr);
    // Turned on, it looks once where the pointer is: far away, it collapses.
    EXPECT_TRUE(strip.view->isCollapsed());
    ASSERT_NE(strip.view->pointerCheckTimer(), nullptr);
    EXPECT_EQ(strip.view->pointerCheckTimer()->interval(), 200);
    // After each check, a single-shot 200 ms timer spaces out the next one.
    EXPECT_TRUE(strip.view->pointerCheckTimer()->isSingleShot());
    // The spacing timer runs out; with the pointer still, nothing runs again.
    EXPECT_TRUE(spacingRanOut(strip));

    // A move onto the handle opens it at once.
    fakePlatform().input->movePointer(VEPoint{1435, 860});
    // Lets the queued pointer event reach the view before the state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(strip.view->isCollapsed());
    // Moves within 0.2 seconds of a check wait for the next one, which sees
    // where the pointer came to rest.
    fakePlatform().input->movePointer(VEPoint{1300, 700});
    // Both moves fall inside the spacing, so neither acts at once; the check after the timer sees
    // the pointer at 500, 400 and collapses.
    fakePlatform().input->movePointer(VEPoint{500, 400});
    EXPECT_FALSE(strip.view->isCollapsed());
    EXPECT_TRUE(waitFor([&] { return strip.view->isCollapsed(); }));
    // A button released far away, the pointer still: the event is enough.
    fakePlatform().input->movePointer(VEPoint{1435, 860});
    EXPECT_TRUE(waitFor([&] { return !strip.view->isCollapsed(); }));
    EXPECT_TRUE(spacingRanOut(strip));
    fakePlatform().input->mMouseLocation = VEPoint{500, 400};
    // The position is set first so that the button press arrives with the pointer already far
    // away; while the button is held the strip stays open, like the "button held" row of the
    // decision table.
    fakePlatform().input->movePointer(VEPoint{500, 400}, true);
    EXPECT_TRUE(spacingRanOut(strip));
    EXPECT_FALSE(strip.view->isCollapsed()); // held down: stays open
    // Releasing the button triggers a check even though the pointer has not moved.
    fakePlatform().input->movePointer(VEPoint{500, 400}, false);
    EXPECT_TRUE(waitFor([&] { return strip.view->isCollapsed(); }));

    // Off: no watcher left.
    strip.view->setAutoCollapses(false);
    EXPECT_FALSE(strip.view->watchesPointerEvents());
    // Turning auto-collapse off must remove the view's watcher from the fake input.
    EXPECT_TRUE(fakePlatform().input->mWatchers.empty());
}
