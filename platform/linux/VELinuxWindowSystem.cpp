/*
 * Gives Qt top-level widgets X11 window behaviour through direct xcb requests: dock and
 * desktop-cover windows, a reserved strip at the top of the screen, geometry, opacity, activation,
 * and handing the keyboard back to the program that had it. Each registering call records the
 * widget in one of four collections (mDocks, mCovers, mStruts, mTypingWindows), installs this
 * object as its event filter and purges the entry when the widget is destroyed. eventFilter
 * rewrites the X properties whenever Qt makes a new native window, and returns the keyboard when a
 * typing window hides. activateWindow records the previous keyboard owner that _returnKeyboard
 * later uses, and installs FocusInFilter once to keep Qt's active window in step with X focus.
 */
#include "platform/linux/VELinuxWindowSystem.h"

#include "platform/VECoordinates.h"
#include "platform/linux/VEX11.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QTimer>
#include <QEvent>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// xcb replies are allocated with malloc and must be released with free; this owner frees them on
// every return path.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Deduces T from the raw reply so calls stay short; a null reply (failed request) gives an empty
// owner that callers test before use.
template <class T>
Reply<T> reply(T* raw)
{
    return Reply<T>(raw, &std::free);
}

// Only a top-level widget has an X window of its own, so null and child widgets are refused by the
// public methods.
bool topLevel(const QWidget* window)
{
    return window && window->isWindow();
}

// winId() makes the native window if Qt has not yet, so callers that must not create one test
// WA_WState_Created first.
xcb_window_t nativeWindow(QWidget* window)
{
    return static_cast<xcb_window_t>(window->winId());
}

// Replaces the property with count 32-bit values; skipped silently when there is no connection,
// window or atom. It does not flush, so callers flush once after several writes.
void replaceCardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const uint32_t* values,
                      uint32_t count)
{
    xcb_connection_t* c = VEX11::connection();
    if (!c || window == XCB_NONE || property == XCB_ATOM_NONE)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 32, count, values);
}

// The 12 strut values of a window: _NET_WM_STRUT_PARTIAL, else _NET_WM_STRUT
// (4 values, the ranges then span the whole root window); none when it has neither.
std::optional<std::array<uint32_t, 12>> strutOf(xcb_window_t window)
{
    xcb_connection_t* c = VEX11::connection();
    const xcb_atom_t partial = VEX11::atom("_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t plain = VEX11::atom("_NET_WM_STRUT");
    // Both requests go out before either reply is awaited, so the two reads cost one round trip.
    auto partialCookie = xcb_get_property(c, 0, window, partial, XCB_ATOM_CARDINAL, 0, 12);
    auto plainCookie = xcb_get_property(c, 0, window, plain, XCB_ATOM_CARDINAL, 0, 4);
    auto partialReply = reply(xcb_get_property_reply(c, partialCookie, nullptr));
    auto plainReply = reply(xcb_get_property_reply(c, plainCookie, nullptr));
    std::array<uint32_t, 12> values{};
    // 48 bytes is the full 12 values; a shorter partial strut falls through to the plain one.
    if (partialReply && partialReply->format == 32 && xcb_get_property_value_length(partialReply.get()) >= 48) {
        std::memcpy(values.data(), xcb_get_property_value(partialReply.get()), 48);
        return values;
    }
    if (plainReply && plainReply->format == 32 && xcb_get_property_value_length(plainReply.get()) >= 16) {
        std::memcpy(values.data(), xcb_get_property_value(plainReply.get()), 16);
        // The plain property carries only left, right, top and bottom; the top range (values 8 and
        // 9) is set from 0 to the largest value so the top strip covers every column, while the
        // other ranges stay 0.
        values[8] = 0;
        values[9] = 0xFFFFFFFFu;
        return values;
    }
    return std::nullopt;
}

// The X screen number of DISPLAY (":1.2" -> 2).
int displayScreenNumber()
{
    const char* display = std::getenv("DISPLAY");
    const char* colon = display ? std::strrchr(display, ':') : nullptr;
    const char* dot = colon ? std::strchr(colon, '.') : nullptr;
    // The last colon is used, so "host:0.1" gives 1; an unset DISPLAY or one with no dot gives 0.
    return dot ? std::atoi(dot + 1) : 0;
}

// The first 32-bit value of a WINDOW-typed property; a missing atom, absent property, wrong format
// or empty value all give XCB_NONE.
uint32_t firstWindowOf(xcb_window_t window, xcb_atom_t property)
{
    xcb_connection_t* c = VEX11::connection();
    if (property == XCB_ATOM_NONE)
        return XCB_NONE;
    auto value = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!value || value->format != 32 || xcb_get_property_value_length(value.get()) < 4)
        return XCB_NONE;
    return *static_cast<const uint32_t*>(xcb_get_property_value(value.get()));
}

