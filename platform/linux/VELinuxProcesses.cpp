/*
 * Carries out the process service on X by reading the shared application table and sending
 * requests to the server. Queries answer from Table::current(); launchedApplications refreshes the
 * table first. Changes go through _activate, showHideProcess and sendQuitEvent, which check the
 * snapshot's managed flag. With a manager they send EWMH client messages on the screen whose root
 * is ours; without one they act on the windows directly. Requests on other clients' windows are
 * gathered in a CheckedRequests, whose destruction at the end of each block collects and drops
 * their errors and then flushes. After a change the table is told what was done, so later answers
 * reflect it before the server reports it.
 */
#include "platform/linux/VELinuxProcesses.h"

#include "platform/linux/VELinuxApplicationTable.h"
#include "platform/linux/VELinuxClientQueries.h"
#include "platform/linux/VELinuxDesktopEntries.h"
#include "platform/linux/VEX11.h"
#include "platform/VEPathBytes.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace {

using Table = VELinuxApplicationTable;

// The EWMH connection and the number of the screen whose root is ours, or -1.
int ewmhScreen(xcb_ewmh_connection_t* ewmh)
{
    // Without an EWMH connection there is no screen to address, and the request helpers below send
    // nothing.
    if (!ewmh)
        return -1;
    for (int i = 0; i < ewmh->nb_screens; ++i) {
        if (ewmh->screens[i] && ewmh->screens[i]->root == VEX11::rootWindow())
            return i;
    }
    return -1;
}

// Requests made on the user's behalf, as a pager or task bar makes them:
// window managers honour them without focus-stealing checks.
void requestActivation(xcb_window_t window, xcb_window_t currentlyActive)
{
    xcb_ewmh_connection_t* ewmh = VEX11::ewmh();
    const int screen = ewmhScreen(ewmh);
    // When no EWMH screen has our root, the request is dropped without a fallback.
    if (screen >= 0)
        xcb_ewmh_request_change_active_window(ewmh, screen, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, currentlyActive);
}

void requestClose(xcb_window_t window)
{
    xcb_ewmh_connection_t* ewmh = VEX11::ewmh();
    const int screen = ewmhScreen(ewmh);
    if (screen >= 0)
        xcb_ewmh_request_close_window(ewmh, screen, window, XCB_CURRENT_TIME, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
}

// Requests on other clients' windows may fail when a window has just gone:
// their errors are collected here and dropped, with one round trip for all.
class CheckedRequests {
public:
    explicit CheckedRequests(xcb_connection_t* c) : mConnection(c) {}
    // xcb_request_check returns an error or null, so each result is freed either way. The final
    // flush sends any requests that have no cookie, such as EWMH client messages; without it they
    // could stay buffered when nothing was added.
    ~CheckedRequests()
    {
        for (const xcb_void_cookie_t cookie : mCookies)
            std::free(xcb_request_check(mConnection, cookie));
        xcb_flush(mConnection);
    }
    CheckedRequests(const CheckedRequests&) = delete;
    CheckedRequests& operator=(const CheckedRequests&) = delete;
    void add(xcb_void_cookie_t cookie) { mCookies.push_back(cookie); }

private:
    xcb_connection_t* mConnection;
    std::vector<xcb_void_cookie_t> mCookies;
};

// Raises and focuses a window without a window manager.
void activateUnmanaged(xcb_connection_t* c, CheckedRequests& requests, xcb_window_t window)
{
    Table& table = Table::shared();
    // remove() is true only for a window that a hide without a manager unmapped, so windows
    // unmapped by their own clients are never mapped here.
    if (table.mUnmappedByUs.remove(window))
        requests.add(xcb_map_window_checked(c, window));
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    requests.add(xcb_configure_window_checked(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above));
    // If the focused window goes away, focus reverts to whichever window holds the pointer.
    requests.add(xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME));
}

} // namespace

std::vector<VELaunchedApplication> VELinuxProcesses::launchedApplications()
{
    std::vector<VELaunchedApplication> result;
    for (const auto& application : Table::shared().refresh().applications)
        result.push_back(application.record);
    return result;
}

