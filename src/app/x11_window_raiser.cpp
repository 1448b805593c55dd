/*
 * Finds a window by its exact title on an X display and brings it to the front, over a libxcb
 * connection opened for that one call. The display's screens are taken in turn. Where a window
 * manager answers, its client list is searched and the manager is asked to activate the match;
 * elsewhere the window tree is searched and the window is mapped, stacked and focused directly.
 * The first match ends the search. Both ways of raising only queue requests at their end, so Sync
 * must follow before the connection closes.
 */
#include "app/x11_window_raiser.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace harbor {
namespace {

// Longer titles cannot match; a hostile property cannot make us read much.
constexpr std::uint32_t kTitleReadWords = 64;
// Counted in 32-bit words, so in windows. A longer client list is cut to its first 4096 entries,
// not refused.
constexpr std::uint32_t kClientListMax = 4096;
// The WM_STATE value of an iconified window; a normal one has 1.
constexpr std::uint32_t kIconicState = 3;

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// Takes over a reply, which libxcb allocates with malloc, hence free and not delete. A failed
// request gives a null reply, so callers test the result before reading it.
template <typename T>
XcbReply<T> Own(T* reply) { return XcbReply<T>(reply, &std::free); }

struct Connection {
    // xcb_connect returns an object even when it fails, so ok() has to be asked before use, and
    // the destructor must disconnect in either case.
    explicit Connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return xcb_connection_has_error(c) == 0; }
    xcb_connection_t* c;
};

struct Atoms {
    xcb_atom_t netWmName, utf8, netClientList, netActiveWindow, netSupportingWmCheck, wmState;
};

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    // The 0 asks the server to create a name it does not know yet, so XCB_ATOM_NONE comes back
    // only when the request itself fails. Each call waits for its own round trip.
    auto reply = Own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                           nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

Atoms InternAll(xcb_connection_t* c) {
    // Filled by position: the order here must be that of the fields in Atoms.
    return {Intern(c, "_NET_WM_NAME"),          Intern(c, "UTF8_STRING"),
            Intern(c, "_NET_CLIENT_LIST"),      Intern(c, "_NET_ACTIVE_WINDOW"),
            Intern(c, "_NET_SUPPORTING_WM_CHECK"), Intern(c, "WM_STATE")};
}

// A property's 8-bit value when it is whole within the limit.
std::optional<std::string> TextProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    auto reply = Own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, kTitleReadWords), nullptr));
    // 64 words are 256 bytes: a title of 257 bytes leaves bytes_after at 1 and is refused whole,
    // not compared by its beginning. A non-empty property of another type is refused the same way,
    // as the server then sends no data and reports its full length there.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8 || reply->bytes_after != 0) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    // The value has no terminating zero, so its length has to come from the reply.
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<std::uint32_t> WordsProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                         std::uint32_t maxWords) {
    auto reply = Own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, maxWords), nullptr));
    // A property that is not there comes back with format 0, so absence, a wrong type and a failed
    // request all give an empty list.
    if (!reply || reply->format != 32 || reply->type != type) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes; a client list of three windows gives 12 / 4 = 3.
    const auto n = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
    return std::vector<std::uint32_t>(data, data + n);
}

