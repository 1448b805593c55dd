// The operator's macros: F1..F12 and Shift+F1..F12 texts from the per-user
// store, their fields filled in, each line typed on the shown pane as the
// operator would, or run as an operator action when it starts with "/".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "station/tools/macro_state.h"

namespace harbor {

class SettingsStore;
struct Station;

inline constexpr int kMacroKeys = 12;

// "1".."12" or "S1".."S12" as the console takes them; "F1" and "Shift+F1"
// (or "ShiftF1", the store's key) too; any case.
std::optional<MacroKey> ParseMacroKey(std::string_view text);
// "F1" or "ShiftF1": the key in "[Macros]".
std::string MacroStoreKey(MacroKey key);
// "F1" or "Shift+F1", as the operator reads it.
std::string MacroKeyName(MacroKey key);

// Lines ended by CR; empty when not set.
std::string LoadMacro(const SettingsStore& store, MacroKey key);
// False when the store refused the value.
bool SaveMacro(SettingsStore& store, MacroKey key, std::string_view text);

// {MYCALL}, {CALL} (the shown channel's far station, while its link is in
// use), {CHANNEL} (the shown pane's number), {DATE} (YYYY-MM-DD) and {TIME}
// (HH:MM) filled in, any case; other braces stay as written.
std::string ExpandMacroLine(const Station& st, std::string_view line);

// Runs one "/name args" line; false when it did not run (its reason said).
using MacroActionRunner = std::function<bool(std::string_view line)>;

// Runs the stored macro: each line expanded, then typed on the shown pane
// and ENTER pressed, or given to `runAction` when it starts with "/" ("//"
// types a line starting with "/"). What the operator had half typed is kept
// aside meanwhile and put back. A line the keyboard refuses, or an action
// that does not run, ends the macro with a notice on the pane.
void RunMacro(Station& st, MacroKey key, const MacroActionRunner& runAction);

}  // namespace harbor
