/*
 * Reads, checks and writes the timestamps switch and the beacon's settings. A beacon text has
 * three forms: in memory a line ends with CR, in the store a break is a backslash and n, on the
 * air it is CR LF. Stored and typed values go through the same CheckBeaconSettings, which gathers
 * problems instead of stopping at the first. Saving writes what it is given without checking it
 * again.
 */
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

// Any text not listed here counts as off, with no message.
bool LoadTimestamps(const SettingsStore& store) {
    const std::string v = Upper(Trim(store.get(kStoreApp, "Display", "Timestamps", "No")));
    return v == "YES" || v == "TRUE" || v == "ON" || v == "1";
}

bool SaveTimestamps(SettingsStore& store, bool on) {
    return store.save(kStoreApp, "Display", "Timestamps", on ? "Yes" : "No");
}

// Backslashes are doubled so that a typed backslash followed by n is not read back as a line
// break.
std::string StoredBeaconText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') out.append("\\\\");
        else if (c == '\r' || c == '\n') {
            // CR LF is one break; without the skip it would be stored as two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.append("\\n");
        } else out.push_back(c);
    }
    return out;
}

// Works left to right and uses up both characters of an escape at once, so a doubled backslash
// followed by n gives a backslash and an n. A backslash before any other character, or at the very
// end, stays as it is.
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

// Expects CR alone as the line end: a text already holding CR LF would come out as CR LF LF.
SendBytes BeaconInfo(std::string_view text, SendCharset send) {
    return EncodeForSend(ReplaceAll(text, "\r", "\r\n"), send);
}

