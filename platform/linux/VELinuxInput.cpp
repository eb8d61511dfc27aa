/*
 * Answers questions about the pointer, the keyboard modifiers and the strip reserved at the top of
 * the first screen, by asking the X server directly through XCB and EWMH. Position, button 1 and
 * modifiers each cost one QueryPointer round trip; modifiers are mapped through Option and Command
 * masks that modifierMasks reads from the server and keeps for two seconds. The menu bar height is
 * computed on first use and cached in mMenuBarHeight, and nativeEventFilter drops that cache when
 * the window list, work area, current desktop or a client's struts change. While pointer watchers
 * exist, XInput 2 raw events are selected on the root window, and each burst of pointer events
 * becomes one queued call to every watcher.
 */
#include "platform/linux/VELinuxInput.h"

#include "platform/VECoordinates.h"
#include "platform/VEWindowSystem.h"
#include "platform/linux/VEX11.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <QTimer>

#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// How long a modifier mapping is trusted before it is asked for again (keyboard
// layouts change rarely; asking on every call would cost two round trips).
constexpr qint64 kModifierMappingLifetimeMs = 2000;

constexpr xcb_keysym_t kMetaL = 0xffe7;
constexpr xcb_keysym_t kMetaR = 0xffe8;
constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kAltR = 0xffea;
constexpr xcb_keysym_t kSuperL = 0xffeb;
constexpr xcb_keysym_t kSuperR = 0xffec;

// XCB replies are allocated with malloc, so they are released with std::free.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T* raw)
{
    return Reply<T>(raw, &std::free);
}

// Null when there is no connection or root window or the query fails; every caller treats null as
// unknown.
Reply<xcb_query_pointer_reply_t> queryPointer()
{
    xcb_connection_t* c = VEX11::connection();
    const xcb_window_t root = VEX11::rootWindow();
    if (!c || root == XCB_NONE)
        return reply<xcb_query_pointer_reply_t>(nullptr);
    return reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
}

// The index of the root window among the EWMH connection's screens.
int ewmhScreenNumber(const xcb_ewmh_connection_t* ewmh)
{
    const xcb_window_t root = VEX11::rootWindow();
    for (int i = 0; i < ewmh->nb_screens; ++i)
        if (ewmh->screens[i] && ewmh->screens[i]->root == root)
            return i;
    // Screen 0 when no EWMH screen has this root window.
    return 0;
}

// The top strut of each managed window, as 12 partial-strut values; none when
// the window manager publishes no client list.
std::optional<std::vector<std::array<uint32_t, 12>>> managedTopStruts(xcb_ewmh_connection_t* ewmh, int screenNumber)
{
    xcb_ewmh_get_windows_reply_t clients{};
    // Without a client list the caller falls back to the work area.
    if (!xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, screenNumber), &clients, nullptr))
        return std::nullopt;
    const xcb_screen_t* screen = VEX11::screen();
    const uint32_t rootWidth = screen ? screen->width_in_pixels : 0;
    // Ask for every window's struts first, then collect the answers.
    std::vector<xcb_get_property_cookie_t> partial;
    std::vector<xcb_get_property_cookie_t> legacy;
    // A client's strut change is then reported (Qt's own windows already do:
    // their event masks are Qt's and are left alone).
    QSet<xcb_window_t> own;
    for (const QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle())
            own.insert(static_cast<xcb_window_t>(window->winId()));
    }
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::vector<xcb_void_cookie_t> selections;
    for (uint32_t i = 0; i < clients.windows_len; ++i) {
        // Event masks are kept per client, so selecting PropertyChange here leaves the owner's own
        // selection as it is.
        if (!own.contains(clients.windows[i]))
            selections.push_back(xcb_change_window_attributes_checked(ewmh->connection, clients.windows[i],
                                                                      XCB_CW_EVENT_MASK, &propertyChanges));
        partial.push_back(xcb_ewmh_get_wm_strut_partial(ewmh, clients.windows[i]));
        legacy.push_back(xcb_ewmh_get_wm_strut(ewmh, clients.windows[i]));
    }
    std::vector<std::array<uint32_t, 12>> struts;
    // Every request was sent before any reply is waited on, so all of them share one round trip.
    for (size_t i = 0; i < partial.size(); ++i) {
        xcb_ewmh_wm_strut_partial_t p{};
        xcb_ewmh_get_extents_reply_t e{};
        const bool hasPartial = xcb_ewmh_get_wm_strut_partial_reply(ewmh, partial[i], &p, nullptr);
        const bool hasLegacy = xcb_ewmh_get_wm_strut_reply(ewmh, legacy[i], &e, nullptr);
        // The partial strut wins; a legacy one spans the whole top edge, e.g. top 30 on a
        // 1920-pixel-wide root becomes top 30 from x 0 to 1919. A window with neither is left out.
        if (hasPartial) {
            struts.push_back({p.left, p.right, p.top, p.bottom, p.left_start_y, p.left_end_y, p.right_start_y,
                              p.right_end_y, p.top_start_x, p.top_end_x, p.bottom_start_x, p.bottom_end_x});
        } else if (hasLegacy && rootWidth > 0) {
            // _NET_WM_STRUT reserves along the whole edge.
            struts.push_back({e.left, e.right, e.top, e.bottom, 0, 0, 0, 0, 0, rootWidth - 1, 0, 0});
        }
    }
    // Windows gone meanwhile: their errors are taken here (the replies above
    // have already come, so this waits for nothing more).
    for (const xcb_void_cookie_t cookie : selections)
        std::free(xcb_request_check(ewmh->connection, cookie));
    // Frees the window list the client-list reply allocated.
    xcb_ewmh_get_windows_reply_wipe(&clients);
    return struts;
}

