// The application table's following of the root window's events, and the
// front process it answers from them.
#include "platform/linux/VELinuxApplicationTable.h"

#include "platform/linux/VELinuxClientQueries.h"
#include "platform/linux/VEX11.h"
#include "platform/VEWindowIcons.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace VELinuxClientQueries;

// Answers from three sources, cheapest first. While root events are followed and the lists are
// still known, it uses the cached active window. Otherwise, once a manager's check window is
// remembered, it checks that the last snapshot still holds. Failing both, it does a full refresh.
VEApplicationHandle VELinuxApplicationTable::frontProcess()
{
    xcb_connection_t* c = VEX11::connection();
    const xcb_window_t root = VEX11::rootWindow();
    const Atoms* a = atoms();
    // Without a connection, a root window or atoms, nothing can be asked and no application is in
    // front.
    if (!c || root == XCB_NONE || !a)
        return kVENoApplication;
    // A different connection stops the following until addChangeObserver is called again, and it
    // drops the cached lists and the active window.
    if (mFollowing && mFollowedConnection != c)
        mFollowing = mListsKnown = mActiveKnown = false;
    if (mListsKnown) {
        if (!mActiveKnown) {
            // handleEvent cleared only mActiveKnown, so the lists from the last refresh still
            // stand and just the active window is read again.
            mActiveWindow = firstLong(take(c, ask(c, root, a->activeWindow, 1)));
            mActiveKnown = true;
            noteActive(mActiveWindow);
        }
        return ownerOf(mActiveWindow);
    }
    if (mLastCheckWindow != 0) {
        // All four requests are sent before any reply is taken, so the check costs one round trip.
        const auto activeCookie = ask(c, root, a->activeWindow, 1);
        const auto clientCookie = ask(c, root, a->clientList, 8192);
        const auto checkCookie = ask(c, root, a->supportingWMCheck, 1);
        // The manager's own window answers only while the manager runs.
        const auto aliveCookie = ask(c, mLastCheckWindow, a->supportingWMCheck, 1);
        const uint32_t active = firstLong(take(c, activeCookie));
        const std::vector<uint32_t> clientList = longs(take(c, clientCookie));
        const uint32_t check = firstLong(take(c, checkCookie));
        const uint32_t alive = firstLong(take(c, aliveCookie));
        // The snapshot holds if the root names the same check window and the client list is equal
        // element by element. That window must also still name itself, which it does only while
        // its manager runs. Then only the active window is new.
        if (check == mLastCheckWindow && alive == check && clientList == mLastClientList) {
            noteActive(active);
            return ownerOf(active);
        }
    }
    return ownerOf(refresh().activeWindow);
}

namespace {

// Hands every XCB event to the table and returns false, so Qt still processes it.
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

// Returns 0 when there is no connection, callback or atoms; otherwise it follows root events on
// this connection.
int VELinuxApplicationTable::addChangeObserver(std::function<void()> callback)
{
    xcb_connection_t* c = VEX11::connection();
    if (!c || !callback || !atoms())
        return 0;
    _installFilter();
    // Changes made before now were not seen, so starting to follow, or following a new connection,
    // forgets the cached lists and the watched check window.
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

// Installs the filter once for each QCoreApplication instance. The filter object is created only
// once and reused for a later instance.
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
    // Zero means there is no manager window; the current one is selected only once.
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
    // Clearing the top bit treats events sent by another client like events from the server.
    const uint8_t type = event->response_type & 0x7f;
    const Atoms* a = atoms();
    if (!a)
        return;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        // These per-window events arrive even when the root is not followed, because windowIcon
        // and the request watch select them themselves.
        if (property->atom == a->wmState) {
            _requestedWindowChanged(property->window);
            return;
        }
        // If the server lacks the icon atom, it is XCB_ATOM_NONE and must not match; WM_HINTS
        // carries the older pixmap icon.
        if ((property->atom == a->netWMIcon && property->atom != XCB_ATOM_NONE) || property->atom == XCB_ATOM_WM_HINTS) {
            // An icon read before is read again when next asked for.
            if (mWindowIcons.remove(property->window) && mFollowing)
                _changed();
            return;
        }
    }
    // The root and destroy events below matter only to observers, so they are dropped when nothing
    // is followed.
    if (!mFollowing)
        return;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (property->window != VEX11::rootWindow())
            return;
        // A new active window leaves the lists valid. A new client list or check window
        // invalidates them, and frontProcess then reads them again.
        if (property->atom == a->activeWindow)
            mActiveKnown = false;
        else if (property->atom == a->clientList || property->atom == a->supportingWMCheck)
            mListsKnown = false;
        else
            return;
    } else if (type == XCB_DESTROY_NOTIFY) {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        // Only the destruction of the watched manager window counts, because the manager is gone.
        // A zero window never matches the unwatched state.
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
    // Nothing is scheduled while a call is pending, when there are no observers, or when no
    // application can run the timer. So _keepActivation and _showApplicationOfActiveWindow also
    // run only for observed changes.
    if (mChangePending || mChangeObservers.empty() || !QCoreApplication::instance())
        return;
    // Several events of one change (the active window and the client list
    // together) give one call, once the event loop has delivered them all.
    mChangePending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        mChangePending = false;
        _keepActivation();
        _showApplicationOfActiveWindow();
        // The observers are copied first, so a callback that adds or removes an observer does not
        // disturb the loop.
        const auto observers = mChangeObservers;
        for (const auto& [identifier, callback] : observers)
            callback();
    });
}

