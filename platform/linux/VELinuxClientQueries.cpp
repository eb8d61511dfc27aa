/*
 * Reads the X window properties the application table needs, in two phases: ask and
 * sendClientRequests only queue requests and return cookies, and take and collectClients later
 * wait for the replies. The requests for a whole group of windows are sent before any reply is
 * read. longs, firstLong and strings turn one property reply into 32-bit values or NUL-separated
 * text. collectClients must get the vector that sendClientRequests returned, with the same
 * withAttributes flag, because it reads exactly the cookies that were sent for each window.
 */
#include "platform/linux/VELinuxClientQueries.h"

#include <algorithm>

namespace VELinuxClientQueries {

xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, uint32_t longs)
{
    return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
}

PropertyReply take(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    // The error is freed at once, so a failed request shows only as a null reply. A property that
    // is not set comes back with type None and is also made null, so callers treat a missing
    // property and a gone window alike.
    PropertyReply reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    if (reply && reply->type == XCB_NONE)
        reply.reset();
    return reply;
}

std::vector<uint32_t> longs(const PropertyReply& reply)
{
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 12 bytes give 3 values. The max keeps a negative count from
    // becoming a huge range.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<uint32_t>(values, values + std::max(count, 0));
}

uint32_t firstLong(const PropertyReply& reply)
{
    const std::vector<uint32_t> values = longs(reply);
    return values.empty() ? 0 : values.front();
}

QStringList strings(const PropertyReply& reply)
{
    if (!reply || reply->format != 8)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    QStringList result;
    int start = 0;
    // The loop runs one step past the end so that a last string with no NUL after it is still
    // closed. Tracing "a\0b\0" (length 4) gives "a" and "b"; at i == 4, start is also 4, so the
    // final NUL adds no empty string. "a\0\0b" keeps the empty string between its two NULs.
    for (int i = 0; i <= length; ++i) {
        if (i == length || bytes[i] == '\0') {
            if (i > start || i < length)
                result << QString::fromLocal8Bit(bytes + start, i - start);
            start = i + 1;
        }
    }
    return result;
}

bool contains(const std::vector<uint32_t>& values, uint32_t value)
{
    // 0 never matches, so an atom that was never interned cannot look present.
    return value != 0 && std::find(values.begin(), values.end(), value) != values.end();
}

QStringList windowTitles(xcb_connection_t* c, const VELinuxApplicationTable::Atoms& a,
                         const std::vector<uint32_t>& windows)
{
    struct Pending {
        xcb_get_property_cookie_t netName, name;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    // Every request goes out before the first reply is taken below. Taking the replies inside this
    // loop would cost one round trip per window.
    for (const uint32_t w : windows)
        pending.push_back({ask(c, w, a.netWMName, 256), ask(c, w, XCB_ATOM_WM_NAME, 256)});
    QStringList titles;
    for (const Pending& p : pending) {
        const PropertyReply netName = take(c, p.netName);
        const PropertyReply name = take(c, p.name);
        QString title;
        if (netName && netName->format == 8)
            title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(netName.get())),
                                      xcb_get_property_value_length(netName.get()));
        if (title.isEmpty())
            title = strings(name).value(0);
        titles << title;
    }
    return titles;
}

std::vector<PendingClient> sendClientRequests(xcb_connection_t* c, const VELinuxApplicationTable::Atoms& a,
                                              const std::vector<uint32_t>& windows, bool withAttributes,
                                              const QHash<uint32_t, Identity>& identities)
{
    std::vector<PendingClient> pending;
    pending.reserve(windows.size());
    for (const uint32_t w : windows) {
        PendingClient p{};
        p.window = w;
        // p.known points into identities, so the hash must stay unchanged until collectClients has
        // read every pending entry.
        const auto known = identities.constFind(w);
        // The pid is asked every time: a window id comes back for a new window
        // once its window is gone, usually for the next client's window.
        p.pid = ask(c, w, a.wmPid, 1);
        if (known != identities.constEnd()) {
            p.known = &known.value();
        } else {
            p.machine = ask(c, w, XCB_ATOM_WM_CLIENT_MACHINE, 64);
            p.wmClass = ask(c, w, XCB_ATOM_WM_CLASS, 128);
            p.type = ask(c, w, a.wmWindowType, 32);
            p.applicationId = ask(c, w, a.gtkApplicationId, 64);
        }
        p.wmState = ask(c, w, a.wmState, 2);
        p.netState = ask(c, w, a.netWMState, 32);
        if (withAttributes)
            p.attributes = xcb_get_window_attributes(c, w);
        pending.push_back(p);
    }
    return pending;
}

std::vector<ClientInfo> collectClients(xcb_connection_t* c, const std::vector<PendingClient>& pending, bool withAttributes)
{
    std::vector<ClientInfo> infos;
    infos.reserve(pending.size());
    for (const PendingClient& p : pending) {
        ClientInfo info;
        info.window = p.window;
        info.exists = true;
        const PropertyReply pid = take(c, p.pid);
        // Replies are taken in the order the requests were sent. For a known window, the machine,
        // class, type and application-id cookies were never sent, so they are not read.
        if (p.known) {
            info.identity = *p.known;
            // A pid that differs from the known one marks the id as reused: a known pid of 1200
            // with a current pid of 1345 gives reused true. A missing pid reads as 0.
            info.reused = firstLong(pid) != p.known->pid;
        } else {
            const PropertyReply machine = take(c, p.machine);
            const PropertyReply wmClass = take(c, p.wmClass);
            const PropertyReply type = take(c, p.type);
            const PropertyReply applicationId = take(c, p.applicationId);
            info.identity.pid = firstLong(pid);
            info.identity.machine = strings(machine).value(0);
            const QStringList classNames = strings(wmClass);
            info.identity.instance = classNames.value(0);
            // WM_CLASS holds the instance and then the class, so "xterm\0XTerm\0" gives instance
            // "xterm" and class "XTerm".
            info.identity.windowClass = classNames.value(1);
            info.identity.types = longs(type);
            info.identity.applicationId = strings(applicationId).value(0);
        }
        const PropertyReply wmState = take(c, p.wmState);
        const PropertyReply netState = take(c, p.netState);
        if (withAttributes) {
            xcb_generic_error_t* error = nullptr;
            std::unique_ptr<xcb_get_window_attributes_reply_t, FreeDeleter> attributes(
                xcb_get_window_attributes_reply(c, p.attributes, &error));
            std::free(error);
            // Only with attributes can a vanished window be detected: a failed attributes reply
            // clears exists, and otherwise exists stays true.
            info.exists = attributes != nullptr;
            if (attributes) {
                info.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                info.overrideRedirect = attributes->override_redirect != 0;
            }
        }
        // Without a 32-bit value of at least 4 bytes, wmState keeps -1.
        if (wmState && wmState->format == 32 && xcb_get_property_value_length(wmState.get()) >= 4)
            info.wmState = static_cast<int>(firstLong(wmState));
        info.netStates = longs(netState);
        infos.push_back(std::move(info));
    }
    return infos;
}

} // namespace VELinuxClientQueries
