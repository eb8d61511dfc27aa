#pragma once

#include "platform/VEProcessService.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

class QCoreApplication;
class QTimer;
namespace VELinuxClientQueries {
struct ClientInfo;
}

// The running applications of the X desktop, shared by the process and
// front-process backends so that both name an application by the same handle.
//
// An application is a group of managed client windows (the window manager's
// _NET_CLIENT_LIST) across all their processes: the windows whose desktop
// entry is the same (matched through _GTK_APPLICATION_ID, WM_CLASS and the
// executable of the window's process), else the windows of one WM_CLASS class,
// else, for a window without a class, those of one executable. A process id is
// never an application's identity. Applications stand in the order of their
// first window in the client list. Docks, desktops and this program's own
// windows are left out.
//
// The table remembers the order in which windows were active (the most
// recently used first) and which windows a hide iconified: when one window of
// an application hidden so is activated from elsewhere (a task bar, a window
// manager's key), the application is shown again, its other windows with it.
//
// Without a window manager (no live _NET_SUPPORTING_WM_CHECK window) the
// mapped top-level windows of the root window that carry a WM_CLASS stand in
// for the client list, in stacking order.
//
// Every query sends all its X requests before it reads the first reply (two
// round trips for a full refresh, a third when a window id came back for a new
// window; one for the front process when the client list has not changed).
// Windows that vanish between requests are skipped.
// Main thread only.
//
// The table's work lies in three files: the refresh (VELinuxApplicationTable.cpp),
// the requested window states (VELinuxApplicationRequests.cpp) and the following
// of the root window's events with the front process (VELinuxApplicationEvents.cpp).
class VELinuxApplicationTable {
public:
    // The atoms the process backends use, interned together once per connection.
    struct Atoms {
        uint32_t clientList = 0, clientListStacking = 0, activeWindow = 0, supportingWMCheck = 0, wmPid = 0,
                 wmWindowType = 0, typeDock = 0, typeDesktop = 0, wmState = 0, netWMState = 0, stateHidden = 0,
                 wmChangeState = 0, wmProtocols = 0, wmDeleteWindow = 0, gtkApplicationId = 0, netWMName = 0,
                 netWMIcon = 0;
    };
    // Null without an X connection.
    static const Atoms* atoms();

    struct Window {
        uint32_t id = 0;
        // Iconified (WM_STATE IconicState, or _NET_WM_STATE_HIDDEN), or, without a
        // window manager, unmapped by this program.
        bool iconic = false;
    };
    struct Application {
        VELaunchedApplication record;
        // In client-list order.
        std::vector<Window> windows;
    };
    struct Snapshot {
        std::vector<Application> applications;
        // This program's own managed windows (docks excluded).
        std::vector<uint32_t> ownWindows;
        // Managed windows from bottom to top.
        std::vector<uint32_t> stacking;
        uint32_t activeWindow = 0;
        // A window manager runs.
        bool managed = false;

        const Application* find(VEApplicationHandle handle) const;
        // The application's window highest in the stacking order (0 when none).
        uint32_t topmostWindow(const std::vector<Window>& windows) const;
    };

    static VELinuxApplicationTable& shared();

