#include "platform/linux/VELinuxApplicationTable.h"

#include "platform/linux/VELinuxClientQueries.h"
#include "platform/linux/VELinuxDesktopEntries.h"
#include "platform/linux/VEX11.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

using namespace VELinuxClientQueries;

namespace {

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

// How a window names its application: its desktop entry, else its WM_CLASS
// class, else its program; a window that says none of these, its process.
struct Resolution {
    QString key;
    QString path;
    QString name;
};

Resolution resolve(const VELinuxApplicationTable::Identity& identity, bool local)
{
    const QString executable = identity.pid > 0 && local ? executableOf(identity.pid) : QString();
    const auto entry = VELinuxDesktopEntries::entryForProgram(identity.windowClass, identity.instance, executable,
                                                              identity.applicationId);
    Resolution resolution;
    if (entry) {
        resolution.key = QStringLiteral("entry:") + entry->path;
        resolution.path = entry->path;
        resolution.name = entry->name;
        return resolution;
    }
    resolution.path = !executable.isEmpty() ? executable : QStandardPaths::findExecutable(identity.instance);
    resolution.name = !identity.windowClass.isEmpty() ? identity.windowClass
                      : !identity.instance.isEmpty()  ? identity.instance
                                                      : QFileInfo(resolution.path).fileName();
    if (!identity.windowClass.isEmpty())
        resolution.key = QStringLiteral("class:") + identity.windowClass;
    else if (!executable.isEmpty())
        resolution.key = QStringLiteral("program:") + executable;
    else
        resolution.key = QStringLiteral("process:%1:%2").arg(identity.machine).arg(identity.pid);
    return resolution;
}

// The root window's children from bottom to top, and the input focus, in one
// round trip.
std::vector<uint32_t> rootChildren(xcb_connection_t* c, xcb_window_t root, uint32_t* focusWindow)
{
    const auto focusCookie = xcb_get_input_focus(c);
    const auto treeCookie = xcb_query_tree(c, root);
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<xcb_query_tree_reply_t, FreeDeleter> tree(xcb_query_tree_reply(c, treeCookie, &error));
    std::free(error);
    std::unique_ptr<xcb_get_input_focus_reply_t, FreeDeleter> focus(xcb_get_input_focus_reply(c, focusCookie, nullptr));
    *focusWindow = focus ? focus->focus : 0;
    std::vector<uint32_t> children;
    if (tree) {
        const xcb_window_t* windows = xcb_query_tree_children(tree.get());
        children.assign(windows, windows + xcb_query_tree_children_length(tree.get()));
    }
    return children;
}

// The focus may rest on a child of a top-level window: the window among
// `topLevels` that holds it (looked for up to eight levels up).
uint32_t topLevelOf(xcb_connection_t* c, xcb_window_t root, uint32_t window, const std::vector<uint32_t>& topLevels)
{
    uint32_t active = window;
    for (int depth = 0; depth < 8 && active > XCB_INPUT_FOCUS_FOLLOW_KEYBOARD && !contains(topLevels, active); ++depth) {
        std::unique_ptr<xcb_query_tree_reply_t, FreeDeleter> up(xcb_query_tree_reply(c, xcb_query_tree(c, active), nullptr));
        if (!up || up->parent == root || up->parent == XCB_NONE)
            break;
        active = up->parent;
    }
    return active;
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
        "WM_PROTOCOLS",      "WM_DELETE_WINDOW",             "_GTK_APPLICATION_ID",          "_NET_WM_NAME",
        "_NET_WM_ICON"};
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
                               &a.wmProtocols, &a.wmDeleteWindow,     &a.gtkApplicationId, &a.netWMName,
                               &a.netWMIcon};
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

