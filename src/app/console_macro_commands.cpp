/*
 * Lists the stored function-key macros, or runs one of them line by line. Lines that are console
 * commands go back to the caller's runner through a filter that refuses /quit.
 */
#include "app/console_macro_commands.h"

#include "core/text.h"
#include "platform/settings_store.h"
#include "setup/operator_settings.h"
#include "station/station.h"

namespace harbor {

bool MacroConsoleCommand(Station& st, const std::string& name, const std::string& arg,
                         const std::function<void(std::string_view)>& tagged, const MacroActionRunner& command) {
    if (name == "/MACROS") {
        bool any = false;
        // Plain keys are listed first, then the shifted ones; unset keys are skipped.
        for (bool shift : {false, true})
            for (int n = 1; n <= kMacroKeys; ++n) {
                const MacroKey key{n, shift};
                const std::string text = LoadMacro(st.io.store, key);
                if (text.empty()) continue;
                any = true;
                // One line each, its line breaks written as the store keeps them.
                tagged("MACRO: " + MacroKeyName(key) + " " + StoredBeaconText(text) + "\n");
            }
        if (!any) tagged("MACRO: none set ([Macros] F1..F12 and ShiftF1..ShiftF12 in the store)\n");
        return true;
    }
    if (name != "/MACRO") return false;
    const auto key = ParseMacroKey(arg);
    // A bad key still returns true: the command was recognised and has been answered.
    if (!key) {
        tagged("BOX: Use /macro N: 1 to 12 for F1 to F12, S1 to S12 with Shift\n");
        return true;
    }
    RunMacro(st, *key, [&](std::string_view line) {
        // The console would end under the macro's feet.
        const std::string_view word = line.substr(0, line.find(' '));
        // Upper-casing catches "/Quit" too, and cutting at the first space catches "/quit now".
        if (Upper(word) == "/QUIT") {
            tagged("BOX: A macro does not run /quit\n");
            return false;
        }
        return command(line);
    });
    return true;
}

}  // namespace harbor
