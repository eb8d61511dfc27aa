// A small X client that says what its icon looks like only through its
// window's _NET_WM_ICON: a 16-pixel red square and a 48-pixel blue one, under
// the class VEIconClient, which no desktop entry names. It leaves on
// WM_DELETE_WINDOW.
//
//   switching_iconclient
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Returns XCB_ATOM_NONE when no reply comes; the reply is freed after its atom is copied.
xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Appends one _NET_WM_ICON entry: width, height, then side*side ARGB pixels row by row. A 16-pixel
// square adds 2 + 256 values.
void addSquare(std::vector<uint32_t>& values, uint32_t side, uint32_t argb)
{
    values.push_back(side);
    values.push_back(side);
    values.insert(values.end(), size_t(side) * side, argb);
}

} // namespace

int main()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = intern(c, "WM_DELETE_WINDOW");
    const xcb_atom_t wmPid = intern(c, "_NET_WM_PID");
    const xcb_atom_t icon = intern(c, "_NET_WM_ICON");
    char host[256] = {};
    // The size minus one leaves a terminating zero even when the name is cut short.
    gethostname(host, sizeof host - 1);
    // WM_CLASS holds the instance and then the class, each ending in a NUL. The explicit '\0'
    // characters stay in the string because they are appended as chars.
    const std::string classValue = std::string("iconclient") + '\0' + "VEIconClient" + '\0';
    const std::string title = "Icon Client";
    const uint32_t ownPid = static_cast<uint32_t>(getpid());
    std::vector<uint32_t> icons;
    addSquare(icons, 16, 0xffff0000);
    addSquare(icons, 48, 0xff0000ff);

    const xcb_window_t w = xcb_generate_id(c);
    // Values follow the order of the mask bits: background pixel, then event mask.
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 40, 40, 160, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(classValue.size()), classValue.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(std::strlen(host)), host);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmPid, XCB_ATOM_CARDINAL, 32, 1, &ownPid);
    // Format 32 with the element count: the two squares give 2 + 256 + 2 + 2304 = 2564 values.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, icon, XCB_ATOM_CARDINAL, 32, static_cast<uint32_t>(icons.size()),
                        icons.data());
    xcb_map_window(c, w);
    xcb_flush(c);
    // Blocks on events until WM_DELETE_WINDOW arrives or the connection breaks, when
    // xcb_wait_for_event returns null.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // The first data word of a WM_PROTOCOLS message names the protocol being invoked.
        const bool leave = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                           reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow;
        std::free(event);
        if (leave)
            break;
    }
    xcb_disconnect(c);
    return 0;
}
