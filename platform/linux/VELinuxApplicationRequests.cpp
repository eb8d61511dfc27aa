// The requested window states of the application table: a state asked for
// stands in for the server's until the window manager has carried it out.
#include "platform/linux/VELinuxApplicationTable.h"

#include "platform/linux/VELinuxClientQueries.h"
#include "platform/linux/VEX11.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

using namespace VELinuxClientQueries;

namespace {

// How long a requested state stands in for the server's, and is watched when
// the window does not change.
constexpr qint64 kRequestedStateLifetimeMs = 2000;
// How long a window's state must stay the same before it counts as settled.
constexpr qint64 kSettleMs = 400;
// How often a request the window manager did not carry out is sent again.
constexpr int kMaxResends = 2;
// How long an activation is kept against windows restored on its way.
constexpr qint64 kActivationWatchMs = 1500;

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
    const VEApplicationHandle owner = ownerOf(window);
    requested.watched = mSnapshot.managed && owner != kVENoApplication && owner != kVEThisProgram &&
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
    const qint64 now = monotonicMs();
    const std::vector<StateQuestion> asked = _askDueRequests(c, atoms(), now);
    bool changed = false;
    std::vector<xcb_void_cookie_t> resent;
    for (const StateQuestion& question : asked)
        changed = _answerRequest(c, question, now, resent) || changed;
    for (const xcb_void_cookie_t cookie : resent)
        std::free(xcb_request_check(c, cookie));
    if (!resent.empty())
        xcb_flush(c);
    if (changed) {
        invalidate();
        // The windows restored on the way have settled: the activated one
        // goes on top again.
        if (mPendingActivation.window != 0)
            _keepActivation(true);
    }
    _scheduleRequestCheck();
}

// Asks for the WM_STATE of every watched window that has settled or whose
// watch is over.
std::vector<VELinuxApplicationTable::StateQuestion> VELinuxApplicationTable::_askDueRequests(xcb_connection_t* c,
                                                                                             const Atoms* a, qint64 now)
{
    std::vector<StateQuestion> asked;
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
    return asked;
}

// Looks at the state of a due request's window: the request ends when the
// window is gone or settled, or it is sent again (its request into `resent`).
// True when the request ended.
bool VELinuxApplicationTable::_answerRequest(xcb_connection_t* c, const StateQuestion& question, qint64 now,
                                             std::vector<xcb_void_cookie_t>& resent)
{
    xcb_generic_error_t* error = nullptr;
    PropertyReply wmState(xcb_get_property_reply(c, question.wmState, &error));
    const bool gone = error != nullptr;
    std::free(error);
    auto requested = mRequested.find(question.window);
    if (requested == mRequested.end())
        return false;
    const bool hasState = wmState && wmState->type != XCB_NONE && wmState->format == 32 &&
                          xcb_get_property_value_length(wmState.get()) >= 4;
    const uint32_t state = hasState ? firstLong(wmState) : 0;
    // Destroyed, or withdrawn by its client: never mapped again from here.
    if (gone || state == 0) {
        mRequested.erase(requested);
        return true;
    }
    const bool iconic = state == 3;
    if (iconic == requested->iconic) {
        // Settled as asked: from here on the server answers, and a
        // later change (another client's) is left alone.
        mRequested.erase(requested);
        return true;
    }
    if (requested->resends < kMaxResends) {
        resent.push_back(requestManagedState(c, question.window, requested->iconic));
        ++requested->resends;
        requested->changedAt = 0;
        requested->until = now + kRequestedStateLifetimeMs;
        return false;
    }
    // The manager keeps the other state: its answer stands.
    mRequested.erase(requested);
    return true;
}

bool VELinuxApplicationTable::_requestedIconic(uint32_t window, bool iconic)
{
    // A state asked for stands until the server shows it; a watched one for as
    // long as it is watched (the server may pass through it while older
    // requests are carried out).
    const auto requested = mRequested.find(window);
    if (requested == mRequested.end())
        return iconic;
    if (requested->watched)
        return requested->iconic;
    if (requested->iconic == iconic || requested->until <= monotonicMs()) {
        mRequested.erase(requested);
        return iconic;
    }
    return requested->iconic;
}

