#pragma once

#include "platform/linux/VELinuxApplicationTable.h"

#include <QHash>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

// The X reads of the application table: a window's properties, and what one
// client window says about itself. Every request for a group of windows is sent
// before the first reply is read. Main thread only.
namespace VELinuxClientQueries {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeDeleter>;

// Sends a request for a property of the window (up to `longs` 32-bit units).
xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, uint32_t longs = 64);
// The reply, or null when the request failed (a window that is gone).
PropertyReply take(xcb_connection_t* c, xcb_get_property_cookie_t cookie);
// The 32-bit values of a property; empty for another format.
std::vector<uint32_t> longs(const PropertyReply& reply);
// The first 32-bit value, or 0.
uint32_t firstLong(const PropertyReply& reply);
// The strings of a text property (WM_CLASS holds two, separated by NULs).
QStringList strings(const PropertyReply& reply);
// Whether the values hold the value (never for 0).
bool contains(const std::vector<uint32_t>& values, uint32_t value);
// The titles of the windows (_NET_WM_NAME, else WM_NAME), in one round trip;
// "" for a window without one or gone.
QStringList windowTitles(xcb_connection_t* c, const VELinuxApplicationTable::Atoms& a,
                         const std::vector<uint32_t>& windows);

using Identity = VELinuxApplicationTable::Identity;

// What one client window says about itself.
struct ClientInfo {
    xcb_window_t window = XCB_NONE;
    bool exists = false;
    Identity identity;
    int wmState = -1;
    std::vector<uint32_t> netStates;
    // Known from an earlier refresh, but now another process's window: the
    // server gave the id of a window that is gone to a new one.
    bool reused = false;
    // Without a window manager only.
    bool viewable = false;
    bool overrideRedirect = false;
};

// The requests sent for one client window, whose replies are yet to be read.
struct PendingClient {
    xcb_window_t window;
    // Known from an earlier refresh: its identity is not asked again.
    const Identity* known = nullptr;
    xcb_get_property_cookie_t pid, machine, wmClass, type, wmState, netState, applicationId;
    xcb_get_window_attributes_cookie_t attributes;
};

// Sends every request for the windows; nothing is read yet. A window whose
// identity is known is asked only for its pid and states.
std::vector<PendingClient> sendClientRequests(xcb_connection_t* c, const VELinuxApplicationTable::Atoms& a,
                                              const std::vector<uint32_t>& windows, bool withAttributes,
                                              const QHash<uint32_t, Identity>& identities);
// Reads the replies of sendClientRequests, in the same order.
std::vector<ClientInfo> collectClients(xcb_connection_t* c, const std::vector<PendingClient>& pending,
                                       bool withAttributes);

} // namespace VELinuxClientQueries