namespace {

// The bytes between rows of an X image of the depth and width (ZPixmap).
int imageStride(xcb_connection_t* c, int depth, int width)
{
    // Rounds each row up to the scanline pad, which is at least 8 so rows come out in whole bytes.
    // Width 48 at 32 bits per pixel with pad 32 gives 1536 bits, or 192 bytes; a 1-bit mask of
    // width 48 rounds 48 bits up to 64, or 8 bytes. A depth with no format gives 0.
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth != depth)
            continue;
        const int pad = std::max<int>(it.data->scanline_pad, 8);
        const int bits = width * it.data->bits_per_pixel;
        return (bits + pad - 1) / pad * pad / 8;
    }
    return 0;
}

// The icon an older client gives in WM_HINTS (its icon pixmap and mask), or
// a null image.
QImage hintsIcon(xcb_connection_t* c, const PropertyReply& hints)
{
    // WM_HINTS holds its flags first, the icon pixmap fourth and its mask eighth, so fewer than
    // eight values cannot be read. The mask is taken only when its flag is set.
    const std::vector<uint32_t> values = longs(hints);
    constexpr uint32_t kIconPixmapHint = 1u << 2, kIconMaskHint = 1u << 5;
    if (values.size() < 8 || !(values[0] & kIconPixmapHint) || values[3] == 0)
        return {};
    const uint32_t pixmap = values[3];
    const uint32_t mask = (values[0] & kIconMaskHint) ? values[7] : 0;
    std::unique_ptr<xcb_get_geometry_reply_t, FreeDeleter> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
    // Empty pixmaps, and any side above VEWindowIcons::kMaxSide, are refused before any pixel is
    // fetched.
    if (!geometry || geometry->width == 0 || geometry->height == 0 || geometry->width > VEWindowIcons::kMaxSide ||
        geometry->height > VEWindowIcons::kMaxSide)
        return {};
    const int width = geometry->width, height = geometry->height, depth = geometry->depth;
    // Both images are asked for before either reply is taken. The all-ones plane mask fetches
    // every plane.
    const auto imageCookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, uint16_t(width), uint16_t(height), ~0u);
    const auto maskCookie = mask ? xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, mask, 0, 0, uint16_t(width),
                                                 uint16_t(height), ~0u)
                                 : xcb_get_image_cookie_t{};
    std::unique_ptr<xcb_get_image_reply_t, FreeDeleter> image(xcb_get_image_reply(c, imageCookie, nullptr));
    std::unique_ptr<xcb_get_image_reply_t, FreeDeleter> maskImage(mask ? xcb_get_image_reply(c, maskCookie, nullptr)
                                                                       : nullptr);
    if (!image)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(c);
    // The server's byte order and bit order are passed along, so the pixels and the 1-bit mask are
    // read as the server laid them out. Negative lengths count as 0.
    const bool littleEndian = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const bool lsbFirst = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
    return VEWindowIcons::imageFromPixmap(
        xcb_get_image_data(image.get()), size_t(std::max(xcb_get_image_data_length(image.get()), 0)), width, height,
        depth, imageStride(c, depth, width), littleEndian, lsbFirst,
        maskImage ? xcb_get_image_data(maskImage.get()) : nullptr,
        maskImage ? size_t(std::max(xcb_get_image_data_length(maskImage.get()), 0)) : 0,
        maskImage ? imageStride(c, 1, width) : 0);
}

} // namespace