std::optional<VELaunchedApplication> VELinuxProcesses::activeApplication()
{
    Table& table = Table::shared();
    // Asked right after an activation, the answer is the server's now.
    table.askActiveAgain();
    const VEApplicationHandle front = table.frontProcess();
    // This program's own windows never count as the active application here.
    if (front == kVENoApplication || front == kVEThisProgram)
        return std::nullopt;
    if (const auto* application = table.current().find(front))
        return application->record;
    return std::nullopt;
}

std::vector<VEApplicationWindow> VELinuxProcesses::windowsOfApplication(VEApplicationHandle handle)
{
    xcb_connection_t* c = VEX11::connection();
    const Table::Atoms* a = Table::atoms();
    if (!c || !a || handle == kVENoApplication || handle == kVEThisProgram)
        return {};
    Table& table = Table::shared();
    const Table::Snapshot& snapshot = table.current();
    const auto* application = snapshot.find(handle);
    if (!application)
        return {};
    // Titles come back in the order of the ids, so title i belongs to ordered[i]. value() gives an
    // empty string when fewer titles came back than windows were asked for.
    const std::vector<Table::Window> ordered = table.byRecency(*application);
    std::vector<uint32_t> ids;
    for (const Table::Window& window : ordered)
        ids.push_back(window.id);
    const QStringList titles = VELinuxClientQueries::windowTitles(c, *a, ids);
    std::vector<VEApplicationWindow> windows;
    for (size_t i = 0; i < ordered.size(); ++i) {
        windows.push_back({ordered[i].id, titles.value(qsizetype(i)), ordered[i].id == snapshot.activeWindow,
                           ordered[i].iconic});
    }
    return windows;
}

QImage VELinuxProcesses::windowIconOfApplication(VEApplicationHandle handle, int pixelSide)
{
    if (handle == kVENoApplication || handle == kVEThisProgram || !Table::atoms())
        return {};
    Table& table = Table::shared();
    const Table::Application* application = table.current().find(handle);
    return application ? table.windowIcon(*application, pixelSide) : QImage();
}

size_t VELinuxProcesses::windowCountOfApplication(VEApplicationHandle handle)
{
    if (handle == kVENoApplication || handle == kVEThisProgram)
        return 0;
    const auto* application = Table::shared().current().find(handle);
    return application ? application->windows.size() : 0;
}

void VELinuxProcesses::setFrontProcess(VEApplicationHandle handle)
{
    _activate(handle, 0);
}

void VELinuxProcesses::setFrontWindow(VEApplicationHandle handle, quint64 window)
{
    // X window ids are 32 bits wide, so a larger value could not be a window; the check also keeps
    // the cast below from truncating it.
    if (handle == kVENoApplication || handle == kVEThisProgram || window == 0 || window > 0xffffffffULL)
        return;
    const auto* application = Table::shared().current().find(handle);
    // Only a window the table currently lists for this application is accepted.
    if (!application || std::none_of(application->windows.begin(), application->windows.end(),
                                     [&](const Table::Window& w) { return w.id == window; }))
        return;
    _activate(handle, static_cast<uint32_t>(window));
}

