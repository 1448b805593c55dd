// A stand-in for the companion mail program's window, for the hand-off tests.
// Usage: fake_mail_window [--title T] [--iconic] [--name net|wm] [--framed]
// Prints "CLIENT TOPLEVEL" (window ids) once the window exists, then waits.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

xcb_window_t MakeWindow(xcb_connection_t* c, xcb_window_t parent, const xcb_screen_t* s, std::int16_t at,
                        std::uint16_t size) {
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {s->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, at, at, size, size, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, XCB_CW_BACK_PIXEL, values);
    return w;
}

int Usage() {
    std::fprintf(stderr, "usage: fake_mail_window [--title T] [--iconic] [--name net|wm] [--framed]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string title = "HARBOR MAIL1", name = "net";
    bool iconic = false, framed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--title" && i + 1 < argc) title = argv[++i];
        else if (arg == "--name" && i + 1 < argc) name = argv[++i];
        else if (arg == "--iconic") iconic = true;
        else if (arg == "--framed") framed = true;
        else return Usage();
    }
    if (name != "net" && name != "wm") return Usage();

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "fake_mail_window: cannot open the display\n");
        return 1;
    }
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // A frame stands for a reparenting window manager's decoration.
    const xcb_window_t top = framed ? MakeWindow(c, s->root, s, 10, 200) : xcb_window_t{XCB_WINDOW_NONE};
    const xcb_window_t client = framed ? MakeWindow(c, top, s, 5, 150) : MakeWindow(c, s->root, s, 10, 200);

    const auto length = static_cast<std::uint32_t>(title.size());
    if (name == "net")
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, client, Intern(c, "_NET_WM_NAME"), Intern(c, "UTF8_STRING"), 8,
                            length, title.data());
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, length,
                            title.data());

    if (iconic) {
        // What a window manager leaves behind when it minimizes a window: unmapped, marked iconic.
        const xcb_atom_t wmState = Intern(c, "WM_STATE");
        const std::uint32_t state[2] = {3, XCB_WINDOW_NONE};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, client, wmState, wmState, 32, 2, state);
    } else {
        xcb_map_window(c, client);
        if (framed) xcb_map_window(c, top);
    }
    // The round trip makes sure the window is there before anyone is told.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("%u %u\n", client, framed ? top : client);
    std::fflush(stdout);

    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) std::free(ev);
    xcb_disconnect(c);
    return 0;
}
