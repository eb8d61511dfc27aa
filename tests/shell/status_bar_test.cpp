// The bar of status-item mode on the fake window system: where it goes, what it
// reserves, where the strip sits in it and when it counts as on screen.
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeWindowSystem.h"
#include "shell/VEStatusBar.h"
#include "tests/support/VETestEnvironment.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override { installFakePlatform(); }
};
} // namespace

TEST_F(StatusBarTest, PlacementAndReservation)
{
    struct Row {
        const char* name;
        std::vector<VERect> screens;
        float others;
        VERect frame;
        float reserved;
    };
    const Row rows[] = {
        {"alone", {VERect(0, 0, 1440, 900)}, 0, VERect(0, 878, 1440, 22), 22},
        {"below a 30-point panel", {VERect(0, 0, 1440, 900)}, 30, VERect(0, 848, 1440, 22), 52},
        {"first of two screens", {VERect(0, 0, 1280, 800), VERect(1280, 0, 1920, 1080)}, 0, VERect(0, 778, 1280, 22),
         22},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fakePlatform().screens->setFrames(row.screens);
        fakePlatform().windowSystem->mReservedTopHeightOfOthers = row.others;
        VEStatusBar bar;
        EXPECT_EQ(bar.frame(), row.frame);
        EXPECT_TRUE(fakePlatform().windowSystem->isDock(bar.barWindow()));
        const auto* reservation = fakePlatform().windowSystem->reservationOf(bar.barWindow());
        ASSERT_NE(reservation, nullptr);
        EXPECT_EQ(reservation->screenFrame, row.screens.front());
        EXPECT_EQ(reservation->height, row.reserved);
        EXPECT_TRUE(bar.barWindow()->isVisible());
    }
}

TEST_F(StatusBarTest, TheStripSitsAtTheRightEndWhileItFits)
{
    VEStatusBar bar;
    QWidget view;
    view.resize(100, 22);
    bar.setView(&view);
    EXPECT_EQ(view.parentWidget(), bar.barWindow());
    EXPECT_TRUE(bar.isOnScreen());
    EXPECT_EQ(view.pos(), QPoint(1340, 0));
    // The strip moves itself to (0, 0) on every layout; the bar puts it back.
    view.move(0, 0);
    EXPECT_EQ(view.pos(), QPoint(1340, 0));
    view.resize(300, 22);
    EXPECT_EQ(view.pos(), QPoint(1140, 0));
    // Too wide: not on screen, and waiting past the bar's right end.
    view.resize(1500, 22);
    EXPECT_FALSE(bar.isOnScreen());
    EXPECT_EQ(view.pos(), QPoint(1440, 0));
    view.resize(40, 22);
    EXPECT_TRUE(bar.isOnScreen());
    EXPECT_EQ(view.pos(), QPoint(1400, 0));
    view.setParent(nullptr);
}

TEST_F(StatusBarTest, WithoutScreensThereIsNoRoom)
{
    fakePlatform().screens->mScreens.clear();
    VEStatusBar bar;
    QWidget view;
    view.resize(10, 22);
    bar.setView(&view);
    EXPECT_FALSE(bar.isOnScreen());
    EXPECT_EQ(fakePlatform().windowSystem->reservationOf(bar.barWindow()), nullptr);
    view.setParent(nullptr);
}

TEST_F(StatusBarTest, AHiddenBarGivesItsBandBackAndKeepsItsRoom)
{
    VEStatusBar bar;
    QWidget view;
    view.resize(100, 22);
    bar.setView(&view);
    bar.setHidden(true);
    EXPECT_FALSE(bar.barWindow()->isVisible());
    EXPECT_EQ(fakePlatform().windowSystem->reservationOf(bar.barWindow()), nullptr);
    // The room is the bar's, shown or not: the clipping pass clips nothing for it.
    EXPECT_TRUE(bar.isOnScreen());
    bar.setHidden(false);
    EXPECT_TRUE(bar.barWindow()->isVisible());
    const auto* reservation = fakePlatform().windowSystem->reservationOf(bar.barWindow());
    ASSERT_NE(reservation, nullptr);
    EXPECT_EQ(reservation->height, 22);
    EXPECT_EQ(view.pos(), QPoint(1340, 0));
    view.setParent(nullptr);
}
