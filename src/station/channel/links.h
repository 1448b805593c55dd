// The station's side of its five links: operator requests in, the links'
// frames out to the KISS port, their events turned into pane text, status
// and button colours.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

struct Station;
struct LinkSettings;
struct Channel;
class Link;
enum class TextCut;

Link& ChannelLink(Station& st, int n);
const Link& ChannelLink(const Station& st, int n);
// The primary connection is up (connected or being released).
bool SessionActive(const Station& st);

// On TNC port `port`, or the pane's port for 0; a port that cannot carry
// it is refused in the pane, and nothing is sent.
bool ConnectChannel(Station& st, int n, std::string_view remote, const std::vector<std::string>& path = {},
                    int port = 0);
void DisconnectChannel(Station& st, int n);
void CancelChannel(Station& st, int n);
// Typed text (UTF-8) goes out in the send charset; text it cannot hold is
// not sent, and the pane says which character. True when it was sent, or
// held for the end of a transfer.
bool SendChannelText(Station& st, int n, std::string_view text);
// Where the link may cut text in the send charset between frames.
TextCut SendTextCut(const Station& st);
// "*** "☺" (U+263A) cannot be sent in Latin-1: OUTCOME (...)".
std::string RefusedNotice(const Station& st, char32_t refused, std::string_view outcome);
// A UTF-8 character the station's last frame cut short, shown by itself.
void ShowHeldStationText(Station& st, Channel& c);
// Every link forgotten without a frame: the TNC went away, the window closes.
void ResetAllLinks(Station& st);
void ResetLink(Station& st, Channel& c);
// Sends what the links produced and acts on their events, until quiet.
void DrainLinks(Station& st);
// While one lives, typed text is cut into frames only when it ends (or when
// something else drains the links): lines typed in one piece (a script's
// input, several lines at once) share frames instead of the first going out
// alone.
class InputBatch {
public:
    explicit InputBatch(Station& st);
    ~InputBatch() { end(); }
    InputBatch(const InputBatch&) = delete;
    InputBatch& operator=(const InputBatch&) = delete;
    // Ends it early, before something that must see the frames sent.
    void end();

private:
    Station& st_;
    bool ended_ = false;
};
// Links that are up or being made or ended.
int LinksInUse(const Station& st);
// Port `port`'s TNC link closed or went away: every channel's link on it
// ends, and each pane says which link ended, why, and how many typed
// characters never went out. `disc`: the TNC can still carry a DISC to each
// far station. True when the shown pane was told (its channel had a link).
bool EndLinksWithTransport(Station& st, std::string_view why, bool disc, int port = 1);
// Closing the program: DISC on every link that is up, attempts abandoned.
// Returns the characters that were still waiting to be sent.
std::size_t ReleaseAllLinks(Station& st);
// Appends converse text of the link on channel n to the session log.
void LogSession(Station& st, int n, std::string_view text);
// Link-timer step for every link.
void LinksTick(Station& st);
// Seconds until some link has timed work; none while nothing is timed.
std::optional<float> LinksDeadline(const Station& st);
// MaxFrame and PacLen for every channel's link from now on; channel 1 keeps
// its own frame size for text unless PacLen is set.
void ApplyLinkSettings(Station& st, const LinkSettings& settings);
// Applies them and keeps them in the per-user store; false when the store refused.
bool SetLinkSettings(Station& st, const LinkSettings& settings);

}  // namespace harbor