bool windowManagerRuns()
{
    // Only the presence of a window in the root's check property is tested.
    return firstWindowOf(VEX11::rootWindow(), VEX11::atom("_NET_SUPPORTING_WM_CHECK")) != XCB_NONE;
}

// The window that has the keyboard: the window manager's active window, else
// the server's input focus; none when nobody has it.
uint32_t keyboardOwner()
{
    xcb_connection_t* c = VEX11::connection();
    if (windowManagerRuns())
        return firstWindowOf(VEX11::rootWindow(), VEX11::atom("_NET_ACTIVE_WINDOW"));
    auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // PointerRoot or the root itself means no particular window holds the keyboard, so none is
    // reported.
    if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == VEX11::rootWindow())
        return XCB_NONE;
    return focus->focus;
}

// Whether the X window is one of this program's top-level windows.
bool isOwnWindow(uint32_t window)
{
    for (QWindow* own : QGuiApplication::allWindows())
        if (own->handle() && static_cast<uint32_t>(own->winId()) == window)
            return true;
    return false;
}

} // namespace

// Sees every xcb event before Qt; it never consumes one and only schedules work for FocusIn on any
// window.
class VELinuxWindowSystem::FocusInFilter final : public QAbstractNativeEventFilter {
public:
    explicit FocusInFilter(VELinuxWindowSystem* system) : mSystem(system) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks events sent with SendEvent; masking it lets such FocusIn events
        // through as well.
        if ((event->response_type & 0x7f) != XCB_FOCUS_IN)
            return false;
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        // Pointer-detail focus events describe the window under the pointer, not a real change of
        // keyboard focus.
        if (focus->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        const uint32_t window = focus->event;
        // After Qt has taken the event in.
        QTimer::singleShot(0, mSystem, [system = mSystem, window] { system->_typingWindowGotKeyboard(window); });
        return false;
    }

private:
    VELinuxWindowSystem* mSystem;
};

VELinuxWindowSystem::VELinuxWindowSystem() = default;

VELinuxWindowSystem::~VELinuxWindowSystem()
{
    // The filter must leave the application before the unique_ptr deletes it, or Qt would call a
    // deleted object; when the application is already gone there is nothing to remove.
    if (mFocusFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(mFocusFilter.get());
}

void VELinuxWindowSystem::_typingWindowGotKeyboard(uint32_t window)
{
    for (const auto& typing : mTypingWindows) {
        // internalWinId() creates nothing; only a shown, created typing window that is not already
        // active is made active.
        if (typing && typing->isVisible() && typing->testAttribute(Qt::WA_WState_Created) &&
            static_cast<uint32_t>(typing->internalWinId()) == window && QApplication::activeWindow() != typing) {
            QApplication::setActiveWindow(typing);
        }
    }
}

bool VELinuxWindowSystem::makeDockWindow(QWidget* window)
{
    if (!topLevel(window) || !VEX11::connection())
        return false;
    // A visible window is hidden while its flags and properties change and shown again afterwards,
    // so the window manager sees the new type on a fresh map.
    const bool wasVisible = window->isVisible();
    if (wasVisible)
        window->hide();
    // Never the keyboard's: Qt writes WM_HINTS input false and asks for no
    // activation.
    if (!window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt writes the type whenever it makes the native window; the properties are
    // written here as well so that they are there before the first map.
    window->setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    writeDockProperties(window);
    bool known = false;
    // Repeated calls rewrite the properties but register the window and its destroyed handler only
    // once.
    for (const auto& dock : mDocks)
        known = known || dock == window;
    if (!known) {
        mDocks.append(window);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this, window] {
            // The captured pointer is already dangling here; it is only a key for the strut map,
            // and the dock list drops entries whose QPointer went null.
            mStruts.remove(window);
            mDocks.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
        });
    }
    if (wasVisible)
        window->show();
    return true;
}