// Compares byte for byte, case included. The older WM_NAME is asked only when the first property
// yields no value, which includes one over the read limit; a readable name that differs settles it
// as no match.
bool Titled(xcb_connection_t* c, const Atoms& a, xcb_window_t w, const std::string& title) {
    // _NET_WM_NAME wins when a client sets both.
    if (auto name = TextProperty(c, w, a.netWmName, a.utf8)) return *name == title;
    if (auto name = TextProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING)) return *name == title;
    return false;
}

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t w) {
    auto tree = Own(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    // A window may be destroyed between being listed and being asked about; it then simply has no
    // children.
    if (!tree) return {};
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(kids, kids + xcb_query_tree_children_length(tree.get()));
}

// A live window manager names itself on the root and on its own check window.
bool WindowManagerRuns(xcb_connection_t* c, const Atoms& a, xcb_window_t root) {
    const auto check = WordsProperty(c, root, a.netSupportingWmCheck, XCB_ATOM_WINDOW, 1);
    if (check.empty()) return false;
    // A manager that died can leave its property on the root. The window it names is then usually
    // gone, the request fails and the list is empty; an id since reused by another client does not
    // name itself either.
    const auto self = WordsProperty(c, check[0], a.netSupportingWmCheck, XCB_ATOM_WINDOW, 1);
    return !self.empty() && self[0] == check[0];
}

// Both are the same window when the client has no frame. The client gets the focus and the
// WM_STATE mark, while topLevel is the one to restack, as stacking only orders siblings.
struct Found {
    xcb_window_t client;
    xcb_window_t topLevel;  // the root's child that holds it
};

// The server lists children from the bottom of the stack up, so of two windows with the same title
// the lower top-level one is found.
std::optional<Found> FindInTree(xcb_connection_t* c, const Atoms& a, xcb_window_t root, const std::string& title) {
    for (xcb_window_t top : Children(c, root)) {
        if (Titled(c, a, top, title)) return Found{top, top};
        // Reparented clients sit one level down, inside their frame.
        for (xcb_window_t inner : Children(c, top))
            if (Titled(c, a, inner, title)) return Found{inner, top};
    }
    return std::nullopt;
}

// Viewable means that the window and all its ancestors are mapped, so a mapped client in an
// unmapped frame does not count.
bool Viewable(xcb_connection_t* c, xcb_window_t w) {
    auto attrs = Own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
}

void RaiseWithoutManager(xcb_connection_t* c, const Atoms& a, const Found& w) {
    // Mapping a window that is already mapped does nothing, so neither call needs a test first.
    xcb_map_window(c, w.client);
    if (w.topLevel != w.client) xcb_map_window(c, w.topLevel);
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    // With no sibling given, above means the top of the whole stack.
    xcb_configure_window(c, w.topLevel, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // Mapped: no window manager is there to keep the iconic mark true.
    const std::uint32_t normal[2] = {1, XCB_WINDOW_NONE};
    // Only an existing mark is rewritten; a client that never had WM_STATE is not given one.
    if (!WordsProperty(c, w.client, a.wmState, a.wmState, 2).empty())
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.client, a.wmState, a.wmState, 32, 2, normal);
    // Focus needs a viewable window; the round trip lets the map land first.
    if (Viewable(c, w.client))
        std::free(xcb_request_check(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, w.client, XCB_CURRENT_TIME)));
}

void RaiseThroughManager(xcb_connection_t* c, const Atoms& a, xcb_window_t root, xcb_window_t client) {
    // A map request on an iconic client asks the manager to restore it.
    const auto state = WordsProperty(c, client, a.wmState, a.wmState, 1);
    if (!state.empty() && state[0] == kIconicState) xcb_map_window(c, client);
    // The braces zero the unused data words, so the requestor's own active window, data32[2],
    // reads as none.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = client;
    ev.type = a.netActiveWindow;
    ev.data.data32[0] = 2;  // as a pager: managers do not hold it back as focus stealing
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root, where the manager listens with these masks; the client to
    // activate is named in the event's window field.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

// The server has handled all we sent once it answers; only then may the caller
// (or anyone else) expect to see the window in front.
bool Sync(Connection& conn) {
    // The answer itself is of no interest. Waiting for it also flushes the requests still buffered
    // on our side. The result tells whether the connection survived, not whether the manager
    // followed the request.
    std::free(xcb_get_input_focus_reply(conn.c, xcb_get_input_focus(conn.c), nullptr));
    return conn.ok();
}

}  // namespace

// True means that a titled window was found and the requests reached the server; false covers no
// display, no connection, no match and a connection lost on the way.
bool X11WindowRaiser::raiseWindowTitled(const std::string& title) {
    if (display_.empty()) return false;
    Connection conn(display_);
    if (!conn.ok()) return false;
    xcb_connection_t* c = conn.c;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const Atoms atoms = InternAll(c);
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens)) {
        const xcb_window_t root = screens.data->root;
        if (WindowManagerRuns(c, atoms, root)) {
            for (std::uint32_t w : WordsProperty(c, root, atoms.netClientList, XCB_ATOM_WINDOW, kClientListMax)) {
                if (!Titled(c, atoms, w, title)) continue;
                RaiseThroughManager(c, atoms, root, w);
                return Sync(conn);
            }
            // The manager's list is final for its screen: the tree is not searched as well, and
            // the next screen follows.
            continue;
        }
        if (auto found = FindInTree(c, atoms, root, title)) {
            RaiseWithoutManager(c, atoms, *found);
            return Sync(conn);
        }
    }
    return false;
}

// DISPLAY is often set in a Wayland session too, for X11 programs, so Qt's own platform decides
// first. The empty result makes raiseWindowTitled give up at once.
std::string X11DisplayForQt() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

}  // namespace harbor