void VELinuxApplicationTable::_requestedWindowChanged(uint32_t window)
{
    const auto requested = mRequested.find(window);
    if (requested == mRequested.end() || !requested->watched)
        return;
    requested->changedAt = monotonicMs();
    _scheduleRequestCheck();
}

void VELinuxApplicationTable::_showApplicationOfActiveWindow()
{
    // At idle, and whenever no hide stands, nothing is asked.
    if (mHiddenByUs.isEmpty())
        return;
    const Snapshot& snapshot = refresh();
    const uint32_t active = snapshot.activeWindow;
    const VEApplicationHandle front = ownerOf(active);
    if (front == kVENoApplication || front == kVEThisProgram)
        return;
    const Application* application = snapshot.find(front);
    xcb_connection_t* c = VEX11::connection();
    xcb_ewmh_connection_t* ewmh = VEX11::ewmh();
    if (!application || !snapshot.managed || !c || !ewmh)
        return;
    // Only a window a hide iconified, brought up from elsewhere; not one the
    // manager passed the focus to before it carried out the hide (no change
    // of its state seen yet).
    const auto requested = mRequested.constFind(active);
    const bool hideOnItsWay = requested != mRequested.constEnd() && requested->iconic && requested->changedAt == 0;
    if (!mHiddenByUs.contains(active) || hideOnItsWay)
        return;
    mHiddenByUs.remove(active);
    std::vector<uint32_t> hidden;
    const std::vector<Window> ordered = byRecency(*application);
    // The least recently used first, so that the most recent ends on top.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        if (it->id != active && mHiddenByUs.remove(it->id))
            hidden.push_back(it->id);
    }
    if (hidden.empty())
        return;
    std::vector<xcb_void_cookie_t> requests;
    for (const uint32_t window : hidden) {
        noteIconic(window, false);
        requests.push_back(requestManagedState(c, window, false));
    }
    // Restoring a window may activate it: the window the user chose stays
    // active, on top.
    int screen = -1;
    for (int i = 0; i < ewmh->nb_screens; ++i) {
        if (ewmh->screens[i] && ewmh->screens[i]->root == VEX11::rootWindow())
            screen = i;
    }
    if (screen >= 0)
        xcb_ewmh_request_change_active_window(ewmh, screen, active, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, XCB_NONE);
    noteActivation(active, front);
    for (const xcb_void_cookie_t cookie : requests)
        std::free(xcb_request_check(c, cookie));
    xcb_flush(c);
    invalidate();
}

void VELinuxApplicationTable::noteActivation(uint32_t window, VEApplicationHandle application)
{
    mPendingActivation = {window, application, monotonicMs() + kActivationWatchMs, 0};
}

void VELinuxApplicationTable::_keepActivation(bool settled)
{
    if (mPendingActivation.window == 0)
        return;
    if (monotonicMs() > mPendingActivation.until || mPendingActivation.resends >= kMaxResends) {
        mPendingActivation = {};
        return;
    }
    const uint32_t active = refresh().activeWindow;
    if (active == mPendingActivation.window && !settled)
        return;
    // The user went on to another application: the activation is over.
    if (ownerOf(active) != mPendingActivation.application) {
        mPendingActivation = {};
        return;
    }
    xcb_ewmh_connection_t* ewmh = VEX11::ewmh();
    if (!ewmh)
        return;
    for (int i = 0; i < ewmh->nb_screens; ++i) {
        if (!ewmh->screens[i] || ewmh->screens[i]->root != VEX11::rootWindow())
            continue;
        // Raised as well: not every manager raises a window it is asked to
        // activate once it is shown.
        xcb_ewmh_request_restack_window(ewmh, i, mPendingActivation.window, XCB_NONE, XCB_STACK_MODE_ABOVE);
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(VEX11::connection(), mPendingActivation.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_ewmh_request_change_active_window(ewmh, i, mPendingActivation.window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, active);
    }
    xcb_flush(VEX11::connection());
    ++mPendingActivation.resends;
}
