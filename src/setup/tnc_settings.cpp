/*
 * Reads and writes the two stored TNC values. Loading starts from the struct's defaults and
 * replaces one only when its stored text passes the check, so a bad entry costs a line in
 * problems, not the whole load.
 */
#include "setup/tnc_settings.h"

#include "core/text.h"
#include "platform/settings_store.h"
#include "setup/settings_files.h"
#include "setup/store_settings.h"

namespace harbor {

namespace {

constexpr std::string_view kTnc = "Tnc";

}  // namespace

TncSettings LoadTncSettings(const SettingsStore& store) {
    TncSettings s;
    const std::string protocol = Trim(store.get(kStoreApp, kTnc, "Protocol", ""));
    if (Upper(protocol) == "AGW")
        s.protocol = TncProtocol::Agw;
    else if (!protocol.empty() && Upper(protocol) != "KISS")
        s.problems.push_back("*** The stored TNC protocol " + QuotedValue(protocol) + " is not KISS or AGW - KISS is used");
    const std::string port = Trim(store.get(kStoreApp, kTnc, "RadioPort", ""));
    if (!port.empty()) {
        const auto value = ParseStoredInteger(port);
        // The range is tested before the narrowing cast: "15" is taken, while "16" leaves port 0
        // and adds a problem line.
        if (value && *value >= 0 && *value <= kMaxRadioPort)
            s.radioPort = static_cast<int>(*value);
        else
            s.problems.push_back("*** The stored radio port " + QuotedValue(port) + " is not a number from 0 to " +
                                 std::to_string(kMaxRadioPort) + " - port 0 is used");
    }
    return s;
}

bool SaveTncSettings(SettingsStore& store, const TncSettings& tnc) {
    const bool protocol = store.save(kStoreApp, kTnc, "Protocol", tnc.protocol == TncProtocol::Agw ? "AGW" : "KISS");
    // The save stands left of && so that the port is still written when the protocol was refused.
    return store.save(kStoreApp, kTnc, "RadioPort", std::to_string(tnc.radioPort)) && protocol;
}

}  // namespace harbor
