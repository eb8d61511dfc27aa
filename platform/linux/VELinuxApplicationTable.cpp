#include "platform/linux/VELinuxApplicationTable.h"

#include "platform/linux/VELinuxDesktopEntries.h"
#include "platform/linux/VEX11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeDeleter>;

xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, uint32_t longs = 64)
{
    return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
}

// The reply, or null when the request failed (a window that is gone).
PropertyReply take(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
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
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<uint32_t>(values, values + std::max(count, 0));
}

uint32_t firstLong(const PropertyReply& reply)
{
    const std::vector<uint32_t> values = longs(reply);
    return values.empty() ? 0 : values.front();
}

// The strings of a text property (WM_CLASS holds two, separated by NULs).
QStringList strings(const PropertyReply& reply)
{
    if (!reply || reply->format != 8)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    QStringList result;
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i == length || bytes[i] == '\0') {
            if (i > start || i < length)
                result << QString::fromLocal8Bit(bytes + start, i - start);
            start = i + 1;
        }
    }
    return result;
}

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

struct PendingClient {
    xcb_window_t window;
    // Known from an earlier refresh: its identity is not asked again.
    const Identity* known = nullptr;
    xcb_get_property_cookie_t pid, machine, wmClass, type, wmState, netState;
    xcb_get_window_attributes_cookie_t attributes;
};

// Sends every request for the windows; nothing is read yet.
std::vector<PendingClient> sendClientRequests(xcb_connection_t* c, const VELinuxApplicationTable::Atoms& a,
                                              const std::vector<uint32_t>& windows, bool withAttributes,
                                              const QHash<uint32_t, Identity>& identities)
{
    std::vector<PendingClient> pending;
    pending.reserve(windows.size());
    for (const uint32_t w : windows) {
        PendingClient p{};
        p.window = w;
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
        if (p.known) {
            info.identity = *p.known;
            info.reused = firstLong(pid) != p.known->pid;
        } else {
            const PropertyReply machine = take(c, p.machine);
            const PropertyReply wmClass = take(c, p.wmClass);
            const PropertyReply type = take(c, p.type);
            info.identity.pid = firstLong(pid);
            info.identity.machine = strings(machine).value(0);
            const QStringList classNames = strings(wmClass);
            info.identity.instance = classNames.value(0);
            info.identity.windowClass = classNames.value(1);
            info.identity.types = longs(type);
        }
        const PropertyReply wmState = take(c, p.wmState);
        const PropertyReply netState = take(c, p.netState);
        if (withAttributes) {
            xcb_generic_error_t* error = nullptr;
            std::unique_ptr<xcb_get_window_attributes_reply_t, FreeDeleter> attributes(
                xcb_get_window_attributes_reply(c, p.attributes, &error));
            std::free(error);
            info.exists = attributes != nullptr;
            if (attributes) {
                info.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
                info.overrideRedirect = attributes->override_redirect != 0;
            }
        }
        if (wmState && wmState->format == 32 && xcb_get_property_value_length(wmState.get()) >= 4)
            info.wmState = static_cast<int>(firstLong(wmState));
        info.netStates = longs(netState);
        infos.push_back(std::move(info));
    }
    return infos;
}

bool contains(const std::vector<uint32_t>& values, uint32_t value)
{
    return value != 0 && std::find(values.begin(), values.end(), value) != values.end();
}

const QString& hostName()
{
    static const QString name = [] {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        return QString::fromLocal8Bit(host);
    }();
    return name;
}

QString executableOf(uint32_t pid)
{
    const QString link = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (link.endsWith(QLatin1String(" (deleted)")))
        return link.chopped(10);
    return link;
}

struct AtomState {
    xcb_connection_t* connection = nullptr;
    VELinuxApplicationTable::Atoms atoms;
};

} // namespace