// Text, destination and path are checked separately, so one bad value does not lose the others. A
// refused value leaves the struct's default in the result even when typed, so a caller with typed
// input must look at problems before using it.
BeaconSettings CheckBeaconSettings(std::string_view storedText, std::string_view destination, std::string_view path,
                                   bool fromStore, SendCharset send) {
    BeaconSettings b;
    // From the store a bad value is replaced by its default; typed, it is refused.
    const std::string what = fromStore ? "*** The stored beacon " : "The beacon ";
    auto instead = [fromStore](std::string_view fallback) {
        return fromStore ? " - " + std::string(fallback) + " is used" : std::string();
    };
    if (!Trim(storedText).empty()) {
        std::string text = ReadBeaconText(storedText);
        // The text cannot be empty here, since whatever is read yields at least one character. The
        // closing CR is added before measuring because it goes out as two bytes: 254 one-byte
        // characters on a single line make exactly 256 and fit, 255 do not.
        if (text.back() != '\r') text.push_back('\r');
        const SendBytes onAir = BeaconInfo(text, send);
        bool control = false;
        // Unsigned, because the bytes of a UTF-8 character could be negative as plain char and
        // pass for control characters. A tab is refused; a line feed has already become CR.
        for (unsigned char c : text)
            if ((c < 0x20 && c != '\r') || c == 0x7F) control = true;
        // The order matters: a stored text the charset cannot write skips the second test, has no
        // bytes to count in the third, and so is kept.
        if (control)
            b.problems.push_back(what + "text holds a control character" + instead("the standard text"));
        else if (onAir.refused && !fromStore)
            b.problems.push_back(what + "text holds " + RefusedCharacter(*onAir.refused) + ", which cannot be sent in " +
                                 std::string(SendCharsetName(send)));
        else if (onAir.bytes.size() > kMaxBeaconInfo)
            b.problems.push_back(what + "text is too long for one frame (" + std::to_string(onAir.bytes.size()) +
                                 " of " + std::to_string(kMaxBeaconInfo) + " bytes in " +
                                 std::string(SendCharsetName(send)) + ")" + instead("the standard text"));
        else
            b.text = std::move(text);
    }
    // A blank destination leaves the struct's CQ without a message.
    const std::string dest = Trim(destination);
    if (!dest.empty() && IsValidCallsign(dest))
        b.destination = NormalCall(dest);
    else if (!dest.empty())
        b.problems.push_back(what + "destination " + QuotedValue(dest) + " is not a valid call" + instead("CQ"));
    const std::string via = Trim(path);
    if (!via.empty()) {
        std::vector<std::string> calls;
        bool ok = true;
        std::size_t start = 0;
        while (ok) {
            const std::size_t comma = via.find(',', start);
            // At the last item comma is npos, and the oversized length is cut at the end of the
            // string. After a trailing comma start equals the size, which substr still allows and
            // gives an empty item.
            const std::string call = Trim(std::string_view(via).substr(start, comma - start));
            if (!IsValidCallsign(call)) ok = false;
            else calls.push_back(NormalCall(call));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // `ok` also picks the message: nine valid calls are reported as too many, while one bad
        // call ends the loop and is reported as an invalid list.
        if (ok && calls.size() <= kMaxBeaconPath)
            b.path = std::move(calls);
        else
            b.problems.push_back(what + "path " + QuotedValue(via) + " is not " +
                                 (ok ? "usable: at most " + std::to_string(kMaxBeaconPath) + " digipeaters"
                                     : std::string("a list of valid calls")) +
                                 (fromStore ? " - no path is used" : ""));
    }
    return b;
}

BeaconSettings LoadBeaconSettings(const SettingsStore& store, SendCharset send) {
    return CheckBeaconSettings(store.get(kStoreApp, kBeacon, "Text", ""),
                               store.get(kStoreApp, kBeacon, "Destination", "CQ"),
                               store.get(kStoreApp, kBeacon, "Path", ""), true, send);
}

bool SaveBeaconSettings(SettingsStore& store, const BeaconSettings& beacon) {
    std::string path;
    for (const auto& call : beacon.path) path.append(path.empty() ? "" : ",").append(call);
    std::string text = beacon.text;
    // Drops the closing CR that the check added, so "Hello" is stored without a trailing break and
    // gets its CR again on loading.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    bool saved = store.save(kStoreApp, kBeacon, "Text", StoredBeaconText(text));
    saved = store.save(kStoreApp, kBeacon, "Destination", beacon.destination) && saved;
    return store.save(kStoreApp, kBeacon, "Path", path) && saved;
}

// "1, 3" gives 1 and 3 in that order; an empty text, "1,", "9" and "2,2" give nothing.
std::optional<std::vector<int>> ParseBeaconPorts(std::string_view text) {
    std::vector<int> ports;
    const std::string list = Trim(text);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string item = Trim(std::string_view(list).substr(start, comma == std::string::npos ? comma : comma - start));
        // One character per item keeps the digit arithmetic below valid. The '8' matches kMaxPorts
        // in platform/port_devices.h, and a limit above 9 would need another way of parsing.
        if (item.size() != 1 || item[0] < '1' || item[0] > '8') return std::nullopt;
        const int port = item[0] - '0';
        if (std::find(ports.begin(), ports.end(), port) != ports.end()) return std::nullopt;
        ports.push_back(port);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ports;
}

std::string BeaconPortsText(const std::vector<int>& ports) {
    std::string text;
    for (int port : ports) text.append(text.empty() ? "" : ",").append(std::to_string(port));
    return text;
}

// Adds to the caller's problems without clearing them, and the result is never empty.
std::vector<int> LoadBeaconPorts(const SettingsStore& store, std::vector<std::string>& problems) {
    const std::string stored = store.get(kStoreApp, kBeacon, "Ports", "");
    if (Trim(stored).empty()) return {1};
    if (auto ports = ParseBeaconPorts(stored)) return *ports;
    problems.push_back("*** The stored beacon ports " + QuotedValue(stored) +
                       " are not a list of ports 1 to 8 - port 1 is used");
    return {1};
}

// An empty list is stored as empty text, which loads as port 1, so "no port" cannot be kept this
// way.
bool SaveBeaconPorts(SettingsStore& store, const std::vector<int>& ports) {
    return store.save(kStoreApp, kBeacon, "Ports", BeaconPortsText(ports));
}

}  // namespace harbor
