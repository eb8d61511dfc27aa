// The drag bar's loop on synthetic mouse events, the separator, the window's
// animation time, the screen queries and the backing's edge offset.
#include "platform/VECoordinates.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeWindowSystem.h"
#include "services/VEBundle.h"
#include "services/VENotificationCenter.h"
#include "strip/VEControlStripView.h"
#include "strip/VECustomWindow.h"
#include "strip/VEDragBarMenuItem.h"
#include "strip/VEMenuView.h"
#include "strip/VEScreenAdditions.h"
#include "strip/VESeparatorMenuItem.h"
#include "strip/VEStripNotifications.h"
#include "tests/strip/strip_test_support.h"
#include "tests/support/VETestEnvironment.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Records, in order and from any sender, the names of the drag-begin, drag-end and will-collapse
// notifications posted while it lives.
struct DragLog : QObject {
    QStringList names;
    DragLog()
    {
        for (const QString& name : {kVEDragBarDidBeginDragNotification, kVEDragBarDidEndDragNotification,
                                    kVEMenuViewWillCollapseNotification})
            VENotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const VENotification& n) {
                names.append(n.name);
            });
    }
    int count(const QString& name) const { return static_cast<int>(names.count(name)); }
};

class DragBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installFakePlatform();
        VETestEnvironment::resetPreferences();
        // A 10 by 36 window whose content is the control-strip background; the menu view goes
        // inside it at (0, 7).
        mWindow = new VECustomWindow(VERect(0, 0, 10, 36));
        auto* background = new VEControlStripView(VERect(0, 0, 10, 36));
        mWindow->setContentView(background);
        mView = new VEMenuView();
        mView->setAutoCollapses(false);
        mView->setMenuItems({new VETestItem(30), new VETestItem(40)});
        mView->setShowsDragBar(true);
        // The menu view is parented to the background, which is the window's content, so only the
        // window is deleted in TearDown.
        mView->setParent(background);
        mView->setFrameOrigin(VEPoint{0, 7});
        mView->setDisplaysFlipped(false);
        mView->update();
        // The origin is set again after update(), because barCenter and the expected frames below
        // assume the view sits at (0, 7).
        mView->setFrameOrigin(VEPoint{0, 7});
        // Docked at the left edge of the menu-bar screen, 300 points up.
        mWindow->setFrameDisplay(VERect(0, 300, mView->frame().width(), 36), false);
    }
    void TearDown() override { delete mWindow; }

    // Turns a point in strip coordinates into Qt global coordinates, maps it into the bar, and
    // delivers the event synchronously. The state of the press, drag or release can therefore be
    // checked right after each call.
    void send(QEvent::Type type, VEPoint global, Qt::MouseButtons buttons)
    {
        VEDragBarMenuItem* bar = mView->dragBar();
        const QPointF qtGlobal = VECoordinates::toQt(global);
        const QPointF local = bar->mapFromGlobal(qtGlobal);
        QMouseEvent event(type, local, local, qtGlobal, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }
    void press(VEPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton); }
    void drag(VEPoint p) { send(QEvent::MouseMove, p, Qt::LeftButton); }
    // On release the button is still LeftButton, but the held-buttons state is empty because the
    // left button has just gone up.
    void release(VEPoint p) { send(QEvent::MouseButtonRelease, p, Qt::NoButton); }

    // The press point: the middle of the drag bar.
    VEPoint barCenter() const
    {
        const VERect w = mWindow->frame();
        const VERect bar = mView->dragBar()->frame();
        // Half of the bar's width across, and 7 for the view's origin plus 11 for half of the
        // 22-point item height upwards. With the window at y 300 this gives y 318.
        return {w.x() + bar.x() + bar.width() / 2, w.y() + 7 + 11};
    }

    VECustomWindow* mWindow = nullptr;
    VEMenuView* mView = nullptr;
};

} // namespace