const VELinuxApplicationTable::Atoms* VELinuxApplicationTable::atoms()
{
    static AtomState state;
    xcb_connection_t* c = VEX11::connection();
    if (!c)
        return nullptr;
    if (state.connection == c)
        return &state.atoms;
    static const char* const names[] = {
        "_NET_CLIENT_LIST",  "_NET_CLIENT_LIST_STACKING",    "_NET_ACTIVE_WINDOW",           "_NET_SUPPORTING_WM_CHECK",
        "_NET_WM_PID",       "_NET_WM_WINDOW_TYPE",          "_NET_WM_WINDOW_TYPE_DOCK",     "_NET_WM_WINDOW_TYPE_DESKTOP",
        "WM_STATE",          "_NET_WM_STATE",                "_NET_WM_STATE_HIDDEN",         "WM_CHANGE_STATE",
        "WM_PROTOCOLS",      "WM_DELETE_WINDOW"};
    constexpr size_t count = sizeof names / sizeof names[0];
    xcb_intern_atom_cookie_t cookies[count];
    for (size_t i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    uint32_t values[count] = {};
    for (size_t i = 0; i < count; ++i) {
        xcb_generic_error_t* error = nullptr;
        std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(c, cookies[i], &error));
        std::free(error);
        values[i] = reply ? reply->atom : uint32_t{XCB_ATOM_NONE};
    }
    Atoms& a = state.atoms;
    uint32_t* fields[count] = {&a.clientList,  &a.clientListStacking, &a.activeWindow,  &a.supportingWMCheck,
                               &a.wmPid,       &a.wmWindowType,       &a.typeDock,      &a.typeDesktop,
                               &a.wmState,     &a.netWMState,         &a.stateHidden,   &a.wmChangeState,
                               &a.wmProtocols, &a.wmDeleteWindow};
    for (size_t i = 0; i < count; ++i)
        *fields[i] = values[i];
    state.connection = c;
    return &state.atoms;
}

VELinuxApplicationTable& VELinuxApplicationTable::shared()
{
    static VELinuxApplicationTable table;
    return table;
}

const VELinuxApplicationTable::Application* VELinuxApplicationTable::Snapshot::find(VEProcessSerialNumber psn) const
{
    for (const Application& application : applications) {
        if (application.record.psn == psn)
            return &application;
    }
    return nullptr;
}

uint32_t VELinuxApplicationTable::Snapshot::topmostWindow(const std::vector<Window>& windows) const
{
    if (windows.empty())
        return 0;
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        for (const Window& window : windows) {
            if (window.id == *it)
                return window.id;
        }
    }
    return windows.back().id;
}

const VELinuxApplicationTable::Snapshot& VELinuxApplicationTable::current()
{
    if (mTurnSnapshotValid)
        return mSnapshot;
    return refresh();
}

namespace {

// How long a requested state stands in for the server's, and is watched when
// the window does not change.
constexpr qint64 kRequestedStateLifetimeMs = 2000;
// How long a window's state must stay the same before it counts as settled.
constexpr qint64 kSettleMs = 400;
// How often a request the window manager did not carry out is sent again.
constexpr int kMaxResends = 2;

qint64 monotonicMs()
{
    return QDeadlineTimer::current().deadline();
}

} // namespace

void VELinuxApplicationTable::noteIconic(uint32_t window, bool iconic)
{
    Requested requested;
    requested.iconic = iconic;
    requested.until = monotonicMs() + kRequestedStateLifetimeMs;
    // Only other clients' windows are watched (this program's own event masks
    // are Qt's), and only under a window manager.
    const VEProcessSerialNumber owner = ownerOf(window);
    requested.watched = mSnapshot.managed && owner != kVENoProcess && owner != kVECurrentProcess &&
                        QCoreApplication::instance() && VEX11::connection();
    mRequested.insert(window, requested);
    for (Application& application : mSnapshot.applications) {
        for (Window& w : application.windows) {
            if (w.id == window)
                w.iconic = iconic;
        }
    }
    if (requested.watched) {
        _watchRequest(window);
        _scheduleRequestCheck();
    }
}

