// The six panes of the converse box (monitor and channels 1..5) and the
// buttons that select them.
#pragma once

#include <string>
#include <string_view>

namespace harbor {

struct Station;

void InitPanes(Station& st);
void SelectPane(Station& st, int n);
// The status box describes the channel whose pane is shown.
void ShowChannelStatus(Station& st);
// The same after channel n changed, when the status describes it.
void StatusFollows(Station& st, int n);
void RefreshChannelButtons(Station& st);
int GetActiveTerminalChannel(const Station& st);
// Received text for channel ch lands in its pane, shown or not.
// `from` as for PrintReceived.
void AddReceivedTextToChannel(Station& st, int ch, std::string_view text, std::string_view from = {});
// The terminal's own text for channel ch, in its own colour, shown or not.
void PrintToChannel(Station& st, int ch, std::string_view text);
// The channel's button after its link came up or ended.
void UpdateChannelConnection(Station& st, int ch);
void ActivateChannelCommandMode(Station& st, int ch);
void RestoreChannelConverseMode(Station& st, int ch);
// Writes the shown pane's text, without the half-typed line, to path with
// the line breaks of a text file; says where it went or why it could not.
bool SaveShownPane(Station& st, const std::string& path);
// The "Manual Disconnect" button.
void CmdDisconnectClick(Station& st);

}  // namespace harbor
