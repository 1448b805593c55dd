#include "setup/operator_settings.h"

#include <algorithm>

#include "core/callsign.h"
#include "core/text.h"
#include "platform/settings_store.h"
#include "setup/settings_files.h"

namespace harbor {

namespace {

constexpr std::string_view kBeacon = "Beacon";

}  // namespace

bool LoadTimestamps(const SettingsStore& store) {
    const std::string v = Upper(Trim(store.get(kStoreApp, "Display", "Timestamps", "No")));
    return v == "YES" || v == "TRUE" || v == "ON" || v == "1";
}

bool SaveTimestamps(SettingsStore& store, bool on) {
    return store.save(kStoreApp, "Display", "Timestamps", on ? "Yes" : "No");
}

std::string StoredBeaconText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') out.append("\\\\");
        else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.append("\\n");
        } else out.push_back(c);
    }
    return out;
}

std::string ReadBeaconText(std::string_view stored) {
    std::string out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c == '\\' && i + 1 < stored.size() && (stored[i + 1] == 'n' || stored[i + 1] == 'N')) {
            out.push_back('\r');
            ++i;
        } else if (c == '\\' && i + 1 < stored.size() && stored[i + 1] == '\\') {
            out.push_back('\\');
            ++i;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') ++i;
            out.push_back('\r');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

BeaconSettings LoadBeaconSettings(const SettingsStore& store) {
    BeaconSettings b;
    const std::string stored = store.get(kStoreApp, kBeacon, "Text", "");
    if (!Trim(stored).empty()) {
        std::string text = ReadBeaconText(stored);
        if (text.back() != '\r') text.push_back('\r');
        // On the air each line ends in CR LF, as the standard text's do.
        const std::size_t onAir = text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
        bool control = false;
        for (unsigned char c : text)
            if ((c < 0x20 && c != '\r') || c == 0x7F) control = true;
        if (control)
            b.problems.push_back("*** The stored beacon text holds a control character - the standard text is used");
        else if (onAir > kMaxBeaconInfo)
            b.problems.push_back("*** The stored beacon text is too long for one frame (" + std::to_string(onAir) +
                                 " of " + std::to_string(kMaxBeaconInfo) + " characters) - the standard text is used");
        else
            b.text = std::move(text);
    }
    const std::string dest = Trim(store.get(kStoreApp, kBeacon, "Destination", "CQ"));
    if (!dest.empty() && IsValidCallsign(dest))
        b.destination = NormalCall(dest);
    else if (!dest.empty())
        b.problems.push_back("*** The stored beacon destination \"" + dest + "\" is not a valid call - CQ is used");
    const std::string path = Trim(store.get(kStoreApp, kBeacon, "Path", ""));
    if (!path.empty()) {
        std::vector<std::string> calls;
        bool ok = true;
        std::size_t start = 0;
        while (ok) {
            const std::size_t comma = path.find(',', start);
            const std::string call = Trim(std::string_view(path).substr(start, comma - start));
            if (!IsValidCallsign(call)) ok = false;
            else calls.push_back(NormalCall(call));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (ok && calls.size() <= kMaxBeaconPath)
            b.path = std::move(calls);
        else
            b.problems.push_back("*** The stored beacon path \"" + path + "\" is not " +
                                 (ok ? "usable: at most " + std::to_string(kMaxBeaconPath) + " digipeaters"
                                     : std::string("a list of valid calls")) +
                                 " - no path is used");
    }
    return b;
}

}  // namespace harbor
