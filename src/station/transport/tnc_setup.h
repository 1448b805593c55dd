// "Set TNC to KISS": three commands to a TNC in its text command mode, with
// pauses between them. The pauses never block: the sequence is stepped when
// each is over (TncSetupDue says when), and the window works meanwhile.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

struct Station;

// The model list, in its order; the first is selected at start.
const std::vector<std::string>& TncModels();

// The button: `model` is the list's text, `selected` whether an entry is chosen.
void CmdsetkissClick(Station& st, std::string_view model, bool selected);
bool TncSetupRunning(const Station& st);
// Seconds until the running sequence's next step; nothing when none runs.
std::optional<float> TncSetupDue(const Station& st);
// Takes the next step if its pause is over.
void TncSetupStep(Station& st);

}  // namespace harbor