// The current desktop's work area in root pixels, or an empty rectangle.
QRect workArea(xcb_ewmh_connection_t* ewmh, int screenNumber)
{
    // A failed current-desktop read means desktop 0; a desktop past the work-area list gives an
    // empty rectangle.
    uint32_t desktop = 0;
    if (!xcb_ewmh_get_current_desktop_reply(ewmh, xcb_ewmh_get_current_desktop(ewmh, screenNumber), &desktop, nullptr))
        desktop = 0;
    xcb_ewmh_get_workarea_reply_t areas{};
    if (!xcb_ewmh_get_workarea_reply(ewmh, xcb_ewmh_get_workarea(ewmh, screenNumber), &areas, nullptr))
        return {};
    QRect result;
    if (desktop < areas.workarea_len) {
        const xcb_ewmh_geometry_t& g = areas.workarea[desktop];
        result = QRect(static_cast<int>(g.x), static_cast<int>(g.y), static_cast<int>(g.width), static_cast<int>(g.height));
    }
    xcb_ewmh_get_workarea_reply_wipe(&areas);
    return result;
}

} // namespace

// Shift, Lock and Control have fixed bits; Option and Command depend on which Mod bits hold
// Alt/Meta and Super, and a zero mask never matches. Example: state Shift|Mod4 with command mask
// Mod4 gives VEShiftKeyBit|VECommandKeyBit.
uint32_t VELinuxInput::modifiersForState(uint16_t state, uint16_t optionMask, uint16_t commandMask)
{
    uint32_t bits = 0;
    if (state & XCB_MOD_MASK_SHIFT)
        bits |= VEShiftKeyBit;
    if (state & XCB_MOD_MASK_LOCK)
        bits |= VEAlphaLockBit;
    if (state & XCB_MOD_MASK_CONTROL)
        bits |= VEControlKeyBit;
    if (optionMask && (state & optionMask))
        bits |= VEOptionKeyBit;
    if (commandMask && (state & commandMask))
        bits |= VECommandKeyBit;
    return bits;
}

