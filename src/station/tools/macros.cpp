/*
 * Loads, saves and runs the texts kept under the function keys. RunMacro splits a text into lines,
 * fills in the fields in braces, and either types each line through the keyboard handler or hands
 * it to the caller's action runner. It stops at the first line that fails. The station's list of
 * running macros keeps a macro from starting inside itself.
 */
#include "station/tools/macros.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/elapsed.h"
#include "core/text.h"
#include "platform/converse_box.h"
#include "platform/settings_store.h"
#include "setup/operator_settings.h"
#include "setup/settings_files.h"
#include "station/channel/links.h"
#include "station/console/console_output.h"
#include "station/console/keyboard.h"
#include "station/station.h"

namespace harbor {

namespace {

constexpr std::string_view kMacros = "Macros";

std::optional<int> KeyNumber(std::string_view digits) {
    int n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The digits must fill the text: "3" is taken, "3x" is not.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (n < 1 || n > kMacroKeys) return std::nullopt;
    return n;
}

// The lines of a text; a line break at its end ends the last line, it adds
// no empty one.
std::vector<std::string> MacroLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break; otherwise it would leave an empty line between two lines.
            // An empty line in the middle of a text is kept and typed.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// An empty string is a known field without a value, such as CALL with no link. Nothing at all
// means an unknown name, which ExpandMacroLine leaves as written.
std::optional<std::string> FieldValue(const Station& st, std::string_view name) {
    const int n = st.panes.ActiveChannel;
    if (name == "MYCALL") return st.StationCallsign;
    if (name == "CALL") {
        if (!ChannelTable::Valid(n)) return std::string();
        const Link& link = ChannelLink(st, n);
        return link.InUse() ? link.RemoteCall() : std::string();
    }
    if (name == "CHANNEL") return std::to_string(n);
    if (name == "DATE") return st.io.clock.isoDate();
    if (name == "TIME") return TimeOfDay(st.Now());
    return std::nullopt;
}

// Typed as the operator types a line: in the input, then ENTER. False when
// the keyboard would not take it (a character the send charset cannot
// hold); the pane has said why.
bool TypeLine(Station& st, const std::string& line) {
    // The operator's half-typed line is saved before the keys go in and put back at the end, so a
    // macro does not lose it.
    const std::string draft = st.converse.input();
    int key = ' ';
    ConverseKeyPress(st, key);
    st.converse.replaceInput(line);
    key = kKeyEnter;
    ConverseKeyPress(st, key);
    // ENTER empties the input when the line is taken. This has to be read before the draft goes
    // back in.
    const bool taken = st.converse.input().empty();
    st.converse.replaceInput(draft);
    return taken;
}

}  // namespace

std::optional<MacroKey> ParseMacroKey(std::string_view text) {
    std::string t = Upper(Trim(text));
    bool shift = false;
    // Longest prefix first: "S" tried first on "SHIFT+F3" would leave "HIFT+F3", which is no key.
    // As it stands, "Shift+F3", "shiftf3" and "s3" all give F3 with Shift.
    for (std::string_view prefix : {"SHIFT+", "SHIFT", "S"}) {
        if (t.starts_with(prefix)) {
            shift = true;
            t.erase(0, prefix.size());
            break;
        }
    }
    if (t.starts_with("F")) t.erase(0, 1);
    const auto n = KeyNumber(t);
    if (!n) return std::nullopt;
    return MacroKey{*n, shift};
}

// The name a macro is stored under; a change here would leave saved macros unfound.
std::string MacroStoreKey(MacroKey key) { return (key.shift ? "ShiftF" : "F") + std::to_string(key.number); }

std::string MacroKeyName(MacroKey key) { return (key.shift ? "Shift+F" : "F") + std::to_string(key.number); }

std::string LoadMacro(const SettingsStore& store, MacroKey key) {
    // Reads back the form StoredBeaconText writes in SaveMacro, so the two must stay a pair.
    return ReadBeaconText(store.get(kStoreApp, kMacros, MacroStoreKey(key), ""));
}

bool SaveMacro(SettingsStore& store, MacroKey key, std::string_view text) {
    return store.save(kStoreApp, kMacros, MacroStoreKey(key), StoredBeaconText(text));
}

std::string ExpandMacroLine(const Station& st, std::string_view line) {
    std::string out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t open = line.find('{', at);
        // With no opening brace the npos is passed on to close, and the loop ends.
        const std::size_t close = open == std::string_view::npos ? open : line.find('}', open + 1);
        if (close == std::string_view::npos) break;
        // "{{CALL}": the first brace is text.
        const std::size_t inner = line.rfind('{', close);
        out.append(line.substr(at, inner - at));
        const auto value = FieldValue(st, Upper(line.substr(inner + 1, close - inner - 1)));
        // An unknown name is copied with its braces, so "{FOO}" stays as typed. A value put in is
        // not searched for fields again, since the scan goes on in the original line.
        out.append(value ? *value : line.substr(inner, close + 1 - inner));
        at = close + 1;
    }
    // Copies what follows the last field, including a brace that was never closed.
    out.append(line.substr(std::min(at, line.size())));
    return out;
}

void RunMacro(Station& st, MacroKey key, const MacroActionRunner& runAction) {
    const std::string name = MacroKeyName(key);
    auto& running = st.macros.running;
    // Checks the whole chain, so F1 running F2 running F1 is refused as well as F1 naming itself.
    if (std::find(running.begin(), running.end(), key) != running.end()) {
        PrintConverse(st, "*** Macro " + name + " is running already: it does not start again inside itself\r\n");
        return;
    }
    // The lines are copied before the first one runs, so saving this macro meanwhile does not
    // change the run.
    const std::vector<std::string> lines = MacroLines(LoadMacro(st.io.store, key));
    if (lines.empty()) {
        PrintConverse(st, "*** Macro " + name + " is empty\r\n");
        return;
    }
    running.push_back(key);
    std::size_t number = 0;
    for (const auto& raw : lines) {
        ++number;
        // Decided on the line as written, so a field whose value starts with a slash does not make
        // an action. "//info" is typed as "/info".
        const bool action = raw.starts_with('/') && !raw.starts_with("//");
        // Expanded just before its turn, so a field shows what the earlier lines changed, such as
        // the active channel.
        const std::string line = ExpandMacroLine(st, raw.starts_with("//") ? std::string_view(raw).substr(1) : raw);
        bool ran = false;
        if (!action) ran = TypeLine(st, line);
        else if (runAction) ran = runAction(line);
        else PrintConverse(st, "*** No operator actions here: " + line + " not run\r\n");
        if (!ran) {
            // After a failed last line there is nothing left to skip, so no stop is reported.
            if (number < lines.size())
                PrintConverse(st, "*** Macro " + name + " stopped at line " + std::to_string(number) + " of " +
                                      std::to_string(lines.size()) + "\r\n");
            break;
        }
    }
    // Reached after a stop too, since the loop breaks and does not return; otherwise the key would
    // count as running from then on.
    running.pop_back();
}

}  // namespace harbor