    // Asks the X server afresh.
    const Snapshot& refresh();
    // The snapshot taken during the current turn of the event loop, or a fresh
    // one. Actions that change windows call invalidate().
    const Snapshot& current();
    void invalidate() { mTurnSnapshotValid = false; }
    // The application's windows, the most recently used first: in the order
    // they were last active, then the others from the top of the stacking
    // order down.
    std::vector<Window> byRecency(const Application& application) const;
    // The window is now the most recently used one.
    void noteActive(uint32_t window);
    // An activation just asked for, with windows restored on the way: some
    // window managers focus each window they restore after the request was
    // carried out. While the activated window's application stays in front,
    // for a moment, the activation is asked for again when another of its
    // windows takes the focus (twice at most).
    void noteActivation(uint32_t window, VEApplicationHandle application);
    // Windows a hide iconified, until they are shown again.
    void noteHiddenByUs(uint32_t window, bool hidden);
    bool isHiddenByUs(uint32_t window) const { return mHiddenByUs.contains(window); }
    // Records the state a request just asked for. The window manager carries it
    // out a moment later: meanwhile every answer, fresh ones included, gives
    // the state asked for.
    //
    // Under a window manager the request is then watched through the window's
    // WM_STATE changes until the window settles (its state unchanged for a
    // moment; two seconds when it does not change at all). Requests can cross:
    // a show sent while the manager has yet to carry out an earlier hide finds
    // the window still mapped and does nothing, and the hide lands last; or
    // another client asks for the other state meanwhile. Settled as asked, the
    // server answers from then on; settled on the other state, the request is
    // sent again, twice at most, and then the server's state is the answer.
    // A window that was withdrawn or destroyed is never asked again. Without a
    // window manager the requests go to the windows directly and cannot cross:
    // the state asked for stands until the server shows it, or for two seconds.
    void noteIconic(uint32_t window, bool iconic);
    // Whether a requested state still stands in for the window's: a request
    // being watched, or one the server has yet to show.
    bool isRequestPending(uint32_t window) const { return mRequested.contains(window); }
    // Asks the window manager to iconify (WM_CHANGE_STATE) or restore (map)
    // a managed client window. The request is checked: the caller takes its
    // error, for a window may be gone.
    static xcb_void_cookie_t requestManagedState(xcb_connection_t* c, uint32_t window, bool iconic);

    // The owner of the active window: an application's handle,
    // kVEThisProgram for this program's windows, kVENoApplication for none.
    // While the root window's events are followed (watchChanges) and a window
    // manager runs, no round trip at all until an event says the active window,
    // the client list or the manager changed; otherwise one round trip while
    // the client list stays the same.
    VEApplicationHandle frontProcess();
    // The next frontProcess() asks the server for the active window (one round
    // trip), even while the events say nothing changed: they may still be on
    // their way.
    void askActiveAgain() { mActiveKnown = false; }

    // Follows the root window's PropertyNotify events (_NET_ACTIVE_WINDOW,
    // _NET_CLIENT_LIST, _NET_SUPPORTING_WM_CHECK) and the DestroyNotify of the
    // manager's check window; after each change the callbacks run once, on the
    // main thread, from the event loop. False without an X connection.
    int addChangeObserver(std::function<void()> callback);
    void removeChangeObserver(int identifier);
    // An X event, from the native event filter.
    void handleEvent(const void* event);

    // The icon the application's windows carry (_NET_WM_ICON), the image
    // nearest to `pixelSide` of the most recently used window that has one;
    // null when none has. Each window's images are read once (one round trip
    // for all windows not read yet) and kept until the window changes them,
    // which its PropertyNotify says (the change observers then run), or goes.
    QImage windowIcon(const Application& application, int pixelSide);

    // Without a window manager: windows this program unmapped to hide them.
    QSet<uint32_t> mUnmappedByUs;

    // What a window says about itself that does not change while it exists.
    struct Identity {
        uint32_t pid = 0;
        QString machine;
        QString instance;
        QString windowClass;
        // _GTK_APPLICATION_ID.
        QString applicationId;
        std::vector<uint32_t> types;
        // The application it belongs to, once worked out (its grouping key).
        QString key;
    };

private:
    struct Known {
        VEApplicationHandle handle;
        QString path;
        QString name;
    };

    VEApplicationHandle ownerOf(uint32_t window) const;

    // ---- The steps of a refresh ----
    using ClientInfo = VELinuxClientQueries::ClientInfo;
    // What one refresh has read and built so far.
    struct Refresh;
    const Snapshot& _forgetAll();
    static void _readRootLists(Refresh& r);
    void _readManagedClients(Refresh& r);
    void _askReusedAgain(Refresh& r);
    void _readUnmanagedClients(Refresh& r);
    void _groupApplications(Refresh& r);
    void _addClient(Refresh& r, ClientInfo& info);
    bool _iconicState(const Refresh& r, const ClientInfo& info);
    size_t _addApplication(Refresh& r, const Identity& identity, bool local);
    const Known& _knownApplication(const Identity& identity, bool local);
    Known _newApplication(const Identity& identity, bool local);
    void _forgetGoneApplications(const Refresh& r);
    void _keepIdentities(const Refresh& r);
    void _forgetGoneWindows(const Refresh& r);
    void _keepResults(Refresh& r);
    void _keepForThisTurn();

