// A small X client for the process tests: opens top-level windows that carry
// chosen properties, answers WM_DELETE_WINDOW by leaving, and otherwise waits.
//
//   processes_clients [--windows N] [--class CLASS] [--no-pid] [--dock]
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// only_if_exists is 0, so the atom is created if missing; a failed reply gives XCB_ATOM_NONE, and
// the reply is released with free as xcb requires.
xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

int main(int argc, char** argv)
{
    int windows = 1;
    std::string windowClass = "VEClient";
    bool pid = true;
    bool dock = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag missing its value and any unknown argument are ignored; a non-numeric count gives
        // 0 through atoi, and then no window is opened.
        if (arg == "--windows" && i + 1 < argc)
            windows = std::atoi(argv[++i]);
        else if (arg == "--class" && i + 1 < argc)
            windowClass = argv[++i];
        else if (arg == "--no-pid")
            pid = false;
        else if (arg == "--dock")
            dock = true;
    }
    // A null display name makes xcb use the DISPLAY environment variable.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    // Only the first screen is used.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = intern(c, "WM_DELETE_WINDOW");
    const xcb_atom_t wmPid = intern(c, "_NET_WM_PID");
    const xcb_atom_t type = intern(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t typeDock = intern(c, "_NET_WM_WINDOW_TYPE_DOCK");
    char host[256] = {};
    // The buffer is zero-filled and one byte is held back, so the name stays terminated even if it
    // is cut short.
    gethostname(host, sizeof host - 1);
    // WM_CLASS holds the instance and then the class, each ending in a NUL; the instance is always
    // "client".
    std::string classValue = std::string("client") + '\0' + windowClass + '\0';
    const uint32_t ownPid = static_cast<uint32_t>(getpid());
    for (int i = 0; i < windows; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        // Values must follow the bit order of the mask: background pixel first, then event mask.
        const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        // Each window is 120 by 80 and is placed 30 pixels further right and down than the one
        // before.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 20 + 30 * i, 20 + 30 * i, 120, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const std::string title = windowClass + " " + std::to_string(i + 1);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(title.size()), title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(classValue.size()), classValue.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(std::strlen(host)), host);
        // Announcing WM_DELETE_WINDOW makes a close request arrive as a client message instead of
        // a killed connection.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        if (pid)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmPid, XCB_ATOM_CARDINAL, 32, 1, &ownPid);
        if (dock)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, type, XCB_ATOM_ATOM, 32, 1, &typeDock);
        xcb_map_window(c, w);
    }
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        // The high bit marks events sent with SendEvent, so it is masked off before the type is
        // compared; any other event is dropped, and a lost connection returns null and ends the
        // loop.
        const bool leave = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                           reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow;
        std::free(event);
        if (leave)
            break;
    }
    xcb_disconnect(c);
    return 0;
}