bool VELinuxWindowSystem::makeDesktopCoverWindow(QWidget* window)
{
    if (!topLevel(window) || !VEX11::connection())
        return false;
    window->setWindowFlag(Qt::WindowStaysOnBottomHint);
    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // Registered once; the properties are written again on every call, and again on Show and on a
    // new native window.
    if (!mCovers.contains(window)) {
        mCovers.append(window);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this,
                [this] { mCovers.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); }); });
    }
    writeCoverProperties(window);
    return true;
}

void VELinuxWindowSystem::writeCoverProperties(QWidget* window)
{
    xcb_connection_t* c = VEX11::connection();
    if (!c)
        return;
    const xcb_window_t w = nativeWindow(window);
    const uint32_t states[] = {VEX11::atom("_NET_WM_STATE_BELOW"), VEX11::atom("_NET_WM_STATE_SKIP_TASKBAR"),
                               VEX11::atom("_NET_WM_STATE_SKIP_PAGER")};
    // An unmapped window's _NET_WM_STATE is written directly and read by the window manager at map
    // time.
    if (!window->isVisible()) {
        replaceCardinals(w, VEX11::atom("_NET_WM_STATE"), XCB_ATOM_ATOM, states, 3);
    } else {
        // A mapped window's states change through the window manager.
        for (const uint32_t state : states) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = w;
            event.type = VEX11::atom("_NET_WM_STATE");
            // Each state is one add request sent to the root with substructure masks, as the
            // window manager expects for client messages.
            event.data.data32[0] = 1; // add
            event.data.data32[1] = state;
            // Source indication 2 marks the request as coming from a pager or the user.
            event.data.data32[3] = 2;
            xcb_send_event(c, 0, VEX11::rootWindow(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&event));
        }
    }
    xcb_flush(c);
}

void VELinuxWindowSystem::writeDockProperties(QWidget* window)
{
    xcb_connection_t* c = VEX11::connection();
    if (!c)
        return;
    const xcb_window_t w = nativeWindow(window);
    const xcb_atom_t dockType = VEX11::atom("_NET_WM_WINDOW_TYPE_DOCK");
    replaceCardinals(w, VEX11::atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, &dockType, 1);
    // On every desktop.
    const uint32_t allDesktops = 0xFFFFFFFFu;
    replaceCardinals(w, VEX11::atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, &allDesktops, 1);
    // No input at all: without WM_TAKE_FOCUS among its protocols a window
    // manager does not hand the dock the keyboard on a click (openbox would
    // focus nothing and wait for the dock to take it).
    const xcb_atom_t protocols = VEX11::atom("WM_PROTOCOLS");
    const xcb_atom_t takeFocus = VEX11::atom("WM_TAKE_FOCUS");
    // Reads at most 32 atoms (the length counts four-byte units).
    auto current = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, w, protocols, XCB_ATOM_ATOM, 0, 32), nullptr));
    if (current && current->format == 32 && takeFocus != XCB_ATOM_NONE) {
        const auto* atoms = static_cast<const uint32_t*>(xcb_get_property_value(current.get()));
        const int count = xcb_get_property_value_length(current.get()) / 4;
        std::vector<uint32_t> kept;
        for (int i = 0; i < count; ++i)
            if (atoms[i] != takeFocus)
                kept.push_back(atoms[i]);
        // Rewritten only when WM_TAKE_FOCUS was present; the other protocols are kept in their
        // order.
        if (static_cast<int>(kept.size()) != count)
            replaceCardinals(w, protocols, XCB_ATOM_ATOM, kept.data(), static_cast<uint32_t>(kept.size()));
    }
    xcb_flush(c);
}