TEST_F(DragBarTest, ClickTogglesCollapsedWithoutDragNotifications)
{
    DragLog log;
    VEPoint p = barCenter();
    press(p);
    EXPECT_TRUE(mView->dragBar()->isHilighted());
    release(p);
    EXPECT_FALSE(mView->dragBar()->isHilighted());
    // A press and release without movement is a click: it collapses the strip and shrinks the
    // window to the drag bar's length.
    EXPECT_TRUE(mView->isCollapsed());
    EXPECT_EQ(log.count(kVEDragBarDidBeginDragNotification), 0);
    EXPECT_EQ(mWindow->frame().width(), mView->dragBar()->length());
    // The point is worked out again because collapsing has changed the window's frame.
    p = barCenter();
    press(p);
    release(p);
    EXPECT_FALSE(mView->isCollapsed());
    // A click posts the same will-collapse notification whether it collapses or expands the strip,
    // and never a drag notification.
    EXPECT_EQ(log.names, (QStringList{kVEMenuViewWillCollapseNotification, kVEMenuViewWillCollapseNotification}));
}

TEST_F(DragBarTest, VerticalDragMovesTheWindowAndPostsOnce)
{
    DragLog log;
    const VEPoint p = barCenter();
    press(p);
    // The first vertical move turns the press into a drag, which sets the override cursor until
    // release.
    drag(VEPoint{p.x, p.y + 10});
    EXPECT_TRUE(QGuiApplication::overrideCursor() != nullptr); // the drag cursor
    drag(VEPoint{p.x, p.y + 30});
    release(VEPoint{p.x, p.y + 30});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(log.names, (QStringList{kVEDragBarDidBeginDragNotification, kVEDragBarDidEndDragNotification}));
    // Dragging 30 points up moves the window from y 300 to 330; x stays 0 at the left edge.
    EXPECT_EQ(mWindow->frame().origin, (VEPoint{0, 330}));
    EXPECT_FALSE(mView->isCollapsed());
    EXPECT_FALSE(mView->displaysFlipped());
}

TEST_F(DragBarTest, CrossingTheMiddleChangesSides)
{
    DragLog log;
    const VEPoint p = barCenter();
    const float expanded = mWindow->frame().width();
    press(p);
    // x 1000 is past the middle (720) of the 1440-wide screen. The strip moves to the right edge,
    // its width unchanged, and y becomes 300 + 5 = 305.
    drag(VEPoint{1000, p.y + 5});
    release(VEPoint{1000, p.y + 5});
    EXPECT_TRUE(mView->displaysFlipped());
    EXPECT_FALSE(mView->isCollapsed());
    const VERect frame = mWindow->frame();
    EXPECT_EQ(frame.maxX(), 1440);
    EXPECT_EQ(frame.width(), expanded);
    EXPECT_EQ(frame.y(), 305);
    EXPECT_EQ(mView->dragBar()->frame().x(), 0); // flipped: the handle at the left
    // The change of side posts will-collapse twice, yet the strip ends expanded.
    EXPECT_EQ(log.count(kVEMenuViewWillCollapseNotification), 2);
    EXPECT_EQ(log.count(kVEDragBarDidBeginDragNotification), 1);
}

TEST_F(DragBarTest, SidewaysOnlyIsAClickThatStillChangesSides)
{
    DragLog log;
    const VEPoint p = barCenter();
    press(p);
    // With no vertical movement no drag begins, so the release counts as a click and toggles the
    // strip; the side still follows the pointer.
    drag(VEPoint{1000, p.y});
    release(VEPoint{1000, p.y});
    EXPECT_EQ(log.count(kVEDragBarDidBeginDragNotification), 0);
    EXPECT_TRUE(mView->displaysFlipped());
    // The release toggled the (expanded) strip: collapsed at the right edge.
    EXPECT_TRUE(mView->isCollapsed());
    EXPECT_EQ(mWindow->frame().maxX(), 1440);
}