VELinuxInput::ModifierMasks VELinuxInput::modifierMasks() const
{
    // Within kModifierMappingLifetimeMs of the last reading, the cached masks are returned without
    // asking the server.
    if (mMasksAge.isValid() && mMasksAge.elapsed() < kModifierMappingLifetimeMs)
        return mMasks;
    // The usual layout, when the server's mapping cannot be read.
    ModifierMasks masks{XCB_MOD_MASK_1, XCB_MOD_MASK_4};
    if (xcb_connection_t* c = VEX11::connection()) {
        const auto mapping = reply(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
        if (mapping && symbols) {
            // Once the mapping is readable, only bits holding Alt/Meta or Super keys count, so a
            // layout with no Super key gives a zero command mask.
            masks = {};
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
            const int perModifier = mapping->keycodes_per_modifier;
            // Mod1 .. Mod5 are the modifiers 3 .. 7 of the mapping.
            for (int modifier = 3; modifier < 8; ++modifier) {
                // Example: modifier 3 gives 1 << 3, which is Mod1.
                const auto bit = static_cast<uint16_t>(1u << modifier);
                for (int k = 0; k < perModifier; ++k) {
                    const xcb_keycode_t code = codes[modifier * perModifier + k];
                    if (code == 0)
                        continue;
                    // Columns 0 and 1 are the key's unshifted and shifted symbols; either one
                    // naming Alt/Meta or Super claims the bit.
                    for (int column = 0; column < 2; ++column) {
                        const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, code, column);
                        if (sym == kAltL || sym == kAltR || sym == kMetaL || sym == kMetaR)
                            masks.option |= bit;
                        else if (sym == kSuperL || sym == kSuperR)
                            masks.command |= bit;
                    }
                }
            }
        }
        // A fresh table is built and freed on every refresh.
        if (symbols)
            xcb_key_symbols_free(symbols);
    }
    mMasks = masks;
    mMasksAge.start();
    return masks;
}

// The server gives root-relative device pixels, turned into logical pixels before conversion; Qt's
// cursor position is used when the query fails.
VEPoint VELinuxInput::mouseLocation() const
{
    if (const auto pointer = queryPointer())
        return VECoordinates::fromQt(VEX11::deviceToLogical(QPointF(pointer->root_x, pointer->root_y)));
    return VECoordinates::fromQt(QPointF(QCursor::pos()));
}

// False when the pointer cannot be queried.
bool VELinuxInput::button() const
{
    const auto pointer = queryPointer();
    return pointer && (pointer->mask & XCB_BUTTON_MASK_1);
}

// The pointer query's mask carries the keyboard modifier state beside the buttons, so one round
// trip serves.
uint32_t VELinuxInput::currentKeyModifiers() const
{
    const auto pointer = queryPointer();
    if (!pointer)
        return 0;
    const ModifierMasks masks = modifierMasks();
    return modifiersForState(pointer->mask, masks.option, masks.command);
}

VELinuxInput::VELinuxInput()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

VELinuxInput::~VELinuxInput()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

// Only watches: every path returns false, so Qt still handles each event.
bool VELinuxInput::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    (void)result;
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    // XInput 2 events arrive as generic events; only those of the input extension count, and its
    // opcode is set only while raw events are selected.
    if (type == XCB_GE_GENERIC) {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        // The device events, and the pointer crossing or moving over this
        // program's own windows (which Qt selects): a pointer warped by a
        // program moves without device events.
        if (mInputOpcode != 0 && generic->extension == mInputOpcode &&
            (generic->event_type == XCB_INPUT_RAW_MOTION || generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS ||
             generic->event_type == XCB_INPUT_RAW_BUTTON_RELEASE || generic->event_type == XCB_INPUT_ENTER ||
             generic->event_type == XCB_INPUT_LEAVE || generic->event_type == XCB_INPUT_MOTION))
            _pointerEvent();
        return false;
    }
    // Core crossing and motion events, on this program's windows, count too once raw events are
    // on.
    if (type == XCB_ENTER_NOTIFY || type == XCB_LEAVE_NOTIFY || type == XCB_MOTION_NOTIFY) {
        if (mInputOpcode != 0)
            _pointerEvent();
        return false;
    }
    // Property changes matter only while a height is cached; they just drop it, and the next
    // menuBarHeight call reads it again.
    if (!mMenuBarHeight || type != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    const xcb_ewmh_connection_t* ewmh = VEX11::ewmh();
    if (!ewmh)
        return false;
    // Root window properties describe the window list, work area and desktop; strut properties on
    // any other window describe that client's reserved edges.
    if (property->window == VEX11::rootWindow()) {
        if (property->atom == ewmh->_NET_CLIENT_LIST || property->atom == ewmh->_NET_WORKAREA ||
            property->atom == ewmh->_NET_CURRENT_DESKTOP)
            mMenuBarHeight.reset();
    } else if (property->atom == ewmh->_NET_WM_STRUT_PARTIAL || property->atom == ewmh->_NET_WM_STRUT) {
        mMenuBarHeight.reset();
    }
    return false;
}

