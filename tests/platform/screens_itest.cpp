// Screens and the pointer in program coordinates on a real X server with one
// and with two monitors.
#include "platform/VEInputService.h"
#include "platform/VEScreenService.h"
#include "platform/linux/VEX11.h"
#include "tests/support/VEXSession.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<VEScreen> screens()
{
    return VEScreenService::shared().screens();
}

// Produces one bracket per screen, for example "[0,0 1280x800 visible 0+770] ". The visible part
// shows the visible frame's y and its height.
std::string describe(const std::vector<VEScreen>& list)
{
    std::string out;
    for (const VEScreen& s : list)
        out += "[" + std::to_string(s.frame.x()) + "," + std::to_string(s.frame.y()) + " " +
               std::to_string(s.frame.width()) + "x" + std::to_string(s.frame.height()) + " visible " +
               std::to_string(s.visibleFrame.y()) + "+" + std::to_string(s.visibleFrame.height()) + "] ";
    return out;
}

} // namespace

TEST(VELinuxScreens, TheFirstScreenIsAtTheOriginAndPanelsNarrowItsVisibleFrame)
{
    // The session starts with a single 1280 x 800 screen, whose frame starts at the origin.
    ASSERT_EQ(screens().size(), 1u);
    EXPECT_EQ(screens()[0].frame, VERect(0, 0, 1280, 800));

    // A dock reserving 30 rows at the top: the visible frame ends below it.
    QWidget dock;
    dock.setGeometry(0, 0, 1280, 30);
    const auto window = static_cast<xcb_window_t>(dock.winId());
    const xcb_atom_t type = VEX11::atom("_NET_WM_WINDOW_TYPE_DOCK");
    // These follow the EWMH strut layout: left, right, top, bottom, then start and end pairs per
    // edge. Here the top edge reserves 30 rows over columns 0 to 1279.
    const uint32_t strut[12] = {0, 0, 30, 0, 0, 0, 0, 0, 0, 1279, 0, 0};
    // The type and the strut are set before show, so the window is mapped already marked as a dock
    // that reserves its band.
    xcb_change_property(VEX11::connection(), XCB_PROP_MODE_REPLACE, window, VEX11::atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
    xcb_change_property(VEX11::connection(), XCB_PROP_MODE_REPLACE, window, VEX11::atom("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    dock.show();
    // Program y counts up from the bottom, so removing 30 rows at the top keeps y at 0 and cuts
    // the height from 800 to 770. The check polls because the window manager updates the reserved
    // area asynchronously.
    EXPECT_TRUE(VEXSession::waitUntil([] { return screens()[0].visibleFrame == VERect(0, 0, 1280, 770); }))
        << describe(screens());
    EXPECT_EQ(VEInputService::shared().menuBarHeight(), 30.0f);
}

TEST(VELinuxScreens, ASecondMonitorStandsBesideTheFirstInProgramCoordinates)
{
    ASSERT_TRUE(VEXSession::current().setSideBySideMonitors(1280, 800));
    // The check waits for Qt to report both monitors before it compares the service's frames.
    ASSERT_TRUE(VEXSession::waitUntil([] { return QGuiApplication::screens().size() == 2; }, 10));
    EXPECT_TRUE(VEXSession::waitUntil([] {
        const auto list = screens();
        // The second monitor has the same height, so its frame starts at x 1280 with the same y of
        // 0.
        return list.size() == 2 && list[0].frame == VERect(0, 0, 1280, 800) &&
               list[1].frame == VERect(1280, 0, 1280, 800);
    })) << describe(screens());

    // The pointer on the second monitor, seen from the X server.
    ASSERT_EQ(VEXSession::current().run("xdotool mousemove 1500 100"), 0);
    // X counts y down from the top. With an 800-pixel height, the pointer at X position (1500,
    // 100) reads as (1500, 800 - 100) = (1500, 700).
    EXPECT_TRUE(VEXSession::waitUntil([] { return VEInputService::shared().mouseLocation() == VEPoint{1500, 700}; }));
}