// Reads the icons of the application's windows, most recent first. Each window's list is cached in
// mWindowIcons, empty lists included, and the answer comes from the first window that has images.
// All requests go out in the first loop and their replies are taken in the second.
QImage VELinuxApplicationTable::windowIcon(const Application& application, int pixelSide)
{
    xcb_connection_t* c = VEX11::connection();
    const Atoms* a = atoms();
    if (!c || !a || a->netWMIcon == XCB_ATOM_NONE)
        return {};
    _installFilter();
    // Up to a 512-pixel image with a few smaller ones; a larger list is cut
    // and keeps the images that came whole.
    constexpr uint32_t kIconLongs = 2 + 512 * 512 + 2 * 2 + 256 * 256;
    const std::vector<Window> ordered = byRecency(application);
    struct Question {
        uint32_t window;
        xcb_void_cookie_t selected;
        bool selecting;
        xcb_get_property_cookie_t icon;
        xcb_get_property_cookie_t hints;
    };
    std::vector<Question> questions;
    for (const Window& window : ordered) {
        // A cached window is not asked again, even when its list is empty; handleEvent drops the
        // entry when its icon properties change.
        if (mWindowIcons.contains(window.id))
            continue;
        // Its changes are selected before it is read, so none is missed.
        const bool selecting = !mPropertyWatched.contains(window.id);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const xcb_void_cookie_t selected =
            selecting ? xcb_change_window_attributes_checked(c, window.id, XCB_CW_EVENT_MASK, &mask) : xcb_void_cookie_t{};
        questions.push_back({window.id, selected, selecting, ask(c, window.id, a->netWMIcon, kIconLongs),
                             ask(c, window.id, XCB_ATOM_WM_HINTS, 9)});
    }
    for (const Question& question : questions) {
        const PropertyReply reply = take(c, question.icon);
        std::vector<QImage> images;
        // Only 32-bit data is read; the byte length divided by 4 gives the number of values.
        if (reply && reply->format == 32) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            const int length = xcb_get_property_value_length(reply.get()) / 4;
            images = VEWindowIcons::imagesFromValues(values, size_t(std::max(length, 0)));
        }
        const PropertyReply hints = take(c, question.hints);
        // Else the pixmap of its WM_HINTS, as older clients give it.
        if (images.empty()) {
            if (QImage pixmap = hintsIcon(c, hints); !pixmap.isNull())
                images.push_back(std::move(pixmap));
        }
        if (!question.selecting) {
            // A window that is already watched is cached at once, since its later changes reach
            // handleEvent.
            mWindowIcons.insert(question.window, std::move(images));
            continue;
        }
        // A window gone meanwhile gives an error, taken here; nothing is kept of it.
        xcb_generic_error_t* error = xcb_request_check(c, question.selected);
        // The icon is cached only after its changes are selected; without that, a later icon
        // change could never remove the entry.
        if (!error) {
            mPropertyWatched.insert(question.window);
            mWindowIcons.insert(question.window, std::move(images));
        }
        std::free(error);
    }
    // The first window in recency order that has any image answers, with the image nearestImage
    // picks for pixelSide.
    for (const Window& window : ordered) {
        const auto found = mWindowIcons.constFind(window.id);
        if (found != mWindowIcons.constEnd() && !found->empty())
            return VEWindowIcons::nearestImage(*found, pixelSide);
    }
    return {};
}