xcb_void_cookie_t VELinuxApplicationTable::requestManagedState(xcb_connection_t* c, uint32_t window, bool iconic)
{
    const Atoms* a = atoms();
    if (!iconic || !a) {
        // Mapping an iconified window asks its manager to restore it.
        return xcb_map_window_checked(c, window);
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = a->wmChangeState;
    event.data.data32[0] = 3; // IconicState
    return xcb_send_event_checked(c, 0, VEX11::rootWindow(),
                                  XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                                  reinterpret_cast<const char*>(&event));
}

void VELinuxApplicationTable::_watchRequest(uint32_t window)
{
    _installFilter();
    if (mPropertyWatched.contains(window))
        return;
    xcb_connection_t* c = VEX11::connection();
    // The same selection the input service makes on client windows for their
    // struts; a window gone meanwhile gives an error, taken here.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask));
    if (!error)
        mPropertyWatched.insert(window);
    std::free(error);
}

void VELinuxApplicationTable::_scheduleRequestCheck()
{
    qint64 next = -1;
    for (const Requested& requested : std::as_const(mRequested)) {
        if (!requested.watched)
            continue;
        const qint64 due = requested.changedAt != 0 ? std::min(requested.changedAt + kSettleMs, requested.until)
                                                    : requested.until;
        next = next < 0 ? due : std::min(next, due);
    }
    if (next < 0) {
        if (mRequestTimer)
            mRequestTimer->stop();
        return;
    }
    if (!mRequestTimer) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        mRequestTimer = new QTimer(application);
        mRequestTimer->setSingleShot(true);
        QObject::connect(mRequestTimer, &QTimer::timeout, application, [this] { _checkRequests(); });
    }
    mRequestTimer->start(static_cast<int>(std::clamp<qint64>(next - monotonicMs(), 0, kRequestedStateLifetimeMs)));
}

void VELinuxApplicationTable::_checkRequests()
{
    xcb_connection_t* c = VEX11::connection();
    const Atoms* a = atoms();
    const qint64 now = monotonicMs();
    struct Asked {
        uint32_t window;
        xcb_get_property_cookie_t wmState;
    };
    std::vector<Asked> asked;
    for (auto it = mRequested.begin(); it != mRequested.end();) {
        const Requested& requested = *it;
        if (!requested.watched || !c || !a) {
            // A connection gone: nothing can be asked any more.
            if (requested.watched)
                it = mRequested.erase(it);
            else
                ++it;
            continue;
        }
        if ((requested.changedAt != 0 && now - requested.changedAt >= kSettleMs) || now >= requested.until)
            asked.push_back({it.key(), ask(c, it.key(), a->wmState, 2)});
        ++it;
    }
    bool changed = false;
    {
        std::vector<xcb_void_cookie_t> resent;
        for (const Asked& question : asked) {
            xcb_generic_error_t* error = nullptr;
            PropertyReply wmState(xcb_get_property_reply(c, question.wmState, &error));
            const bool gone = error != nullptr;
            std::free(error);
            auto requested = mRequested.find(question.window);
            if (requested == mRequested.end())
                continue;
            const bool hasState = wmState && wmState->type != XCB_NONE && wmState->format == 32 &&
                                  xcb_get_property_value_length(wmState.get()) >= 4;
            const uint32_t state = hasState ? firstLong(wmState) : 0;
            // Destroyed, or withdrawn by its client: never mapped again from here.
            if (gone || state == 0) {
                mRequested.erase(requested);
                changed = true;
                continue;
            }
            const bool iconic = state == 3;
            if (iconic == requested->iconic) {
                // Settled as asked: from here on the server answers, and a
                // later change (another client's) is left alone.
                mRequested.erase(requested);
                changed = true;
            } else if (requested->resends < kMaxResends) {
                resent.push_back(requestManagedState(c, question.window, requested->iconic));
                ++requested->resends;
                requested->changedAt = 0;
                requested->until = now + kRequestedStateLifetimeMs;
            } else {
                // The manager keeps the other state: its answer stands.
                mRequested.erase(requested);
                changed = true;
            }
        }
        for (const xcb_void_cookie_t cookie : resent)
            std::free(xcb_request_check(c, cookie));
        if (!resent.empty())
            xcb_flush(c);
    }
    if (changed)
        invalidate();
    _scheduleRequestCheck();
}