    Snapshot mSnapshot;
    bool mTurnSnapshotValid = false;
    bool mTurnResetPending = false;
    // Applications by grouping key, for stable handles.
    QHash<QString, Known> mKnown;
    uint32_t mNextSerial = 1;
    // From the last refresh, for the cheap front-process check.
    std::vector<uint32_t> mLastClientList;
    uint32_t mLastCheckWindow = 0;
    QHash<uint32_t, VEApplicationHandle> mWindowOwners;
    // The identities of the clients of the last refresh: a window still in the
    // client list is asked only for its state and pid (a new pid: the id was
    // given to another process's new window).
    QHash<uint32_t, Identity> mIdentities;
    // Windows by how recently they were active, the most recent first.
    std::vector<uint32_t> mRecent;
    // Windows a hide iconified and nothing has shown since.
    QSet<uint32_t> mHiddenByUs;
    // The active window changed: an application hidden by this program whose
    // window came to the front from elsewhere is shown whole.
    void _showApplicationOfActiveWindow();
    // The active window changed, or the windows restored on the way settled:
    // an activation asked for stands.
    void _keepActivation(bool settled = false);
    struct PendingActivation {
        uint32_t window = 0;
        VEApplicationHandle application;
        qint64 until = 0;
        int resends = 0;
    };
    PendingActivation mPendingActivation;
    // States asked for and not yet confirmed by the server (times are
    // monotonic milliseconds).
    struct Requested {
        bool iconic = false;
        // The end of the watch (or of the hold, when not watched).
        qint64 until = 0;
        // Watched through the window's state changes (under a window manager).
        bool watched = false;
        // The last state change of the window since the request, or 0.
        qint64 changedAt = 0;
        // How often the request was sent again.
        int resends = 0;
    };
    QHash<uint32_t, Requested> mRequested;
    // Client windows whose property changes this connection selected.
    QSet<uint32_t> mPropertyWatched;
    // The images of the windows whose icon was read (empty: none).
    QHash<uint32_t, std::vector<QImage>> mWindowIcons;
    QPointer<QTimer> mRequestTimer;
    // A watched window's WM_STATE, asked for once its request is due.
    struct StateQuestion {
        uint32_t window;
        xcb_get_property_cookie_t wmState;
    };
    void _watchRequest(uint32_t window);
    void _scheduleRequestCheck();
    void _checkRequests();
    std::vector<StateQuestion> _askDueRequests(xcb_connection_t* c, const Atoms* a, qint64 now);
    bool _answerRequest(xcb_connection_t* c, const StateQuestion& question, qint64 now,
                        std::vector<xcb_void_cookie_t>& resent);
    // The state a refresh shows for a window the server shows as `iconic`:
    // the one asked for while a request stands.
    bool _requestedIconic(uint32_t window, bool iconic);
    // A window's WM_STATE changed: a watched request's window is looked at
    // once its state has settled.
    void _requestedWindowChanged(uint32_t window);
    void _installFilter();
    QPointer<QCoreApplication> mFilterApplication;

    // What the events say (valid while mFollowing): the front process can be
    // answered from mActiveWindow without asking the server.
    void _watchCheckWindow(uint32_t check);
    void _changed();
    bool mFollowing = false;
    bool mActiveKnown = false;
    bool mListsKnown = false;
    uint32_t mActiveWindow = 0;
    uint32_t mWatchedCheckWindow = 0;
    void* mFollowedConnection = nullptr;
    bool mChangePending = false;
    std::map<int, std::function<void()>> mChangeObservers;
    int mNextObserver = 1;
    std::unique_ptr<class QAbstractNativeEventFilter> mFilter;
};