TEST_F(DragBarTest, VerticalLimitsOnEachScreen)
{
    // The second screen lies to the right, from y 100 up to 900, so its top is level with the
    // first screen's top.
    fakePlatform().screens->setFrames({VERect(0, 0, 1440, 900), VERect(1440, 100, 1280, 800)});
    struct Row {
        const char* name;
        VEPoint to;
        VEPoint origin;
        bool flipped;
    };
    const float w = mWindow->frame().width();
    // Each row drags from y 318. Upwards the window stops at 850. Downwards it stops at -7, where
    // the view at y 7 meets the screen bottom. On the second screen 300 + 581 = 881 is held at
    // 871, where 871 + 7 + 22 = 900, its top. x 2700 is past that screen's middle at 2080, so the
    // strip docks at its right edge 2720, and y becomes 300 + 182 = 482.
    const Row rows[] = {
        {"above the menu-bar screen's top", {100, 2000}, {0, 850}, false},
        {"below the bottom", {100, -500}, {0, -7}, false},
        {"second screen, left half, near its top", {1500, 899}, {1440, 871}, false},
        {"second screen, right half", {2700, 500}, {2720 - w, 482}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same unflipped frame, so rows do not depend on one another.
        mView->setDisplaysFlipped(false);
        mWindow->setFrameDisplay(VERect(0, 300, w, 36), false);
        const VEPoint p = barCenter(); // y = 318
        press(p);
        drag(row.to);
        release(row.to);
        EXPECT_EQ(mWindow->frame().origin, row.origin);
        EXPECT_EQ(mView->displaysFlipped(), row.flipped);
        EXPECT_FALSE(mView->isCollapsed());
    }
}

TEST_F(DragBarTest, TheTopLimitClearsATallerPanelOnTheMenuBarScreen)
{
    fakePlatform().screens->setFrames({VERect(0, 0, 1440, 900), VERect(1440, 100, 1280, 800)});
    const float w = mWindow->frame().width();
    // The menu-bar height (the top panel) in points, and the highest origin.
    const std::pair<float, float> rows[] = {{0, 850}, {22, 850}, {30, 842}, {60, 812}};
    for (const auto& [menuBar, top] : rows) {
        SCOPED_TRACE(menuBar);
        fakePlatform().input->mMenuBarHeight = menuBar;
        mWindow->setFrameDisplay(VERect(0, 300, w, 36), false);
        const VEPoint p = barCenter();
        press(p);
        drag({100, 2000});
        release({100, 2000});
        EXPECT_EQ(mWindow->frame().origin, (VEPoint{0, top}));
        // Other screens keep their own limit.
        mWindow->setFrameDisplay(VERect(0, 300, w, 36), false);
        press(barCenter());
        drag({1500, 899});
        release({1500, 899});
        EXPECT_EQ(mWindow->frame().origin, (VEPoint{1440, 871}));
    }
    // The menu-bar height is put back to 0 at the end.
    fakePlatform().input->mMenuBarHeight = 0;
}

TEST_F(DragBarTest, DragBarAndSeparatorPictures)
{
    VEDragBarMenuItem bar;
    // The drag bar's length is the width of the DragBar picture; the separator's length below is
    // the width of the Separator picture in the same way.
    EXPECT_EQ(bar.length(), static_cast<float>(VEBundle::imageNamed(QStringLiteral("DragBar")).deviceIndependentSize().width()));
    EXPECT_FALSE(VEBundle::imageNamed(QStringLiteral("DragBarH")).isNull());
    EXPECT_FALSE(VEBundle::imageNamed(QStringLiteral("DragCursor")).isNull());
    VESeparatorMenuItem separator;
    EXPECT_EQ(separator.length(), static_cast<float>(VEBundle::imageNamed(QStringLiteral("Separator")).deviceIndependentSize().width()));
    EXPECT_EQ(separator.preferencesName(), QStringLiteral("Separator Item"));
    const QPixmap icon = separator.preferencesIcon();
    EXPECT_EQ(icon.size(), QSize(16, 16));
    // A second call returns the same pixmap, the one already built, rather than building a new
    // one.
    EXPECT_EQ(separator.preferencesIcon().cacheKey(), icon.cacheKey()); // built once
    const VEPlistDictionary saved = separator.saveDictionary();
    // The separator saves three entries, one of them its class name.
    EXPECT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved.at(QStringLiteral("ClassName")), VEPlistValue(QStringLiteral("VESeparatorMenuItem")));
    // A click on the separator does nothing.
    separator.mouseDown(nullptr);
    EXPECT_FALSE(separator.isHilighted());
}