VEProcessSerialNumber VELinuxApplicationTable::ownerOf(uint32_t window) const
{
    if (window == 0)
        return kVENoProcess;
    return mWindowOwners.value(window, kVENoProcess);
}

const VELinuxApplicationTable::Snapshot& VELinuxApplicationTable::refresh()
{
    Snapshot snapshot;
    xcb_connection_t* c = VEX11::connection();
    const xcb_window_t root = VEX11::rootWindow();
    const Atoms* a = atoms();
    if (!c || root == XCB_NONE || !a) {
        mSnapshot = snapshot;
        mWindowOwners.clear();
        mLastClientList.clear();
        mLastCheckWindow = 0;
        return mSnapshot;
    }

    // First round: the root window's lists.
    const auto clientCookie = ask(c, root, a->clientList, 8192);
    const auto stackingCookie = ask(c, root, a->clientListStacking, 8192);
    const auto activeCookie = ask(c, root, a->activeWindow, 1);
    const auto checkCookie = ask(c, root, a->supportingWMCheck, 1);
    const std::vector<uint32_t> clientList = longs(take(c, clientCookie));
    std::vector<uint32_t> stacking = longs(take(c, stackingCookie));
    uint32_t active = firstLong(take(c, activeCookie));
    const uint32_t check = firstLong(take(c, checkCookie));

    // Second round: the manager's check window and every client together.
    xcb_get_property_cookie_t checkOfCheck{};
    if (check != 0)
        checkOfCheck = ask(c, check, a->supportingWMCheck, 1);
    std::vector<PendingClient> pending = sendClientRequests(c, *a, clientList, false, mIdentities);
    const bool managed = check != 0 && firstLong(take(c, checkOfCheck)) == check;
    std::vector<ClientInfo> clients = collectClients(c, pending, false);
    // Windows whose ids came back for new windows are asked again whole; what
    // was asked of their predecessors is forgotten.
    std::vector<uint32_t> reused;
    for (const ClientInfo& info : clients) {
        if (info.reused)
            reused.push_back(info.window);
    }
    if (!reused.empty()) {
        std::vector<ClientInfo> fresh = collectClients(c, sendClientRequests(c, *a, reused, false, {}), false);
        for (ClientInfo& info : clients) {
            if (!info.reused)
                continue;
            for (ClientInfo& again : fresh) {
                if (again.window == info.window)
                    info = std::move(again);
            }
        }
        for (const uint32_t window : reused) {
            mRequested.remove(window);
            mPropertyWatched.remove(window);
        }
    }

    if (!managed) {
        // No window manager: the root window's mapped top-level windows. The
        // lists it left behind are stale.
        clients.clear();
        stacking.clear();
        const auto focusCookie = xcb_get_input_focus(c);
        const auto treeCookie = xcb_query_tree(c, root);
        xcb_generic_error_t* error = nullptr;
        std::unique_ptr<xcb_query_tree_reply_t, FreeDeleter> tree(xcb_query_tree_reply(c, treeCookie, &error));
        std::free(error);
        std::unique_ptr<xcb_get_input_focus_reply_t, FreeDeleter> focus(xcb_get_input_focus_reply(c, focusCookie, nullptr));
        std::vector<uint32_t> children;
        if (tree) {
            const xcb_window_t* windows = xcb_query_tree_children(tree.get());
            children.assign(windows, windows + xcb_query_tree_children_length(tree.get()));
        }
        for (ClientInfo& info : collectClients(c, sendClientRequests(c, *a, children, true, {}), true)) {
            if (!info.exists || info.overrideRedirect || info.identity.windowClass.isEmpty())
                continue;
            if (!info.viewable && !mUnmappedByUs.contains(info.window))
                continue;
            stacking.push_back(info.window);
            clients.push_back(std::move(info));
        }
        active = focus ? focus->focus : 0;
        // The focus may rest on a child of a top-level window.
        for (int depth = 0; depth < 8 && active > XCB_INPUT_FOCUS_FOLLOW_KEYBOARD && !contains(stacking, active); ++depth) {
            std::unique_ptr<xcb_query_tree_reply_t, FreeDeleter> up(xcb_query_tree_reply(c, xcb_query_tree(c, active), nullptr));
            if (!up || up->parent == root || up->parent == XCB_NONE)
                break;
            active = up->parent;
        }
        // Windows that are gone need no longer be remembered.
        QSet<uint32_t> stillThere;
        for (const ClientInfo& info : clients)
            stillThere.insert(info.window);
        mUnmappedByUs.intersect(stillThere);
    }

    snapshot.managed = managed;
    snapshot.stacking = stacking;
    snapshot.activeWindow = active;
    QHash<uint32_t, VEProcessSerialNumber> owners;
    QHash<QString, size_t> groups;
    QSet<QString> seen;
    const uint32_t ownPid = static_cast<uint32_t>(getpid());
    for (const ClientInfo& info : clients) {
        if (!info.exists)
            continue;
        const bool local = info.identity.machine.isEmpty() || info.identity.machine == hostName();
        const bool dockOrDesktop = contains(info.identity.types, a->typeDock) || contains(info.identity.types, a->typeDesktop);
        // This program's windows, its docks too: with one of them active, this
        // program is in front.
        if (info.identity.pid == ownPid && local) {
            if (!dockOrDesktop)
                snapshot.ownWindows.push_back(info.window);
            owners.insert(info.window, kVECurrentProcess);
            continue;
        }
        if (dockOrDesktop)
            continue;
        // A window with neither pid nor class names no application (the window
        // manager's own prompts are such windows).
        if (info.identity.pid == 0 && info.identity.windowClass.isEmpty())
            continue;
        const QString key = info.identity.pid > 0 ? QStringLiteral("pid:%1:%2").arg(info.identity.machine).arg(info.identity.pid)
                                         : QStringLiteral("class:") + info.identity.windowClass;
        Window window;
        window.id = info.window;
        if (managed)
            window.iconic = info.wmState == 3 || (info.wmState < 0 && contains(info.netStates, a->stateHidden));
        else
            window.iconic = !info.viewable;
        // A state asked for stands until the server shows it; a watched one
        // for as long as it is watched (the server may pass through it while
        // older requests are carried out).
        if (const auto requested = mRequested.find(info.window); requested != mRequested.end()) {
            if (requested->watched)
                window.iconic = requested->iconic;
            else if (requested->iconic == window.iconic || requested->until <= monotonicMs())
                mRequested.erase(requested);
            else
                window.iconic = requested->iconic;
        }

        auto group = groups.constFind(key);
        if (group == groups.constEnd()) {
            auto known = mKnown.find(key);
            if (known == mKnown.end()) {
                Known fresh;
                fresh.psn = VEProcessSerialNumber{1, mNextSerial++};
                const QString executable = info.identity.pid > 0 && local ? executableOf(info.identity.pid) : QString();
                if (const auto entry = VELinuxDesktopEntries::entryForProgram(info.identity.windowClass, info.identity.instance, executable)) {
                    fresh.path = entry->path;
                    fresh.name = entry->name;
                } else {
                    fresh.path = !executable.isEmpty() ? executable : QStandardPaths::findExecutable(info.identity.instance);
                    fresh.name = !info.identity.windowClass.isEmpty() ? info.identity.windowClass
                                 : !info.identity.instance.isEmpty()  ? info.identity.instance
                                                             : QFileInfo(fresh.path).fileName();
                }
                known = mKnown.insert(key, fresh);
            }
            Application application;
            application.record.path = known->path;
            application.record.name = known->name;
            application.record.psn = known->psn;
            application.record.processIdentifier = info.identity.pid > 0 && local ? static_cast<qint64>(info.identity.pid) : -1;
            group = groups.insert(key, snapshot.applications.size());
            snapshot.applications.push_back(std::move(application));
            seen.insert(key);
        }
        snapshot.applications[*group].windows.push_back(window);
        owners.insert(info.window, snapshot.applications[*group].record.psn);
    }

    // An application keeps its serial number while it has windows; without a
    // window manager (for instance while one restarts) nothing is forgotten.
    if (managed) {
        for (auto it = mKnown.begin(); it != mKnown.end();) {
            if (seen.contains(it.key()))
                ++it;
            else
                it = mKnown.erase(it);
        }
    }

    mIdentities.clear();
    if (managed) {
        for (const ClientInfo& info : clients) {
            // Only complete identities are kept: a client may set its pid after
            // its window appeared, and a window that was gone (no properties) is
            // asked again should its id come back.
            if (info.identity.pid != 0)
                mIdentities.insert(info.window, info.identity);
        }
    }
    // A window id the server gives out again names a window whose events
    // were never selected.
    for (auto it = mPropertyWatched.begin(); it != mPropertyWatched.end();) {
        if (owners.contains(*it))
            ++it;
        else
            it = mPropertyWatched.erase(it);
    }
    for (auto it = mRequested.begin(); it != mRequested.end();) {
        if (owners.contains(it.key()))
            ++it;
        else
            it = mRequested.erase(it);
    }
    mWindowOwners = owners;
    mLastClientList = managed ? clientList : std::vector<uint32_t>{};
    mLastCheckWindow = managed ? check : 0;
    // Without a window manager the focus has no property to follow.
    mListsKnown = mFollowing && managed;
    mActiveKnown = mListsKnown;
    mActiveWindow = active;
    if (mListsKnown)
        _watchCheckWindow(check);
    mSnapshot = std::move(snapshot);

    // Valid for the rest of this turn of the event loop.
    if (QCoreApplication::instance()) {
        mTurnSnapshotValid = true;
        if (!mTurnResetPending) {
            mTurnResetPending = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [this] {
                mTurnSnapshotValid = false;
                mTurnResetPending = false;
            });
        }
    }
    return mSnapshot;
}

