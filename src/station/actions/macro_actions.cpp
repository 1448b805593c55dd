/*
 * Lists the stored macros and runs one by its key. Both front-end routes meet in RunMacroByName,
 * which checks the key and leaves the "/" lines to the runner it is given.
 */
#include "station/actions/macro_actions.h"

#include <string>

#include "core/text.h"
#include "platform/settings_store.h"
#include "setup/operator_settings.h"
#include "station/actions/operator_actions.h"
#include "station/station.h"

namespace harbor {

void MacrosAction(Station& st, std::string_view, ActionReply& reply) {
    bool any = false;
    // Plain keys come first, then the shifted ones, each set counted from 1 to kMacroKeys.
    for (bool shift : {false, true})
        for (int n = 1; n <= kMacroKeys; ++n) {
            const MacroKey key{n, shift};
            const std::string text = LoadMacro(st.io.store, key);
            if (text.empty()) continue;
            any = true;
            // One line each, its line breaks written as the store keeps them.
            reply.info("MACRO", MacroKeyName(key) + " " + StoredBeaconText(text));
        }
    if (!any) reply.info("MACRO", "none set ([Macros] F1..F12 and ShiftF1..ShiftF12 in the store)");
}

void RunMacroByName(Station& st, std::string_view args, ActionReply& reply, const MacroActionRunner& runLine) {
    // The result is empty for a name that is no macro key, and nothing has run by then.
    const auto key = ParseMacroKey(Trim(args));
    if (!key) {
        reply.box("Use /macro N: 1 to 12 for F1 to F12, S1 to S12 with Shift");
        return;
    }
    RunMacro(st, *key, runLine);
}

void MacroAction(Station& st, std::string_view args, ActionReply& reply) {
    // The macro's "/" lines answer through the same reply as the command that started it.
    RunMacroByName(st, args, reply, [&](std::string_view line) { return RunOperatorAction(st, line, reply); });
}

}  // namespace harbor
