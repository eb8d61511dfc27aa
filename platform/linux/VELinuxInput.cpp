#include "platform/linux/VELinuxInput.h"

#include "platform/VECoordinates.h"
#include "platform/VEWindowSystem.h"
#include "platform/linux/VEX11.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb_keysyms.h>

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
// How long a menu bar height is kept when no change of the root window's
// properties has been seen (a window's own strut may change without one).
constexpr qint64 kMenuBarHeightLifetimeMs = 1000;

constexpr xcb_keysym_t kMetaL = 0xffe7;
constexpr xcb_keysym_t kMetaR = 0xffe8;
constexpr xcb_keysym_t kAltL = 0xffe9;
constexpr xcb_keysym_t kAltR = 0xffea;
constexpr xcb_keysym_t kSuperL = 0xffeb;
constexpr xcb_keysym_t kSuperR = 0xffec;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T* raw)
{
    return Reply<T>(raw, &std::free);
}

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
    return 0;
}

// The top strut of each managed window, as 12 partial-strut values; none when
// the window manager publishes no client list.
std::optional<std::vector<std::array<uint32_t, 12>>> managedTopStruts(xcb_ewmh_connection_t* ewmh, int screenNumber)
{
    xcb_ewmh_get_windows_reply_t clients{};
    if (!xcb_ewmh_get_client_list_reply(ewmh, xcb_ewmh_get_client_list(ewmh, screenNumber), &clients, nullptr))
        return std::nullopt;
    const xcb_screen_t* screen = VEX11::screen();
    const uint32_t rootWidth = screen ? screen->width_in_pixels : 0;
    // Ask for every window's struts first, then collect the answers.
    std::vector<xcb_get_property_cookie_t> partial;
    std::vector<xcb_get_property_cookie_t> legacy;
    for (uint32_t i = 0; i < clients.windows_len; ++i) {
        partial.push_back(xcb_ewmh_get_wm_strut_partial(ewmh, clients.windows[i]));
        legacy.push_back(xcb_ewmh_get_wm_strut(ewmh, clients.windows[i]));
    }
    std::vector<std::array<uint32_t, 12>> struts;
    for (size_t i = 0; i < partial.size(); ++i) {
        xcb_ewmh_wm_strut_partial_t p{};
        xcb_ewmh_get_extents_reply_t e{};
        const bool hasPartial = xcb_ewmh_get_wm_strut_partial_reply(ewmh, partial[i], &p, nullptr);
        const bool hasLegacy = xcb_ewmh_get_wm_strut_reply(ewmh, legacy[i], &e, nullptr);
        if (hasPartial) {
            struts.push_back({p.left, p.right, p.top, p.bottom, p.left_start_y, p.left_end_y, p.right_start_y,
                              p.right_end_y, p.top_start_x, p.top_end_x, p.bottom_start_x, p.bottom_end_x});
        } else if (hasLegacy && rootWidth > 0) {
            // _NET_WM_STRUT reserves along the whole edge.
            struts.push_back({e.left, e.right, e.top, e.bottom, 0, 0, 0, 0, 0, rootWidth - 1, 0, 0});
        }
    }
    xcb_ewmh_get_windows_reply_wipe(&clients);
    return struts;
}

// The current desktop's work area in root pixels, or an empty rectangle.
QRect workArea(xcb_ewmh_connection_t* ewmh, int screenNumber)
{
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
    if (mMasksAge.isValid() && mMasksAge.elapsed() < kModifierMappingLifetimeMs)
        return mMasks;
    // The usual layout, when the server's mapping cannot be read.
    ModifierMasks masks{XCB_MOD_MASK_1, XCB_MOD_MASK_4};
    if (xcb_connection_t* c = VEX11::connection()) {
        const auto mapping = reply(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
        if (mapping && symbols) {
            masks = {};
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
            const int perModifier = mapping->keycodes_per_modifier;
            // Mod1 .. Mod5 are the modifiers 3 .. 7 of the mapping.
            for (int modifier = 3; modifier < 8; ++modifier) {
                const auto bit = static_cast<uint16_t>(1u << modifier);
                for (int k = 0; k < perModifier; ++k) {
                    const xcb_keycode_t code = codes[modifier * perModifier + k];
                    if (code == 0)
                        continue;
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
        if (symbols)
            xcb_key_symbols_free(symbols);
    }
    mMasks = masks;
    mMasksAge.start();
    return masks;
}

VEPoint VELinuxInput::mouseLocation() const
{
    if (const auto pointer = queryPointer())
        return VECoordinates::fromQt(VEX11::deviceToLogical(QPointF(pointer->root_x, pointer->root_y)));
    return VECoordinates::fromQt(QPointF(QCursor::pos()));
}

bool VELinuxInput::button() const
{
    const auto pointer = queryPointer();
    return pointer && (pointer->mask & XCB_BUTTON_MASK_1);
}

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

bool VELinuxInput::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    (void)result;
    if (!mMenuBarHeight || eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    const xcb_ewmh_connection_t* ewmh = VEX11::ewmh();
    if (property->window == VEX11::rootWindow() && ewmh &&
        (property->atom == ewmh->_NET_CLIENT_LIST || property->atom == ewmh->_NET_WORKAREA))
        mMenuBarHeight.reset();
    return false;
}

float VELinuxInput::menuBarHeight() const
{
    if (!mMenuBarHeight || !mMenuBarHeightAge.isValid() || mMenuBarHeightAge.elapsed() >= kMenuBarHeightLifetimeMs) {
        mMenuBarHeight = _readMenuBarHeight();
        mMenuBarHeightAge.start();
    }
    return *mMenuBarHeight;
}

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
    return static_cast<float>(ratio > 0 ? rows / ratio : rows);
}