VEProcessSerialNumber VELinuxApplicationTable::frontProcess()
{
    xcb_connection_t* c = VEX11::connection();
    const xcb_window_t root = VEX11::rootWindow();
    const Atoms* a = atoms();
    if (!c || root == XCB_NONE || !a)
        return kVENoProcess;
    if (mFollowing && mFollowedConnection != c)
        mFollowing = mListsKnown = mActiveKnown = false;
    if (mListsKnown) {
        if (!mActiveKnown) {
            mActiveWindow = firstLong(take(c, ask(c, root, a->activeWindow, 1)));
            mActiveKnown = true;
        }
        return ownerOf(mActiveWindow);
    }
    if (mLastCheckWindow != 0) {
        const auto activeCookie = ask(c, root, a->activeWindow, 1);
        const auto clientCookie = ask(c, root, a->clientList, 8192);
        const auto checkCookie = ask(c, root, a->supportingWMCheck, 1);
        // The manager's own window answers only while the manager runs.
        const auto aliveCookie = ask(c, mLastCheckWindow, a->supportingWMCheck, 1);
        const uint32_t active = firstLong(take(c, activeCookie));
        const std::vector<uint32_t> clientList = longs(take(c, clientCookie));
        const uint32_t check = firstLong(take(c, checkCookie));
        const uint32_t alive = firstLong(take(c, aliveCookie));
        if (check == mLastCheckWindow && alive == check && clientList == mLastClientList)
            return ownerOf(active);
    }
    return ownerOf(refresh().activeWindow);
}

