/*
 * Grabs global hot keys on the X root window through XCB and turns their key presses into handler
 * calls. registerEventHotKey refuses a key-and-modifier pair that is already registered. It then
 * has grab turn the virtual key code into every X key code that produces its key symbol, and grab
 * each one under the registration's modifiers combined with each lock mask from lockCombinations.
 * The grabs are checked in one round trip, and all of them are released if any one fails.
 * nativeEventFilter, installed on the application at construction, sees key events on the root
 * window, drops server auto-repeat using mDown and mReleaseTimes, and calls a copy of the
 * installed handler. The key symbol table is kept together with the connection it was built for,
 * so grab rebuilds it for a new connection and clears the held-key state.
 */
#include "platform/linux/VELinuxHotKeys.h"

#include "platform/linux/VEVirtualKeyCodes.h"
#include "platform/linux/VEX11.h"

#include <QCoreApplication>

#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr uint32_t kNumLockKeySym = 0xff7f;
// Only these four bits are compared with a registration's mask; the Lock, Mod2, Mod3 and Mod5 bits
// of an event's state are dropped, so a press matches whatever locks are on.
constexpr uint16_t kKeyModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// The X modifier mask of a registration's modifier bits: Command is the Super
// key, Option the Alt key.
uint16_t xModifiersFor(uint32_t modifiers)
{
    uint16_t mask = 0;
    if (modifiers & kVECmdKey)
        mask |= XCB_MOD_MASK_4;
    if (modifiers & kVEShiftKey)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & kVEOptionKey)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & kVEControlKey)
        mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

xcb_key_symbols_t* symbolsOf(void* p)
{
    return static_cast<xcb_key_symbols_t*>(p);
}

} // namespace

// Presses reach nativeEventFilter only through this filter; without an application instance
// nothing is installed.
VELinuxHotKeys::VELinuxHotKeys()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

VELinuxHotKeys::~VELinuxHotKeys()
{
    // Once the application is gone, so are its connection and the X helpers:
    // there is nothing left to give back (a backend may outlive them at exit).
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // Grabs and the key symbol table belong to the connection they were made on; when nothing was
    // grabbed or that connection was replaced, there is nothing to release here.
    if (!mSymbolsConnection || VEX11::connection() != mSymbolsConnection)
        return;
    for (const Registration& registration : mRegistrations)
        ungrab(registration);
    // Ungrab requests are not checked, so this flush is what sends them before the table is freed.
    xcb_flush(static_cast<xcb_connection_t*>(mSymbolsConnection));
    xcb_key_symbols_free(symbolsOf(mKeySymbols));
}

// Reads the server's modifier mapping (8 rows of keycodes_per_modifier codes) and takes the bit of
// the row holding one of NumLock's key codes, with Mod2 assumed when either lookup fails. Example:
// NumLock found in row 4 gives 1 << 4, which is Mod2. Each call costs a round trip, and the result
// always holds four masks.
std::vector<uint16_t> VELinuxHotKeys::lockCombinations()
{
    xcb_connection_t* c = VEX11::connection();
    uint16_t numLock = XCB_MOD_MASK_2;
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> numLockCodes(
        xcb_key_symbols_get_keycode(symbolsOf(mKeySymbols), kNumLockKeySym), &std::free);
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr), &std::free);
    if (mapping && numLockCodes) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                // The code list ends with XCB_NO_SYMBOL; empty mapping slots are 0 and never
                // match.
                for (const xcb_keycode_t* n = numLockCodes.get(); code != 0 && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code)
                        numLock = static_cast<uint16_t>(1u << modifier);
                }
            }
        }
    }
    return {0, numLock, XCB_MOD_MASK_LOCK, static_cast<uint16_t>(numLock | XCB_MOD_MASK_LOCK)};
}

// Returns false with no codes held when there is no X connection, the key cannot be mapped, or any
// grab is refused.
bool VELinuxHotKeys::grab(Registration& registration)
{
    xcb_connection_t* c = VEX11::connection();
    const xcb_window_t root = VEX11::rootWindow();
    if (!c || root == XCB_NONE)
        return false;
    // The table is built lazily for the current connection; held and released key state refers to
    // the old table's codes, so it is cleared with it.
    if (!mKeySymbols || mSymbolsConnection != c) {
        mKeySymbols = xcb_key_symbols_alloc(c);
        mSymbolsConnection = c;
        mDown.clear();
        mReleaseTimes.clear();
    }
    const uint32_t keySym = keySymForVirtualKeyCode(registration.keyCode);
    // Cleared first so a failed grab leaves nothing for ungrab to release.
    registration.keycodes.clear();
    if (keySym == 0 || !mKeySymbols)
        return false;
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
        xcb_key_symbols_get_keycode(symbolsOf(mKeySymbols), keySym), &std::free);
    // Several physical keys may produce the same key symbol; each distinct code is kept so any of
    // them triggers the hot key.
    for (const xcb_keycode_t* code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code) {
        if (std::find(registration.keycodes.begin(), registration.keycodes.end(), *code) == registration.keycodes.end())
            registration.keycodes.push_back(*code);
    }
    if (registration.keycodes.empty())
        return false;
    registration.xModifiers = xModifiersFor(registration.modifiers);
    std::vector<xcb_void_cookie_t> cookies;
    // Each key code is grabbed under the registration's mask ORed with each of the four lock
    // masks; two key codes make eight checked requests.
    for (const uint16_t locks : lockCombinations()) {
        for (const uint8_t code : registration.keycodes)
            cookies.push_back(xcb_grab_key_checked(c, 0, root, registration.xModifiers | locks, code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    // One round trip for all: any failure (BadAccess: another client holds the
    // key) gives back what was had.
    bool granted = true;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            granted = false;
            std::free(error);
        }
    }
    if (!granted) {
        // ungrab releases the grabs that succeeded; those another client holds are left as they
        // are.
        ungrab(registration);
        xcb_flush(c);
        registration.keycodes.clear();
    }
    return granted;
}