float VELinuxInput::menuBarHeight() const
{
    // A height of 0 is cached like any other and is recomputed only after an invalidating event.
    if (!mMenuBarHeight)
        mMenuBarHeight = _readMenuBarHeight();
    return *mMenuBarHeight;
}

// Returns 0 when the callback is empty or raw events cannot be selected.
int VELinuxInput::addPointerWatcher(std::function<void()> callback)
{
    if (!callback)
        return 0;
    xcb_connection_t* c = VEX11::connection();
    // A selection belongs to the connection it was made on, so it is made again when none is
    // active or the connection has changed.
    if (mInputOpcode == 0 || mRawEventsConnection != c) {
        mInputOpcode = 0;
        if (!_selectRawEvents(true))
            return 0;
    }
    const int identifier = mNextWatcher++;
    mPointerWatchers.emplace(identifier, std::move(callback));
    return identifier;
}

void VELinuxInput::removePointerWatcher(int identifier)
{
    // Unknown identifiers, and removals that leave other watchers, change nothing.
    if (mPointerWatchers.erase(identifier) == 0 || !mPointerWatchers.empty())
        return;
    // The last watcher gone: the server sends no more raw events.
    if (mInputOpcode != 0 && mRawEventsConnection == VEX11::connection())
        _selectRawEvents(false);
    // Cleared in any case, so nativeEventFilter stops forwarding events and the next
    // addPointerWatcher selects again.
    mInputOpcode = 0;
}

bool VELinuxInput::_selectRawEvents(bool select)
{
    xcb_connection_t* c = VEX11::connection();
    const xcb_window_t root = VEX11::rootWindow();
    if (!c || root == XCB_NONE)
        return false;
    // Without the XInput extension on the server, nothing is selected and no watcher can be added.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present)
        return false;
    // Qt has agreed on an XInput 2 version for this connection already; the
    // raw events are selected for the master devices, beside Qt's own
    // selection for all devices, which stays as it is.
    struct {
        // The request takes a mask header followed by mask_len 32-bit words; the struct puts the
        // one word right after the header.
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    // Raw events for the devices; motion on the root window itself for a
    // pointer warped there (raw events come from devices only).
    selection.mask = select ? XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                  XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_MOTION
                            : 0;
    // Checked so a refusal is known at once; a successful deselection (mask 0) leaves the opcode
    // for the caller to clear.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &selection.head));
    const bool done = error == nullptr;
    std::free(error);
    if (select && done) {
        mInputOpcode = extension->major_opcode;
        mRawEventsConnection = c;
    }
    return done;
}

void VELinuxInput::_pointerEvent()
{
    // While a call is queued, further events only find the flag set and add nothing.
    if (mPointerEventPending || mPointerWatchers.empty() || !QCoreApplication::instance())
        return;
    // A burst of events already read gives one call.
    mPointerEventPending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        mPointerEventPending = false;
        // Copied because a callback may add or remove watchers while the loop runs.
        const auto watchers = mPointerWatchers;
        for (const auto& [identifier, callback] : watchers)
            callback();
    });
}

// Takes the deepest top reservation of any managed strut on the first screen, in device pixels,
// and divides it by that screen's device pixel ratio; without a client list it uses
// VEWindowSystem::topRowsAboveWorkArea on the current work area. Example: a 48-row panel at ratio
// 2 gives 24.
float VELinuxInput::_readMenuBarHeight() const
{
    xcb_ewmh_connection_t* ewmh = VEX11::ewmh();
    const auto screens = QGuiApplication::screens();
    if (!ewmh || screens.isEmpty())
        return 0;
    const QScreen* first = screens.front();
    const QRect device = VEX11::logicalToDevice(QRectF(first->geometry()));
    const int screenNumber = ewmhScreenNumber(ewmh);
    int rows = 0;
    if (const auto struts = managedTopStruts(ewmh, screenNumber)) {
        for (const auto& strut : *struts)
            rows = std::max(rows, VEWindowSystem::topRowsReservedOnScreen(strut, device));
    } else {
        rows = VEWindowSystem::topRowsAboveWorkArea(workArea(ewmh, screenNumber), device);
    }
    const qreal ratio = first->devicePixelRatio();
    // A ratio that is not positive leaves the rows unscaled.
    return static_cast<float>(ratio > 0 ? rows / ratio : rows);
}