// ---- Following the root window's events -----------------------------------------

namespace {

class TableEventFilter final : public QAbstractNativeEventFilter {
public:
    explicit TableEventFilter(VELinuxApplicationTable* table) : mTable(table) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "xcb_generic_event_t" && message)
            mTable->handleEvent(message);
        return false;
    }

private:
    VELinuxApplicationTable* mTable;
};

} // namespace

int VELinuxApplicationTable::addChangeObserver(std::function<void()> callback)
{
    xcb_connection_t* c = VEX11::connection();
    if (!c || !callback || !atoms())
        return 0;
    _installFilter();
    if (!mFollowing || mFollowedConnection != c) {
        // Qt's own selection on the root window includes property changes;
        // from here on they are followed.
        mFollowing = true;
        mFollowedConnection = c;
        mListsKnown = mActiveKnown = false;
        mWatchedCheckWindow = 0;
    }
    const int identifier = mNextObserver++;
    mChangeObservers.emplace(identifier, std::move(callback));
    return identifier;
}

void VELinuxApplicationTable::_installFilter()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || mFilterApplication == application)
        return;
    if (!mFilter)
        mFilter = std::make_unique<TableEventFilter>(this);
    application->installNativeEventFilter(mFilter.get());
    mFilterApplication = application;
}

