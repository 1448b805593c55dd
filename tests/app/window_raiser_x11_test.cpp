// The mail hand-off against a real X server (Xvfb) and a real second program's window.
// HARBOR_FAKE_MAIL_WINDOW names the stand-in program; exit 77 without Xvfb.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/x11_window_raiser.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace harbor {
namespace {

// Null when the variable is unset. main refuses to run the tests then, so startFake can put the
// result straight into a string.
const char* FakeWindowProgram() { return std::getenv("HARBOR_FAKE_MAIL_WINDOW"); }

// A child process whose stdout we read; ended with SIGTERM when dropped.
class Child {
public:
    // Starts args[0], looked up in PATH, with a pipe on descriptor keepFd, or on stdout when
    // keepFd is negative. The arguments come by value because posix_spawnp wants writable char
    // pointers, which point into these copies.
    Child(std::vector<std::string> args, const std::vector<std::string>& extraEnv, int keepFd = -1) {
        int out[2];
        // pid_ and out_ keep their -1 here, so readLine returns nothing and the destructor has
        // nothing to do.
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_adddup2(&actions, out[1], keepFd >= 0 ? keepFd : STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The parent's DISPLAY is dropped, so a child sees only the display given in extraEnv and
        // cannot open windows on the desktop of whoever runs the tests.
        std::vector<std::string> env(extraEnv);
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
        // Pointers are taken only once env is complete, since adding a string could move the
        // earlier ones.
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's copy of the write end closed, read reports end of file when the child
        // dies. Left open, it would make readLine wait out its time limit instead.
        close(out[1]);
        out_ = out[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The first line the child writes, within the time limit.
    std::optional<std::string> readLine(int timeoutMs = 5000) {
        std::string line;
        while (pid_ > 0) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
            // Reading one byte at a time leaves whatever follows the newline in the pipe. If the
            // child ends in mid-line, the part read so far is dropped and the caller gets nothing.
            char ch;
            if (read(out_, &ch, 1) != 1) return std::nullopt;
            if (ch == '\n') return line;
            line += ch;
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// xcb replies are allocated with malloc and belong to the caller, so they must go back through
// free, not delete.
template <typename T>
std::unique_ptr<T, decltype(&std::free)> Own(T* p) { return {p, &std::free}; }

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    // The 0 asks the server to create the atom if nobody has used the name yet.
    auto r = Own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                       nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// client is where focus and WM_STATE are checked; top is compared with the root's children, so for
// a framed window it has to be the outer one. Both stay 0 if the fake reported nothing.
struct MailWindow {
    xcb_window_t client = 0;
    xcb_window_t top = 0;
};

class X11Handoff : public testing::Test {
protected:
    void SetUp() override {
        // Xvfb writes the display number it took to fd 3.
        xvfb_ = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24"},
            std::vector<std::string>{}, 3);
        // Xvfb reports the number once it accepts connections, so waiting for the line also
        // prevents connecting too early. A line of 99 makes the display :99.
        auto number = xvfb_->readLine(10000);
        ASSERT_TRUE(number) << "Xvfb did not start";
        display_ = ":" + *number;
        // xcb_connect never returns null, even when it fails. The error has to be asked for
        // separately, and TearDown must disconnect the object in either case.
        c_ = xcb_connect(display_.c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(c_), 0);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    void TearDown() override {
        // Clients go before the server: the fakes first, then our own connection, then Xvfb.
        fakes_.clear();
        if (c_) xcb_disconnect(c_);
        xvfb_.reset();
    }

    MailWindow startFake(std::vector<std::string> options) {
        options.insert(options.begin(), FakeWindowProgram());
        fakes_.push_back(std::make_unique<Child>(options, std::vector<std::string>{"DISPLAY=" + display_}));
        MailWindow w;
        auto line = fakes_.back()->readLine();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns
        // one.
        EXPECT_TRUE(line) << "the fake window did not start";
        if (line) std::istringstream(*line) >> w.client >> w.top;
        return w;
    }

    // A plain window over everything else, as another program's would be.
    xcb_window_t cover() {
        // The same size as the screen. A new window is stacked above its siblings, so calling this
        // after startFake puts the mail window underneath.
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 640, 480, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c_, w);
        sync();
        return w;
    }
    // A round trip to the server. It handles one connection's requests in order, so when this
    // reply arrives all earlier requests on c_ have been carried out. The reply itself is not
    // needed.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    bool viewable(xcb_window_t w) {
        auto a = Own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
        // Viewable means that the window and all its ancestors are mapped, so a client inside an
        // unmapped frame does not count.
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    xcb_window_t topmost() {
        auto tree = Own(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
        const int n = xcb_query_tree_children_length(tree.get());
        // The server lists children from bottom to top, so the last one is on top.
        return n > 0 ? xcb_query_tree_children(tree.get())[n - 1] : xcb_window_t{XCB_WINDOW_NONE};
    }
    xcb_window_t focus() {
        auto f = Own(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        return f ? f->focus : xcb_window_t{XCB_WINDOW_NONE};
    }
    std::optional<std::uint32_t> wmState(xcb_window_t w) {
        const xcb_atom_t a = Intern(c_, "WM_STATE");
        // Lengths are in units of four bytes: this asks for two values, of which the first is the
        // state. A missing property comes back with format 0 and ends as nullopt.
        auto r = Own(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, a, a, 0, 2), nullptr));
        if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return std::nullopt;
        return *static_cast<std::uint32_t*>(xcb_get_property_value(r.get()));
    }

    std::unique_ptr<Child> xvfb_;
    std::vector<std::unique_ptr<Child>> fakes_;
    std::string display_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

struct RaiseCase {
    const char* name;
    std::vector<std::string> options;
};

class X11Raise : public X11Handoff, public testing::WithParamInterface<RaiseCase> {};

TEST_P(X11Raise, ShowsTheMailWindowOnTopWithFocus) {
    const MailWindow mail = startFake(GetParam().options);
    ASSERT_NE(mail.client, 0u);
    const xcb_window_t other = cover();
    // Makes sure the mail window really starts out covered; otherwise the test could pass without
    // anything being raised.
    ASSERT_EQ(topmost(), other);

    X11WindowRaiser raiser(display_);
    EXPECT_TRUE(raiser.raiseWindowTitled("HARBOR MAIL1"));
    sync();

    EXPECT_TRUE(viewable(mail.client));
    EXPECT_EQ(topmost(), mail.top);
    EXPECT_EQ(focus(), mail.client);
    // 3 is IconicState. A window with no WM_STATE at all passes as well.
    EXPECT_NE(wmState(mail.client), std::optional<std::uint32_t>(3)) << "still marked iconic";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, X11Raise,
    testing::Values(RaiseCase{"Shown", {}}, RaiseCase{"Minimized", {"--iconic"}},
                    RaiseCase{"MinimizedOldTitle", {"--iconic", "--name", "wm"}},
                    RaiseCase{"FramedShown", {"--framed", "--name", "wm"}},
                    RaiseCase{"FramedMinimized", {"--framed", "--iconic"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One title is a character shorter than the one sought and the other a character longer, so
// matching by prefix in either direction would be caught. The first is iconic, so raising it
// wrongly would make it viewable.
TEST_F(X11Handoff, OnlyTheExactTitleIsRaised) {
    const MailWindow near = startFake({"--title", "HARBOR MAIL", "--iconic"});
    const MailWindow longer = startFake({"--title", "HARBOR MAIL12", "--name", "wm"});
    const xcb_window_t other = cover();

    X11WindowRaiser raiser(display_);
    EXPECT_FALSE(raiser.raiseWindowTitled("HARBOR MAIL1"));
    sync();
    EXPECT_FALSE(viewable(near.client));
    EXPECT_EQ(topmost(), other);
    EXPECT_NE(focus(), longer.client);
}

TEST_F(X11Handoff, NoDisplayIsNotFound) {
    EXPECT_FALSE(X11WindowRaiser("").raiseWindowTitled("HARBOR MAIL1"));
    EXPECT_FALSE(X11WindowRaiser(":65000").raiseWindowTitled("HARBOR MAIL1"));
    EXPECT_FALSE(X11WindowRaiser("no such display").raiseWindowTitled("HARBOR MAIL1"));
}

// With a window manager the request goes to it; the test plays the manager and sees what it receives.
TEST_F(X11Handoff, AsksTheWindowManagerToActivate) {
    const MailWindow mail = startFake({"--iconic"});
    const xcb_window_t check = cover();
    const xcb_atom_t supporting = Intern(c_, "_NET_SUPPORTING_WM_CHECK");
    // The sign by which programs recognise a running manager: the root names a check window, and
    // that window names itself.
    for (xcb_window_t w : {root_, check})
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, Intern(c_, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 1,
                        &mail.client);
    // Substructure redirect is what makes a client a window manager: another client's request to
    // map a child of the root arrives here as an event and is not carried out. Only one client may
    // hold it, hence the checked request.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    ASSERT_EQ(xcb_request_check(c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &mask)),
              nullptr);
    sync();

    X11WindowRaiser raiser(display_);
    EXPECT_TRUE(raiser.raiseWindowTitled("HARBOR MAIL1"));

    bool mapRequested = false, activated = false;
    const xcb_atom_t active = Intern(c_, "_NET_ACTIVE_WINDOW");
    // Waits up to 200 times 10 ms. The loop stops at the activation message, so the map request
    // must arrive before it to be seen.
    for (int waited = 0; waited < 200 && !activated; ++waited) {
        auto ev = Own(xcb_poll_for_event(c_));
        if (!ev) {
            usleep(10000);
            continue;
        }
        // The top bit only marks events sent by another client, as client messages are, so it is
        // masked off before comparing types.
        const int type = ev->response_type & 0x7f;
        if (type == XCB_MAP_REQUEST)
            mapRequested |= reinterpret_cast<xcb_map_request_event_t*>(ev.get())->window == mail.client;
        if (type == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev.get());
            // The 2 is the source indication for a request made directly by the user, as a pager
            // sends it.
            activated = m->type == active && m->window == mail.client && m->data.data32[0] == 2;
        }
    }
    EXPECT_TRUE(mapRequested);
    EXPECT_TRUE(activated);
    // The manager decides; nothing was mapped behind its back.
    EXPECT_FALSE(viewable(mail.client));
}

}  // namespace
}  // namespace harbor

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!harbor::FakeWindowProgram()) {
        std::fprintf(stderr, "harbor_x11_tests: set HARBOR_FAKE_MAIL_WINDOW\n");
        // A missing setting is an error, while 77 is the code test runners commonly take as
        // skipped.
        return 2;
    }
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
        std::printf("Xvfb is not installed: skipped\n");
        return 77;
    }
    return RUN_ALL_TESTS();
}