const VELinuxApplicationTable::Application* VELinuxApplicationTable::Snapshot::find(VEApplicationHandle handle) const
{
    for (const Application& application : applications) {
        if (application.record.handle == handle)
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

std::vector<VELinuxApplicationTable::Window>
VELinuxApplicationTable::byRecency(const Application& application) const
{
    std::vector<Window> ordered;
    ordered.reserve(application.windows.size());
    auto take = [&](uint32_t id) {
        for (const Window& window : application.windows) {
            if (window.id == id && std::none_of(ordered.begin(), ordered.end(), [&](const Window& w) { return w.id == id; }))
                ordered.push_back(window);
        }
    };
    for (const uint32_t id : mRecent)
        take(id);
    for (auto it = mSnapshot.stacking.rbegin(); it != mSnapshot.stacking.rend(); ++it)
        take(*it);
    for (const Window& window : application.windows)
        take(window.id);
    return ordered;
}

void VELinuxApplicationTable::noteActive(uint32_t window)
{
    if (window == 0 || (!mRecent.empty() && mRecent.front() == window))
        return;
    std::erase(mRecent, window);
    mRecent.insert(mRecent.begin(), window);
}

void VELinuxApplicationTable::noteHiddenByUs(uint32_t window, bool hidden)
{
    if (hidden)
        mHiddenByUs.insert(window);
    else
        mHiddenByUs.remove(window);
}

const VELinuxApplicationTable::Snapshot& VELinuxApplicationTable::current()
{
    if (mTurnSnapshotValid)
        return mSnapshot;
    return refresh();
}

VEApplicationHandle VELinuxApplicationTable::ownerOf(uint32_t window) const
{
    if (window == 0)
        return kVENoApplication;
    return mWindowOwners.value(window, kVENoApplication);
}

// ---- The refresh, step by step ----

struct VELinuxApplicationTable::Refresh {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    const Atoms* a = nullptr;
    // What the server says.
    std::vector<uint32_t> clientList;
    std::vector<uint32_t> stacking;
    uint32_t active = 0;
    uint32_t check = 0;
    bool managed = false;
    std::vector<ClientInfo> clients;
    // What is made of it.
    Snapshot snapshot;
    QHash<uint32_t, VEApplicationHandle> owners;
    QHash<QString, size_t> groups;
    QSet<QString> seen;
    uint32_t ownPid = 0;
};

const VELinuxApplicationTable::Snapshot& VELinuxApplicationTable::refresh()
{
    Refresh r;
    r.c = VEX11::connection();
    r.root = VEX11::rootWindow();
    r.a = atoms();
    if (!r.c || r.root == XCB_NONE || !r.a)
        return _forgetAll();
    _readRootLists(r);
    _readManagedClients(r);
    if (!r.managed)
        _readUnmanagedClients(r);
    _groupApplications(r);
    _forgetGoneApplications(r);
    _keepIdentities(r);
    _forgetGoneWindows(r);
    _keepResults(r);
    _keepForThisTurn();
    return mSnapshot;
}

// Without an X connection there is nothing to show.
const VELinuxApplicationTable::Snapshot& VELinuxApplicationTable::_forgetAll()
{
    mSnapshot = Snapshot{};
    mWindowOwners.clear();
    mLastClientList.clear();
    mLastCheckWindow = 0;
    return mSnapshot;
}

// First round: the root window's lists.
void VELinuxApplicationTable::_readRootLists(Refresh& r)
{
    const auto clientCookie = ask(r.c, r.root, r.a->clientList, 8192);
    const auto stackingCookie = ask(r.c, r.root, r.a->clientListStacking, 8192);
    const auto activeCookie = ask(r.c, r.root, r.a->activeWindow, 1);
    const auto checkCookie = ask(r.c, r.root, r.a->supportingWMCheck, 1);
    r.clientList = longs(take(r.c, clientCookie));
    r.stacking = longs(take(r.c, stackingCookie));
    r.active = firstLong(take(r.c, activeCookie));
    r.check = firstLong(take(r.c, checkCookie));
}

// Second round: the manager's check window and every client together.
void VELinuxApplicationTable::_readManagedClients(Refresh& r)
{
    xcb_get_property_cookie_t checkOfCheck{};
    if (r.check != 0)
        checkOfCheck = ask(r.c, r.check, r.a->supportingWMCheck, 1);
    const std::vector<PendingClient> pending = sendClientRequests(r.c, *r.a, r.clientList, false, mIdentities);
    r.managed = r.check != 0 && firstLong(take(r.c, checkOfCheck)) == r.check;
    r.clients = collectClients(r.c, pending, false);
    _askReusedAgain(r);
}

// Windows whose ids came back for new windows are asked again whole; what was
// asked of their predecessors is forgotten.
void VELinuxApplicationTable::_askReusedAgain(Refresh& r)
{
    std::vector<uint32_t> reused;
    for (const ClientInfo& info : r.clients) {
        if (info.reused)
            reused.push_back(info.window);
    }
    if (reused.empty())
        return;
    std::vector<ClientInfo> fresh = collectClients(r.c, sendClientRequests(r.c, *r.a, reused, false, {}), false);
    for (ClientInfo& info : r.clients) {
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
        mWindowIcons.remove(window);
        mHiddenByUs.remove(window);
        std::erase(mRecent, window);
    }
}

// No window manager: the root window's mapped top-level windows stand in for
// the clients. The lists it left behind are stale.
void VELinuxApplicationTable::_readUnmanagedClients(Refresh& r)
{
    r.clients.clear();
    r.stacking.clear();
    uint32_t focus = 0;
    const std::vector<uint32_t> children = rootChildren(r.c, r.root, &focus);
    for (ClientInfo& info : collectClients(r.c, sendClientRequests(r.c, *r.a, children, true, {}), true)) {
        if (!info.exists || info.overrideRedirect || info.identity.windowClass.isEmpty())
            continue;
        if (!info.viewable && !mUnmappedByUs.contains(info.window))
            continue;
        r.stacking.push_back(info.window);
        r.clients.push_back(std::move(info));
    }
    r.active = topLevelOf(r.c, r.root, focus, r.stacking);
    // Windows that are gone need no longer be remembered.
    QSet<uint32_t> stillThere;
    for (const ClientInfo& info : r.clients)
        stillThere.insert(info.window);
    mUnmappedByUs.intersect(stillThere);
}

void VELinuxApplicationTable::_groupApplications(Refresh& r)
{
    r.snapshot.managed = r.managed;
    r.snapshot.stacking = r.stacking;
    r.snapshot.activeWindow = r.active;
    r.ownPid = static_cast<uint32_t>(getpid());
    for (ClientInfo& info : r.clients)
        _addClient(r, info);
}

// Puts a client window into its application, or among this program's own
// windows. Docks, desktops and windows that name no application stay out.
void VELinuxApplicationTable::_addClient(Refresh& r, ClientInfo& info)
{
    if (!info.exists)
        return;
    Identity& identity = info.identity;
    const bool local = identity.machine.isEmpty() || identity.machine == hostName();
    const bool dockOrDesktop = contains(identity.types, r.a->typeDock) || contains(identity.types, r.a->typeDesktop);
    // This program's windows, its docks too: with one of them active, this
    // program is in front.
    if (identity.pid == r.ownPid && local) {
        if (!dockOrDesktop)
            r.snapshot.ownWindows.push_back(info.window);
        r.owners.insert(info.window, kVEThisProgram);
        return;
    }
    if (dockOrDesktop)
        return;
    // A window with neither pid nor class names no application (the window
    // manager's own prompts are such windows).
    if (identity.pid == 0 && identity.windowClass.isEmpty())
        return;
    const Window window{info.window, _iconicState(r, info)};
    // A window new to the table (its id may have named a window that is
    // gone) was never hidden by this program. (A hidden window shown from
    // elsewhere keeps its mark until the table has shown its application.)
    if (!mWindowOwners.contains(info.window))
        mHiddenByUs.remove(info.window);
    if (identity.key.isEmpty())
        identity.key = resolve(identity, local).key;
    const auto group = r.groups.constFind(identity.key);
    const size_t index = group != r.groups.constEnd() ? *group : _addApplication(r, identity, local);
    Application& application = r.snapshot.applications[index];
    application.windows.push_back(window);
    r.owners.insert(info.window, application.record.handle);
}

// Whether the window is iconified: as the server says, or as a request asked.
bool VELinuxApplicationTable::_iconicState(const Refresh& r, const ClientInfo& info)
{
    const bool hidden = info.wmState < 0 && contains(info.netStates, r.a->stateHidden);
    const bool iconic = r.managed ? info.wmState == 3 || hidden : !info.viewable;
    return _requestedIconic(info.window, iconic);
}

// A new application of the snapshot; its index.
size_t VELinuxApplicationTable::_addApplication(Refresh& r, const Identity& identity, bool local)
{
    const QString& key = identity.key;
    const Known& known = _knownApplication(identity, local);
    Application application;
    application.record.path = known.path;
    application.record.name = known.name;
    application.record.handle = known.handle;
    application.record.processIdentifier = identity.pid > 0 && local ? static_cast<qint64>(identity.pid) : -1;
    const size_t index = r.snapshot.applications.size();
    r.groups.insert(key, index);
    r.snapshot.applications.push_back(std::move(application));
    r.seen.insert(key);
    return index;
}

// The application of a grouping key, as it was first seen.
const VELinuxApplicationTable::Known& VELinuxApplicationTable::_knownApplication(const Identity& identity, bool local)
{
    auto known = mKnown.find(identity.key);
    if (known == mKnown.end())
        known = mKnown.insert(identity.key, _newApplication(identity, local));
    return *known;
}

// An application seen for the first time: its handle, and its path and
// name from its desktop entry, else from its program.
VELinuxApplicationTable::Known VELinuxApplicationTable::_newApplication(const Identity& identity, bool local)
{
    const Resolution resolution = resolve(identity, local);
    Known fresh;
    fresh.handle = VEApplicationHandle{1, mNextSerial++};
    fresh.path = resolution.path;
    fresh.name = resolution.name;
    return fresh;
}

// An application keeps its handle while it has windows; without a
// window manager (for instance while one restarts) nothing is forgotten.
void VELinuxApplicationTable::_forgetGoneApplications(const Refresh& r)
{
    if (!r.managed)
        return;
    for (auto it = mKnown.begin(); it != mKnown.end();) {
        if (r.seen.contains(it.key()))
            ++it;
        else
            it = mKnown.erase(it);
    }
}

void VELinuxApplicationTable::_keepIdentities(const Refresh& r)
{
    mIdentities.clear();
    if (!r.managed)
        return;
    for (const ClientInfo& info : r.clients) {
        // Only complete identities are kept: a client may set its pid after
        // its window appeared, and a window that was gone (no properties) is
        // asked again should its id come back.
        if (info.identity.pid != 0)
            mIdentities.insert(info.window, info.identity);
    }
}

// A window id the server gives out again names a window whose events were
// never selected, and of which nothing was requested.
void VELinuxApplicationTable::_forgetGoneWindows(const Refresh& r)
{
    for (auto it = mPropertyWatched.begin(); it != mPropertyWatched.end();) {
        if (r.owners.contains(*it))
            ++it;
        else
            it = mPropertyWatched.erase(it);
    }
    for (auto it = mWindowIcons.begin(); it != mWindowIcons.end();) {
        if (r.owners.contains(it.key()))
            ++it;
        else
            it = mWindowIcons.erase(it);
    }
    for (auto it = mRequested.begin(); it != mRequested.end();) {
        if (r.owners.contains(it.key()))
            ++it;
        else
            it = mRequested.erase(it);
    }
    if (!r.managed)
        return;
    for (auto it = mHiddenByUs.begin(); it != mHiddenByUs.end();) {
        if (r.owners.contains(*it))
            ++it;
        else
            it = mHiddenByUs.erase(it);
    }
    std::erase_if(mRecent, [&](uint32_t window) { return !r.owners.contains(window); });
}

void VELinuxApplicationTable::_keepResults(Refresh& r)
{
    mWindowOwners = std::move(r.owners);
    mLastClientList = r.managed ? r.clientList : std::vector<uint32_t>{};
    mLastCheckWindow = r.managed ? r.check : 0;
    // Without a window manager the focus has no property to follow.
    mListsKnown = mFollowing && r.managed;
    mActiveKnown = mListsKnown;
    mActiveWindow = r.active;
    noteActive(r.active);
    if (mListsKnown)
        _watchCheckWindow(r.check);
    mSnapshot = std::move(r.snapshot);
}

// The snapshot stays valid for the rest of this turn of the event loop.
void VELinuxApplicationTable::_keepForThisTurn()
{
    if (!QCoreApplication::instance())
        return;
    mTurnSnapshotValid = true;
    if (mTurnResetPending)
        return;
    mTurnResetPending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        mTurnSnapshotValid = false;
        mTurnResetPending = false;
    });
}