void VELinuxApplicationTable::removeChangeObserver(int identifier)
{
    mChangeObservers.erase(identifier);
}

void VELinuxApplicationTable::_watchCheckWindow(uint32_t check)
{
    if (check == mWatchedCheckWindow || check == 0)
        return;
    xcb_connection_t* c = VEX11::connection();
    if (!c)
        return;
    // The manager's window is not ours: selecting its destruction adds to what
    // others selected on it and changes nothing for them.
    // Once per manager: a manager gone meanwhile gives an error, taken here.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(xcb_request_check(c, xcb_change_window_attributes_checked(c, check, XCB_CW_EVENT_MASK, &mask)));
    mWatchedCheckWindow = check;
}

void VELinuxApplicationTable::handleEvent(const void* message)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    const Atoms* a = atoms();
    if (!a)
        return;
    if (type == XCB_PROPERTY_NOTIFY) {
        // A watched request's window changed its state: it is looked at once
        // the state has settled.
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->atom == a->wmState) {
            if (const auto requested = mRequested.find(property->window);
                requested != mRequested.end() && requested->watched) {
                requested->changedAt = monotonicMs();
                _scheduleRequestCheck();
            }
            return;
        }
    }
    if (!mFollowing)
        return;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->window != VEX11::rootWindow())
            return;
        if (property->atom == a->activeWindow)
            mActiveKnown = false;
        else if (property->atom == a->clientList || property->atom == a->supportingWMCheck)
            mListsKnown = false;
        else
            return;
    } else if (type == XCB_DESTROY_NOTIFY) {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroyed->window == 0 || destroyed->window != mWatchedCheckWindow)
            return;
        mWatchedCheckWindow = 0;
        mListsKnown = false;
    } else {
        return;
    }
    _changed();
}

void VELinuxApplicationTable::_changed()
{
    if (mChangePending || mChangeObservers.empty() || !QCoreApplication::instance())
        return;
    // Several events of one change (the active window and the client list
    // together) give one call, once the event loop has delivered them all.
    mChangePending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        mChangePending = false;
        const auto observers = mChangeObservers;
        for (const auto& [identifier, callback] : observers)
            callback();
    });
}
