// Global hot keys on a real X server: xdotool presses reach the observers of
// the key, with or without NumLock, and a key another client holds is not had.
#include "platform/VEHotKeyService.h"
#include "services/VEHotKeyManager.h"
#include "tests/support/VEXSession.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int32_t kF7 = 98;
constexpr int32_t kF8 = 100;
constexpr int32_t kLetterK = 40;

class Counter final : public VEHotKeyObserver {
public:
    void hotKeyDown(int32_t keyCode) override { mPresses.push_back(keyCode); }
    std::vector<int32_t> mPresses;
};

class HotKeysITest : public ::testing::Test {
protected:
    VEXSession& session() { return VEXSession::current(); }
    void press(const std::string& keys) { ASSERT_EQ(session().run("xdotool key " + keys), 0); }
    static bool waitForPresses(const Counter& counter, size_t count)
    {
        return VEXSession::waitUntil([&] { return counter.mPresses.size() >= count; });
    }
    // Every key event the server made so far has reached the program.
    static void settle() { VEXSession::syncWithServer(); }
};

} // namespace

TEST_F(HotKeysITest, PressesReachTheObserversWithAndWithoutNumLock)
{
    VEHotKeyManager manager;
    Counter first, second, letter;
    manager.addObserverForKeyCode(&first, kF7);
    manager.addObserverForKeyCode(&second, kF7);
    manager.addObserverForKeyCode(&letter, kLetterK);

    press("F7");
    ASSERT_TRUE(waitForPresses(second, 1));
    EXPECT_EQ(first.mPresses, std::vector<int32_t>{kF7});
    press("k");
    ASSERT_TRUE(waitForPresses(letter, 1));

    // NumLock on, then CapsLock on as well: the bare key still works.
    press("Num_Lock");
    press("F7");
    ASSERT_TRUE(waitForPresses(first, 2));
    press("Caps_Lock");
    press("F7");
    ASSERT_TRUE(waitForPresses(first, 3));
    press("Num_Lock Caps_Lock");
    // With a modifier held it is another key.
    press("shift+F7");
    settle();
    EXPECT_EQ(first.mPresses.size(), 3u);
    EXPECT_EQ(second.mPresses.size(), 3u);
    EXPECT_EQ(letter.mPresses, std::vector<int32_t>{kLetterK});

    // The last observer gives the key back.
    manager.removeObserver(&first);
    manager.removeObserver(&second);
    press("F7");
    settle();
    EXPECT_EQ(first.mPresses.size(), 3u);
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0xffc4 /* F7 */);
    xcb_generic_error_t* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 0, screen->root, 0, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr) << "F7 still held after its last observer left";
    std::free(error);
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(other);
}

TEST_F(HotKeysITest, AKeyHeldByAnotherClientFailsSilently)
{
    // Another client holds F8 first.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 0xffc5 /* F8 */);
    ASSERT_EQ(xcb_request_check(other, xcb_grab_key_checked(other, 0, screen->root, 0, codes[0],
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
              nullptr);
    const xcb_keycode_t f8 = codes[0];
    std::free(codes);
    xcb_key_symbols_free(symbols);

    EXPECT_FALSE(VEHotKeyService::shared().registerEventHotKey(kF8, 0, VEEventHotKeyID{0x4B766C72, kF8}));
    VEHotKeyManager manager;
    Counter counter;
    manager.addObserverForKeyCode(&counter, kF8);
    EXPECT_EQ(manager.observersForKeyCode(kF8).size(), 1u);
    press("F8");
    settle();
    EXPECT_TRUE(counter.mPresses.empty());

    // Nothing of it stays grabbed here: once the other client lets go, the key is free.
    xcb_ungrab_key(other, f8, screen->root, 0);
    xcb_disconnect(other);
    Counter later;
    VEHotKeyManager second;
    second.addObserverForKeyCode(&later, kF7);
    press("F7");
    EXPECT_TRUE(waitForPresses(later, 1));
    // Unknown key codes are not had either.
    EXPECT_FALSE(VEHotKeyService::shared().registerEventHotKey(500, 0, VEEventHotKeyID{0x4B766C72, 500}));
}

TEST_F(HotKeysITest, AKeyHeldDownCountsOnce)
{
    VEHotKeyManager manager;
    Counter counter;
    manager.addObserverForKeyCode(&counter, kF7);
    // The server repeats a held key: each repeat is a release and a press.
    ASSERT_EQ(session().run("xdotool keydown F7; sleep 2; xdotool keyup F7"), 0);
    settle();
    EXPECT_EQ(counter.mPresses, std::vector<int32_t>{kF7});
    // Pressed again after the release, it counts again.
    press("F7");
    ASSERT_TRUE(waitForPresses(counter, 2));
    settle();
    EXPECT_EQ(counter.mPresses.size(), 2u);
}
