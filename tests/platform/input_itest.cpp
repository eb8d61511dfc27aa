// The input service on a real X server: pointer, button and modifier keys driven
// by xdotool (another X client, so no window of ours has the pointer), and the
// menu bar height reserved by a dock window.
#include "platform/VEInputService.h"
#include "platform/linux/VEX11.h"
#include "tests/support/VEXSession.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

bool xdotool(const std::string& arguments)
{
    return VEXSession::current().run("xdotool " + arguments + " >/dev/null 2>&1") == 0;
}

const VEInputService& input()
{
    return VEInputService::shared();
}

// A top-level window of the program carrying the given strut properties.
class StrutWindow {
public:
    StrutWindow()
    {
        mWidget.setWindowTitle(QStringLiteral("strut"));
        mWidget.setGeometry(0, 0, 400, 30);
        mWidget.winId();
    }

    void setCardinals(const char* property, const std::vector<uint32_t>& values)
    {
        xcb_change_property(VEX11::connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(mWidget.winId()),
                            VEX11::atom(property), XCB_ATOM_CARDINAL, 32, static_cast<uint32_t>(values.size()),
                            values.data());
    }

    void makeDock()
    {
        const xcb_atom_t dock = VEX11::atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(VEX11::connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(mWidget.winId()),
                            VEX11::atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    }

    void show()
    {
        makeDock();
        xcb_flush(VEX11::connection());
        mWidget.show();
    }

    void hide() { mWidget.hide(); }

private:
    QWidget mWidget;
};

} // namespace

TEST(VELinuxInput, PointerPositionIsInPointsFromTheBottomLeft)
{
    // The session's one screen is 1280 x 800 pixels.
    struct Case {
        int x, y;
        VEPoint expected;
    };
    for (const Case& c : {Case{100, 150, {100, 650}}, Case{0, 0, {0, 800}}, Case{1279, 799, {1279, 1}}}) {
        ASSERT_TRUE(xdotool("mousemove " + std::to_string(c.x) + " " + std::to_string(c.y)));
        EXPECT_TRUE(VEXSession::waitUntil([&] { return input().mouseLocation() == c.expected; }))
            << c.x << "," << c.y << " read as " << input().mouseLocation().x << "," << input().mouseLocation().y;
    }
}

TEST(VELinuxInput, ButtonIsTrueWhileTheLeftButtonIsHeld)
{
    ASSERT_TRUE(xdotool("mousemove 640 400"));
    EXPECT_FALSE(input().button());
    ASSERT_TRUE(xdotool("mousedown 1"));
    EXPECT_TRUE(VEXSession::waitUntil([] { return input().button(); }));
    // Another button is not the mouse button.
    ASSERT_TRUE(xdotool("mouseup 1"));
    EXPECT_TRUE(VEXSession::waitUntil([] { return !input().button(); }));
    ASSERT_TRUE(xdotool("mousedown 2"));
    // The server has it down (a query answers with the state as it is now).
    EXPECT_TRUE(VEXSession::current().output("xdotool getmouselocation 2>/dev/null").find("x:") != std::string::npos);
    VEXSession::syncWithServer();
    EXPECT_FALSE(input().button());
    ASSERT_TRUE(xdotool("mouseup 2"));
}

TEST(VELinuxInput, ModifierKeysHeldAreReportedWithTheirBits)
{
    struct Case {
        const char* keys;
        uint32_t bits;
    };
    const Case cases[] = {
        {"shift", VEShiftKeyBit},
        {"alt", VEOptionKeyBit},
        {"ctrl", VEControlKeyBit},
        {"super", VECommandKeyBit},
        {"shift+alt", VEShiftKeyBit | VEOptionKeyBit},
    };
    EXPECT_EQ(input().currentKeyModifiers(), 0u);
    for (const Case& c : cases) {
        ASSERT_TRUE(xdotool(std::string("keydown ") + c.keys));
        EXPECT_TRUE(VEXSession::waitUntil([&] { return input().currentKeyModifiers() == c.bits; }))
            << c.keys << " read as 0x" << std::hex << input().currentKeyModifiers();
        ASSERT_TRUE(xdotool(std::string("keyup ") + c.keys));
        EXPECT_TRUE(VEXSession::waitUntil([] { return input().currentKeyModifiers() == 0; }))
            << c.keys << " still read as 0x" << std::hex << input().currentKeyModifiers();
    }
    EXPECT_EQ(0x0200u, static_cast<uint32_t>(VEShiftKeyBit));
    EXPECT_EQ(0x0800u, static_cast<uint32_t>(VEOptionKeyBit));
}

TEST(VELinuxInput, MenuBarHeightIsTheBandADockReservesAtTheTop)
{
    EXPECT_EQ(input().menuBarHeight(), 0.0f);

    StrutWindow dock;
    // A partial strut over the screen's columns: 30 rows at the top.
    dock.setCardinals("_NET_WM_STRUT_PARTIAL", {0, 0, 30, 0, 0, 0, 0, 0, 0, 399, 0, 0});
    dock.show();
    EXPECT_TRUE(VEXSession::waitUntil([] { return input().menuBarHeight() == 30.0f; }))
        << "read " << input().menuBarHeight();
    // The window manager agrees: its work area starts below the band.
    EXPECT_NE(VEXSession::current().output("xprop -root _NET_WORKAREA").find("0, 30, 1280, 770"), std::string::npos);

    // A band over columns right of the screen is not this screen's menu bar.
    dock.setCardinals("_NET_WM_STRUT_PARTIAL", {0, 0, 44, 0, 0, 0, 0, 0, 1400, 1600, 0, 0});
    xcb_flush(VEX11::connection());
    EXPECT_TRUE(VEXSession::waitUntil([] { return input().menuBarHeight() == 0.0f; }))
        << "read " << input().menuBarHeight();

    // The older whole-edge strut.
    StrutWindow legacy;
    legacy.setCardinals("_NET_WM_STRUT", {0, 0, 24, 0});
    legacy.show();
    EXPECT_TRUE(VEXSession::waitUntil([] { return input().menuBarHeight() == 24.0f; }))
        << "read " << input().menuBarHeight();

    // The band goes with the window.
    legacy.hide();
    EXPECT_TRUE(VEXSession::waitUntil([] { return input().menuBarHeight() == 0.0f; }))
        << "read " << input().menuBarHeight();
}

// Keys and buttons a test leaves held down (a key's release can go astray when
// its window closes on the press) would repeat into the following tests: the
// session releases them between tests.
TEST(VELinuxInput, KeysAndButtonsLeftHeldAreReleasedBetweenTests)
{
    auto keysDown = [] {
        int down = 0;
        xcb_connection_t* c = VEX11::connection();
        if (xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr)) {
            for (const uint8_t byte : keymap->keys)
                down += __builtin_popcount(byte);
            std::free(keymap);
        }
        return down;
    };
    ASSERT_TRUE(xdotool("mousemove 640 400 keydown shift keydown Return mousedown 1"));
    ASSERT_TRUE(VEXSession::waitUntil(
        [&] { return input().button() && input().currentKeyModifiers() == VEShiftKeyBit && keysDown() == 2; }));
    ASSERT_TRUE(VEXSession::current().resetForNextTest());
    EXPECT_TRUE(VEXSession::waitUntil([&] { return keysDown() == 0; })) << keysDown() << " keys down";
    EXPECT_TRUE(VEXSession::waitUntil([] { return !input().button(); }));
    EXPECT_EQ(input().currentKeyModifiers(), 0u);
}