void VELinuxProcesses::_activate(VEApplicationHandle handle, uint32_t preferredWindow)
{
    xcb_connection_t* c = VEX11::connection();
    const Table::Atoms* a = Table::atoms();
    if (!c || !a || handle == kVENoApplication)
        return;
    Table& table = Table::shared();
    // For this program, the topmost of its own windows is activated, with no restoring and no
    // recency bookkeeping.
    if (handle == kVEThisProgram) {
        const Table::Snapshot& snapshot = table.current();
        std::vector<Table::Window> own;
        for (const uint32_t window : snapshot.ownWindows)
            own.push_back({window, false});
        const uint32_t target = snapshot.topmostWindow(own);
        if (target == 0)
            return;
        CheckedRequests requests(c);
        if (snapshot.managed)
            requestActivation(target, snapshot.activeWindow);
        else
            activateUnmanaged(c, requests, target);
        return;
    }
    const auto* found = table.current().find(handle);
    if (!found)
        return;
    // A hidden application comes back whole: every window a hide iconified is
    // restored (all of them when none is shown), not only the one activated.
    const bool hiddenByUs = std::any_of(found->windows.begin(), found->windows.end(),
                                        [&](const Table::Window& w) { return table.isHiddenByUs(w.id); });
    // An application with every window iconified counts as hidden even when no hide of ours did
    // it.
    const bool restoring = hiddenByUs || !isProcessVisible(handle);
    if (restoring)
        showHideProcess(handle, true);
    // The application is looked up again after a show, because the show notes new states in the
    // table.
    const Table::Snapshot& snapshot = table.current();
    const auto* application = snapshot.find(handle);
    if (!application)
        return;
    std::vector<Table::Window> ordered = table.byRecency(*application);
    if (preferredWindow != 0) {
        const auto preferred = std::find_if(ordered.begin(), ordered.end(),
                                            [&](const Table::Window& w) { return w.id == preferredWindow; });
        if (preferred != ordered.end())
            std::rotate(ordered.begin(), preferred, preferred + 1);
    }
    if (ordered.empty())
        return;
    // The front window is the most recently used one, or the preferred one when it was found.
    const uint32_t target = ordered.front().id;
    {
        CheckedRequests requests(c);
        xcb_ewmh_connection_t* ewmh = VEX11::ewmh();
        const int screen = ewmhScreen(ewmh);
        // The least recently used first: each raise puts a window above the
        // ones raised before it, the one to activate last (not every manager
        // raises the window it activates).
        for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
            // Iconified windows are left iconified; only the target is raised even when iconic,
            // because activation brings it back.
            if (it->iconic && it->id != target)
                continue;
            // A manager takes a raise from a pager (_NET_RESTACK_WINDOW), or
            // one the window asks for itself (a configure request): both go.
            if (snapshot.managed && screen >= 0)
                xcb_ewmh_request_restack_window(ewmh, screen, it->id, XCB_NONE, XCB_STACK_MODE_ABOVE);
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            requests.add(xcb_configure_window_checked(c, it->id, XCB_CONFIG_WINDOW_STACK_MODE, &above));
        }
        if (snapshot.managed)
            requestActivation(target, snapshot.activeWindow);
        else
            activateUnmanaged(c, requests, target);
    }
    // The activated window is restored, and the most recently used.
    table.noteIconic(target, false);
    table.noteActive(target);
    // A pending activation is recorded only when a managed show preceded it; otherwise any earlier
    // record is cleared.
    if (restoring && snapshot.managed)
        table.noteActivation(target, handle);
    else
        table.noteActivation(0, kVENoApplication);
}

int VELinuxProcesses::addChangeObserver(std::function<void()> callback)
{
    return Table::shared().addChangeObserver(std::move(callback));
}

void VELinuxProcesses::removeChangeObserver(int identifier)
{
    Table::shared().removeChangeObserver(identifier);
}

void VELinuxProcesses::showHideProcess(VEApplicationHandle handle, bool visible)
{
    xcb_connection_t* c = VEX11::connection();
    const Table::Atoms* a = Table::atoms();
    if (!c || !a || handle == kVENoApplication)
        return;
    Table& table = Table::shared();
    const Table::Snapshot& snapshot = table.current();
    const auto* application = snapshot.find(handle);
    if (!application)
        return;
    {
        CheckedRequests requests(c);
        for (const Table::Window& window : application->windows) {
            // A hide marks the windows it iconifies (ones it finds iconified
            // keep their mark); showing clears the marks.
            table.noteHiddenByUs(window.id, !visible && (!window.iconic || table.isHiddenByUs(window.id)));
            // For example, a show meets a window that is not iconic, or a hide meets one that is:
            // nothing is sent. Its hidden mark above is still updated.
            if (window.iconic != visible)
                continue; // already as asked
            table.noteIconic(window.id, !visible);
            if (visible)
                table.mUnmappedByUs.remove(window.id);
            // Without a manager a hide unmaps the window and remembers it in mUnmappedByUs, so
            // that activateUnmanaged maps it again. A show takes the same state request with or
            // without a manager.
            if (snapshot.managed || visible) {
                requests.add(Table::requestManagedState(c, window.id, !visible));
            } else {
                table.mUnmappedByUs.insert(window.id);
                requests.add(xcb_unmap_window_checked(c, window.id));
            }
        }
    }
}