TEST_F(DragBarTest, AnimationTimeByGeneration)
{
    // Resizing from width 300 to 8 changes the width by 292. At toolkit version 620 the time is
    // 292 / 150 × 0.165, about 0.321. At version 1000 it is the window's default constant.
    VECustomWindow window(VERect(0, 0, 300, 36));
    fakePlatform().toolkit->mVersion = 620;
    EXPECT_NEAR(window.animationResizeTime(VERect(0, 0, 8, 36)), 292.0 / 150 * 0.165, 1e-6);
    fakePlatform().toolkit->mVersion = 1000;
    EXPECT_DOUBLE_EQ(window.animationResizeTime(VERect(0, 0, 8, 36)), VECustomWindow::kDefaultAnimationResizeTime);
}

TEST_F(DragBarTest, ScreenQueries)
{
    fakePlatform().screens->setFrames({VERect(0, 0, 1440, 900), VERect(1440, 0, 1280, 800)});
    fakePlatform().screens->mMainScreenIndex = 1;
    EXPECT_EQ(VEScreenAdditions::screenForPoint(VEPoint{1500, 10})->frame, VERect(1440, 0, 1280, 800));
    EXPECT_EQ(VEScreenAdditions::screenForPoint(VEPoint{10, 10})->frame, VERect(0, 0, 1440, 900));
    // Outside every screen: the main screen.
    EXPECT_EQ(VEScreenAdditions::screenForPoint(VEPoint{-50, 5000})->frame, VERect(1440, 0, 1280, 800));
    // The menu-bar screen is the first one in the list, even though the main screen is the second.
    EXPECT_EQ(VEScreenAdditions::screenWithMenuBar()->frame, VERect(0, 0, 1440, 900));
    fakePlatform().screens->mScreens.clear();
    // With no screens there is no menu-bar screen, and the result is empty rather than a default
    // frame.
    EXPECT_FALSE(VEScreenAdditions::screenWithMenuBar().has_value());
}

TEST_F(DragBarTest, BackingReachesPastTheDockedEdge)
{
    auto* background = qobject_cast<VEControlStripView*>(mWindow->contentView());
    ASSERT_NE(background, nullptr);
    // The backing's edge offset is -1 when the strip is docked at the left edge.
    EXPECT_EQ(background->_edgeOffset(), -1); // docked at the left edge
    // The backing covers the 22-point item band at y 7, not the whole 36-point window.
    EXPECT_EQ(background->_backgroundRect(), VERect(0, 7, background->width(), 22));
    mWindow->setFrameDisplay(VERect(1440 - 50, 300, 50, 36), false);
    // The window now ends at 1390 + 50 = 1440, the right edge, so the offset becomes +1.
    EXPECT_EQ(background->_edgeOffset(), 1);
    EXPECT_EQ(background->_backgroundImageName(), QStringLiteral("MenuBackground"));
    // Without a compositing manager the window is cut to the backing.
    fakePlatform().windowSystem->mTranslucent = false;
    background->_updateWindowMask();
    EXPECT_EQ(mWindow->mask().boundingRect(), QRect(0, 7, background->width(), 22));
    fakePlatform().windowSystem->mTranslucent = true;
    background->_updateWindowMask();
    // With translucency available the mask is removed entirely.
    EXPECT_TRUE(mWindow->mask().isEmpty());
}

TEST_F(DragBarTest, ControlStripWindowIsADock)
{
    EXPECT_TRUE(fakePlatform().windowSystem->isDock(mWindow));
    EXPECT_TRUE(mWindow->canBecomeKeyWindow());
}