bool VELinuxWindowSystem::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QWidget*>(watched);
    if (window) {
        // The filter never consumes an event; it only reacts and passes every event on.
        switch (event->type()) {
        case QEvent::Hide:
            if (mTypingWindows.contains(window))
                _returnKeyboard();
            break;
        case QEvent::WinIdChange:
            // A cover that is also a dock is treated as a dock here.
            if (mCovers.contains(window) && !mDocks.contains(window)) {
                writeCoverProperties(window);
                break;
            }
            if (!mDocks.contains(window) && !mStruts.contains(window))
                break;
            // A new native window: its properties again.
            writeDockProperties(window);
            if (const auto it = mStruts.constFind(window); it != mStruts.constEnd())
                writeStrut(window, *it);
            break;
        case QEvent::Show:
            // Sent before the window is mapped: the states go with the map.
            if (mCovers.contains(window) && !window->testAttribute(Qt::WA_WState_Visible))
                writeCoverProperties(window);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void VELinuxWindowSystem::writeStrut(QWidget* window, const std::array<uint32_t, 12>& strut)
{
    xcb_connection_t* c = VEX11::connection();
    if (!c)
        return;
    const xcb_window_t w = nativeWindow(window);
    replaceCardinals(w, VEX11::atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, strut.data(), 12);
    // The plain property takes the first four values: left, right, top, bottom.
    replaceCardinals(w, VEX11::atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, strut.data(), 4);
    xcb_flush(c);
}

bool VELinuxWindowSystem::reserveTopStrip(QWidget* window, const VERect& screenFrame, float height)
{
    if (!topLevel(window) || !VEX11::connection())
        return false;
    // A non-positive height is a request to clear and counts as success; an empty frame with a
    // positive height clears and fails.
    if (height <= 0 || screenFrame.isEmpty()) {
        clearReservedStrip(window);
        return height <= 0;
    }
    const QRect screen = VEX11::logicalToDevice(VECoordinates::toQt(screenFrame));
    // The strip of the given height ending at screenFrame.maxY(), converted to Qt and device
    // pixels; only its height is used.
    const QRect band = VEX11::logicalToDevice(
        VECoordinates::toQt(VERect(screenFrame.x(), screenFrame.maxY() - height, screenFrame.width(), height)));
    const auto strut = topStrutPartial(screen, band.height());
    // Value 2 is the top edge; a strip that comes to no rows fails and nothing is stored.
    if (strut[2] == 0)
        return false;
    // The filter and destroyed handler are added once; insert replaces the stored strut so a later
    // new native window gets the latest one.
    if (!mStruts.contains(window)) {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this, window] { mStruts.remove(window); });
    }
    mStruts.insert(window, strut);
    writeStrut(window, strut);
    return true;
}

void VELinuxWindowSystem::clearReservedStrip(QWidget* window)
{
    xcb_connection_t* c = VEX11::connection();
    // Only windows with a recorded strip are touched, and the record is dropped before the X work.
    if (!topLevel(window) || !c || !mStruts.remove(window))
        return;
    // A window never created natively has no properties to delete, and nativeWindow() would create
    // one.
    if (!window->testAttribute(Qt::WA_WState_Created))
        return;
    const xcb_window_t w = nativeWindow(window);
    xcb_delete_property(c, w, VEX11::atom("_NET_WM_STRUT_PARTIAL"));
    xcb_delete_property(c, w, VEX11::atom("_NET_WM_STRUT"));
    xcb_flush(c);
}