bool VELinuxProcesses::isProcessVisible(VEApplicationHandle handle)
{
    if (handle == kVENoApplication)
        return false;
    const auto* application = Table::shared().current().find(handle);
    if (!application)
        return false;
    // An application with no windows is never visible.
    for (const Table::Window& window : application->windows) {
        if (!window.iconic)
            return true;
    }
    return false;
}

void VELinuxProcesses::sendQuitEvent(VEApplicationHandle handle)
{
    xcb_connection_t* c = VEX11::connection();
    const Table::Atoms* a = Table::atoms();
    if (!c || !a || handle == kVENoApplication || handle == kVEThisProgram)
        return;
    Table& table = Table::shared();
    const Table::Snapshot& snapshot = table.current();
    const auto* application = snapshot.find(handle);
    if (!application)
        return;
    {
        CheckedRequests requests(c);
        for (const Table::Window& window : application->windows) {
            if (snapshot.managed) {
                requestClose(window.id);
                continue;
            }
            // Without a manager, WM_DELETE_WINDOW is sent straight to the window. With an empty
            // event mask the event goes to the client that created the window.
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window.id;
            event.type = a->wmProtocols;
            event.data.data32[0] = a->wmDeleteWindow;
            event.data.data32[1] = XCB_CURRENT_TIME;
            requests.add(xcb_send_event_checked(c, 0, window.id, XCB_EVENT_MASK_NO_EVENT,
                                                reinterpret_cast<const char*>(&event)));
        }
    }
    // The table is marked stale, because closing windows changes it and the next read must come
    // from the server.
    table.invalidate();
}

std::optional<QString> VELinuxProcesses::fileManagerLocation()
{
    const QString entry = VELinuxDesktopEntries::defaultFileManagerEntry();
    // An empty entry means no default file manager is known.
    if (entry.isEmpty())
        return std::nullopt;
    return entry;
}

std::vector<QString> VELinuxProcesses::fileManagerLocations()
{
    return VELinuxDesktopEntries::fileManagerEntries();
}

bool VELinuxProcesses::fileExistsAtPath(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool VELinuxProcesses::launchApplication(const QString& path)
{
    return VELinuxDesktopEntries::launchApplication(path);
}

bool VELinuxProcesses::launchApplicationAction(const QString& path, const QString& action)
{
    return VELinuxDesktopEntries::launchApplicationAction(path, action);
}

bool VELinuxProcesses::openFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // A name that is not UTF-8 is opened by its real bytes.
    if (VEPathBytes::hasEscapes(path))
        return path.startsWith(QLatin1Char('/')) && VELinuxDesktopEntries::openEncodedURI(VEPathBytes::fileUri(path));
    // A relative path is resolved against the current directory before it becomes a file URL.
    return VELinuxDesktopEntries::openURI(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool VELinuxProcesses::openURL(const QUrl& url)
{
    return VELinuxDesktopEntries::openURI(url);
}

bool VELinuxProcesses::selectFile(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return false;
    if (VELinuxDesktopEntries::showItemsInFileManager({file.absoluteFilePath()}))
        return true;
    // When the file manager cannot select the item, the folder that holds it is opened instead.
    return openFile(file.absolutePath());
}

QString VELinuxProcesses::displayNameAtPath(const QString& path)
{
    if (const auto entry = VELinuxDesktopEntries::entryAtPath(path); entry && !entry->name.isEmpty())
        return entry->name;
    // Falls back to the file name, then to the path itself when that is empty, as for "/".
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

VEApplicationHandle VELinuxFrontProcess::frontProcess() const
{
    // Answers from the same shared table as VELinuxProcesses, so both services agree on the front
    // application.
    return VELinuxApplicationTable::shared().frontProcess();
}

int VELinuxFrontProcess::addChangeObserver(std::function<void()> callback)
{
    return VELinuxApplicationTable::shared().addChangeObserver(std::move(callback));
}

void VELinuxFrontProcess::removeChangeObserver(int identifier)
{
    VELinuxApplicationTable::shared().removeChangeObserver(identifier);
}