void VELinuxHotKeys::ungrab(const Registration& registration)
{
    xcb_connection_t* c = VEX11::connection();
    const xcb_window_t root = VEX11::rootWindow();
    if (!c || root == XCB_NONE || registration.keycodes.empty())
        return;
    // Releasing a grab that belongs to another client does nothing.
    for (const uint16_t locks : lockCombinations()) {
        for (const uint8_t code : registration.keycodes)
            xcb_ungrab_key(c, code, root, registration.xModifiers | locks);
    }
}

// A second registration of the same key and modifiers is refused, whatever its identifier, and the
// first stays as it was.
bool VELinuxHotKeys::registerEventHotKey(int32_t keyCode, uint32_t modifiers, VEEventHotKeyID identifier)
{
    for (const Registration& registration : mRegistrations) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers)
            return false;
    }
    Registration registration;
    registration.keyCode = keyCode;
    registration.modifiers = modifiers;
    registration.identifier = identifier;
    if (!grab(registration))
        return false;
    mRegistrations.push_back(std::move(registration));
    return true;
}

void VELinuxHotKeys::unregisterEventHotKey(int32_t keyCode, uint32_t modifiers)
{
    for (auto it = mRegistrations.begin(); it != mRegistrations.end(); ++it) {
        if (it->keyCode == keyCode && it->modifiers == modifiers) {
            // The flush sends the ungrab requests now; the freed codes' held-key state is dropped
            // so a later registration of them starts clean.
            ungrab(*it);
            if (xcb_connection_t* c = VEX11::connection())
                xcb_flush(c);
            for (const uint8_t code : it->keycodes) {
                mDown.erase(code);
                mReleaseTimes.erase(code);
            }
            mRegistrations.erase(it);
            return;
        }
    }
}

void VELinuxHotKeys::keyboardMappingChanged(void* event)
{
    if (!mKeySymbols || mSymbolsConnection != VEX11::connection())
        return;
    auto* mapping = static_cast<xcb_mapping_notify_event_t*>(event);
    // Pointer mapping changes leave key codes as they are.
    if (mapping->request == XCB_MAPPING_POINTER)
        return;
    // Grabs are released under the stored old codes before the table is refreshed; grab then looks
    // up each registration's new codes.
    for (const Registration& registration : mRegistrations)
        ungrab(registration);
    xcb_refresh_keyboard_mapping(symbolsOf(mKeySymbols), mapping);
    mDown.clear();
    mReleaseTimes.clear();
    // Keys whose new codes another client holds are simply not had any more.
    for (Registration& registration : mRegistrations)
        grab(registration);
}

bool VELinuxHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    (void)result;
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it treats them like server events.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        keyboardMappingChanged(event);
        return false; // Qt follows the mapping as well
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Grabbed keys report on the root window; key events on any other window are Qt's own and pass
    // on.
    if (key->event != VEX11::rootWindow() || mRegistrations.empty())
        return false;
    // Example: Command+Shift has xModifiers Mod4|Shift; a press with CapsLock on has state
    // Mod4|Shift|Lock, which masks to Mod4|Shift and matches.
    const uint16_t modifiers = key->state & kKeyModifierBits;
    for (const Registration& registration : mRegistrations) {
        if (registration.xModifiers != modifiers ||
            std::find(registration.keycodes.begin(), registration.keycodes.end(), key->detail) == registration.keycodes.end())
            continue;
        if (type == XCB_KEY_RELEASE) {
            // The server's auto-repeat sends a release and a press with the same
            // time for every repeat of a held key: the release is only taken for
            // real when the press that follows has another time.
            mDown.erase(key->detail);
            mReleaseTimes[key->detail] = key->time;
            // Matching events are consumed (true) so Qt does not handle them as well.
            return true;
        }
        const auto released = mReleaseTimes.find(key->detail);
        const bool repeat = released != mReleaseTimes.end() && released->second == key->time;
        if (released != mReleaseTimes.end())
            mReleaseTimes.erase(released);
        // insert fails for a key already down without a release in between, and a press with the
        // same time as the last release is a repeat; either is swallowed without calling the
        // handler.
        if (!mDown.insert(key->detail).second || repeat)
            return true; // a repeat of a key held down
        // Copied: the handler may replace itself or unregister this key.
        const Handler handler = mHandler;
        const VEEventHotKeyID identifier = registration.identifier;
        // With no handler installed, the press is not consumed and goes on to Qt.
        return handler ? handler(identifier) : false;
    }
    return false;
}