void VELinuxWindowSystem::setWindowFrame(QWidget* window, const VERect& frame)
{
    if (!topLevel(window))
        return;
    const QRectF qt = VECoordinates::toQt(frame);
    // Each part is rounded separately and negative sizes clamp to 0: a width of -3.2 gives lround
    // -3, then 0.
    const QRect target(static_cast<int>(std::lround(qt.x())), static_cast<int>(std::lround(qt.y())),
                       std::max(0, static_cast<int>(std::lround(qt.width()))),
                       std::max(0, static_cast<int>(std::lround(qt.height()))));
    // An equal geometry is not set again, so no move or resize events are produced.
    if (window->geometry() != target)
        window->setGeometry(target);
}

void VELinuxWindowSystem::activateWindow(QWidget* window)
{
    xcb_connection_t* c = VEX11::connection();
    if (!topLevel(window) || !c || !window->isVisible())
        return;
    // Who has the keyboard now gets it back when the window is hidden; one of
    // this program's own windows does not count.
    const uint32_t owner = keyboardOwner();
    // Only a foreign owner is recorded; when one of this program's windows has the keyboard the
    // earlier record is kept.
    if (owner != XCB_NONE && !isOwnWindow(owner))
        mKeyboardOwnerBefore = owner;
    if (!mTypingWindows.contains(window)) {
        mTypingWindows.append(window);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this,
                [this] { mTypingWindows.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); }); });
    }
    if (!mFocusFilter && QCoreApplication::instance()) {
        // Qt's record of the active window does not always follow the focus
        // event of a window shown again: when the server gives the window made
        // for typing the keyboard, it becomes the active one.
        mFocusFilter = std::make_unique<FocusInFilter>(this);
        QCoreApplication::instance()->installNativeEventFilter(mFocusFilter.get());
    }
    // Through the window manager once the window is mapped (Qt asks it, for a
    // window that accepts focus), and at once when the window is on the screen
    // already (a pop-up the window manager does not know included).
    if (!window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        window->activateWindow();
    auto attributes =
        reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, nativeWindow(window)), nullptr));
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
        // With parent as revert target, focus passes to the parent if this window is unmapped.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, nativeWindow(window), XCB_CURRENT_TIME);
        xcb_flush(c);
    }
}

void VELinuxWindowSystem::setWindowOpacity(QWidget* window, double opacity)
{
    if (!topLevel(window))
        return;
    opacity = std::clamp(opacity, 0.0, 1.0);
    window->setWindowOpacity(opacity);
    // Written here as well: Qt 6 leaves the property at the first value it
    // wrote once the window is shown, and a cover faded in from 0 would stay
    // invisible under a compositing manager.
    xcb_connection_t* c = VEX11::connection();
    if (!c || !window->testAttribute(Qt::WA_WState_Created))
        return;
    // 1.0 maps to 0xffffffff; 0.5 gives 2147483647.5, which llround makes 2147483648.
    const uint32_t value = static_cast<uint32_t>(std::llround(opacity * 0xffffffffu));
    replaceCardinals(nativeWindow(window), VEX11::atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, &value, 1);
    xcb_flush(c);
}

void VELinuxWindowSystem::_returnKeyboard()
{
    xcb_connection_t* c = VEX11::connection();
    // Nothing is returned while any typing window is still visible.
    if (!c || mKeyboardOwnerBefore == XCB_NONE)
        return;
    for (const auto& typing : mTypingWindows)
        if (typing && typing->isVisible())
            return;
    // The record is cleared before the checks, so the keyboard is handed back at most once per
    // recorded owner.
    const uint32_t target = std::exchange(mKeyboardOwnerBefore, XCB_NONE);
    // The user gave the keyboard to another program meanwhile: it stays there.
    auto focus = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const xcb_window_t focused = focus ? focus->focus : XCB_NONE;
    const bool nobodys = focused == XCB_NONE || focused == XCB_INPUT_FOCUS_POINTER_ROOT ||
                         focused == VEX11::rootWindow();
    // Proceeds only when nobody or one of this program's windows holds the focus.
    if (!nobodys && !isOwnWindow(focused))
        return;
    // A window that went away or is not on the screen any more gets nothing.
    auto attributes =
        reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, target), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return;
    if (windowManagerRuns()) {
        // Through the window manager, as a pager asks (the user's own choice).
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = target;
        event.type = VEX11::atom("_NET_ACTIVE_WINDOW");
        // Source 2 marks the request as a pager's, so the window manager treats it as the user's
        // choice.
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, VEX11::rootWindow(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        // Without a window manager the focus is set directly and reverts to PointerRoot if the
        // target goes away.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

bool VELinuxWindowSystem::nativeWindowExists(QWidget* window) const
{
    xcb_connection_t* c = VEX11::connection();
    // When it cannot check (child widget, no connection, window not yet created) the answer is
    // true; false only when the server reports the window gone.
    if (!topLevel(window) || !c || !window->testAttribute(Qt::WA_WState_Created))
        return true;
    // The error, when the window is gone, comes back here rather than to Qt.
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, nativeWindow(window)), &error);
    const bool exists = reply != nullptr;
    std::free(reply);
    // free on null does nothing, so both are released whatever came back.
    std::free(error);
    return exists;
}

float VELinuxWindowSystem::reservedTopHeightOfOthers() const
{
    xcb_connection_t* c = VEX11::connection();
    const xcb_window_t root = VEX11::rootWindow();
    // Only the first screen is measured.
    const auto screens = QGuiApplication::screens();
    if (!c || root == XCB_NONE || screens.isEmpty())
        return 0;
    const QScreen* first = screens.front();
    const QRect screen = VEX11::logicalToDevice(QRectF(first->geometry()));

    // This program's own windows do not count.
    QSet<xcb_window_t> own;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->testAttribute(Qt::WA_WState_Created))
            own.insert(static_cast<xcb_window_t>(widget->internalWinId()));

    int rows = 0;
    // Keeps the largest top reservation among foreign windows, e.g. 60 rows on a screen of ratio 2
    // gives 30.
    auto consider = [&](xcb_window_t window) {
        if (own.contains(window))
            return;
        if (const auto strut = strutOf(window))
            rows = std::max(rows, topRowsReservedOnScreen(*strut, screen));
    };
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        consider(children[i]);
        // A client reparented into a window manager's frame is one level down.
        auto inner = reply(xcb_query_tree_reply(c, xcb_query_tree(c, children[i]), nullptr));
        if (!inner)
            continue;
        const xcb_window_t* grand = xcb_query_tree_children(inner.get());
        const int innerCount = xcb_query_tree_children_length(inner.get());
        for (int k = 0; k < innerCount; ++k)
            consider(grand[k]);
    }
    // A non-positive ratio is treated as 1 so the division stays finite.
    const qreal ratio = first->devicePixelRatio() > 0 ? first->devicePixelRatio() : 1.0;
    return static_cast<float>(rows / ratio);
}

bool VELinuxWindowSystem::supportsTranslucentWindows() const
{
    xcb_connection_t* c = VEX11::connection();
    if (!c)
        return false;
    // A compositing manager owns the selection named for the screen, e.g. ":0" gives
    // "_NET_WM_CM_S0".
    const std::string name = "_NET_WM_CM_S" + std::to_string(displayScreenNumber());
    const xcb_atom_t selection = VEX11::atom(name.c_str());
    if (selection == XCB_ATOM_NONE)
        return false;
    auto owner = reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    // Translucency is reported only while some client owns that selection.
    return owner && owner->owner != XCB_NONE;
}
