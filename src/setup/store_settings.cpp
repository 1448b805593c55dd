/*
 * Converts the text in the per-user store to typed settings and back: display, mailbox switch,
 * callsign, modem addresses and link limits. The number parsers accept a value only when the whole
 * text fits and return nothing otherwise; the loaders then keep a default. The address code has a
 * port parser of its own, and the parsers for link limits share one range test. Savers that return
 * a result tell whether every write was accepted.
 */
#include "setup/store_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/text.h"
#include "platform/settings_store.h"
#include "setup/settings_files.h"

namespace harbor {

namespace {

constexpr std::string_view kColors = "TerminalColors";

OleColor ReadColour(const SettingsStore& store, std::string_view key, OleColor fallback) {
    // The fallback goes in as text, so a missing key takes the same path as a stored one. Going
    // through 32 bits keeps the bit pattern of a negative value: "-1" becomes 0xFFFFFFFF.
    auto value = ParseStoredInteger(store.get(kStoreApp, kColors, key, std::to_string(fallback)));
    return value ? static_cast<OleColor>(static_cast<std::uint32_t>(*value)) : fallback;
}

std::string TrimBlank(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::optional<long> ParseStoredInteger(std::string_view text) {
    std::string t = TrimBlank(text);
    // std::from_chars accepts a minus sign but no plus, so one leading plus is taken off: "+12"
    // gives 12.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    long long value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    // The bounds are those of 32 bits because long differs in width between platforms;
    // "3000000000" is refused on all of them.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<long>(value);
}

std::optional<float> ParseStoredDecimal(std::string_view text) {
    std::string t = TrimBlank(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    float value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // std::from_chars also reads "inf" and "nan", so isfinite is needed; "12,5" fails because
    // reading stops at the comma.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

DisplaySettings LoadDisplaySettings(const SettingsStore& store) {
    DisplaySettings d;
    // Zero and below are sorted out before the clamp, so they give the default size and not
    // kMinFontSize.
    auto size = ParseStoredDecimal(store.get(kStoreApp, kColors, "FontSize", "12"));
    // A size beyond what the box can show is brought into range.
    d.ConverseFontSize = size && *size > 0.0f ? std::clamp(*size, kMinFontSize, kMaxFontSize) : kDefaultFontSize;
    d.ConverseFontFamily = TrimBlank(store.get(kStoreApp, kColors, "FontFamily", ""));
    d.ConverseBackColor = ReadColour(store, "BackColor", 16777215);
    d.ConverseTextColor = ReadColour(store, "TextColor", 0);
    d.ConverseReceiveColor = ReadColour(store, "ReceiveColor", 16711680);
    d.ConverseTransmitColor = ReadColour(store, "TransmitColor", 32768);
    return d;
}

bool SaveDisplaySettings(SettingsStore& store, const DisplaySettings& d) {
    // std::to_chars without a precision writes the shortest text that reads back as the same
    // float, which fits easily in 32 characters.
    char size[32];
    auto [end, ec] = std::to_chars(size, size + sizeof size, d.ConverseFontSize);
    (void)ec;
    bool saved =
        store.save(kStoreApp, kColors, "FontSize", std::string_view(size, static_cast<std::size_t>(end - size)));
    saved = store.save(kStoreApp, kColors, "FontFamily", d.ConverseFontFamily) && saved;
    auto colour = [&](std::string_view key, OleColor c) {
        saved = SaveStoredColour(store, key, c) && saved;
    };
    colour("BackColor", d.ConverseBackColor);
    colour("TextColor", d.ConverseTextColor);
    colour("ReceiveColor", d.ConverseReceiveColor);
    colour("TransmitColor", d.ConverseTransmitColor);
    return saved;
}

bool SaveStoredColour(SettingsStore& store, std::string_view key, OleColor c) {
    // Written signed because ParseStoredInteger refuses anything above 2147483647: 0xFFFFFFFF is
    // stored as "-1", which ReadColour turns back, where "4294967295" would give the fallback.
    return store.save(kStoreApp, kColors, key, std::to_string(static_cast<std::int32_t>(c)));
}

bool LoadMailboxEnabled(const SettingsStore& store) {
    return Upper(store.get(kStoreApp, "PersonalMailbox", "Enabled", "No")) == "YES";
}

void SaveMyCallsign(SettingsStore& store, std::string_view typed) {
    store.save(kStoreApp, "Settings", "MyCallsign", typed);
}

std::string LoadMyCallsign(const SettingsStore& store) { return store.get(kStoreApp, "Settings", "MyCallsign", ""); }

namespace {

std::optional<std::uint16_t> ParsePort(std::string_view text) {
    std::string t = Trim(text);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Zero and anything above 65535 are refused before the narrowing cast, which would turn 70000
    // into 4464. Reading into an unsigned also refuses a sign.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool UsableHost(std::string_view host) {
    // 253 characters is the longest DNS name in text form. The byte test below leaves only visible
    // ASCII; no name is looked up.
    if (host.empty() || host.size() > 253) return false;
    for (unsigned char c : host)
        if (c <= ' ' || c >= 0x7F) return false;
    return true;
}

TcpAddress LoadStoredAddress(const SettingsStore& store, std::string_view section, std::uint16_t defaultPort) {
    TcpAddress a;
    a.port = defaultPort;
    std::string host = Trim(store.get(kStoreApp, section, "Host", a.host));
    // Host and port are judged apart: a bad port beside a good host puts only the port back to its
    // default.
    if (UsableHost(host)) a.host = host;
    if (auto port = ParsePort(store.get(kStoreApp, section, "Port", ""))) a.port = *port;
    return a;
}

}  // namespace

TcpAddress LoadKissAddress(const SettingsStore& store) { return LoadStoredAddress(store, "KissTcp", kDefaultKissPort); }

TcpAddress LoadAgwAddress(const SettingsStore& store) { return LoadStoredAddress(store, "Agw", kDefaultAgwPort); }

bool SaveTcpAddress(SettingsStore& store, std::string_view section, const TcpAddress& address) {
    const bool host = store.save(kStoreApp, section, "Host", address.host);
    return store.save(kStoreApp, section, "Port", std::to_string(address.port)) && host;
}

std::optional<TcpAddress> ParseTcpAddress(std::string_view text) {
    // The last colon is the divider, so an IPv6 host may hold colons: "[::1]:8100" gives "[::1]"
    // and 8100, and the brackets come off before the host test, leaving "::1".
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    TcpAddress a;
    a.host = Trim(text.substr(0, colon));
    if (a.host.size() > 2 && a.host.front() == '[' && a.host.back() == ']') a.host = a.host.substr(1, a.host.size() - 2);
    auto port = ParsePort(text.substr(colon + 1));
    if (!UsableHost(a.host) || !port) return std::nullopt;
    a.port = *port;
    return a;
}

namespace {

std::optional<int> InRange(std::string_view text, int low, int high) {
    auto value = ParseStoredInteger(text);
    // Out of range gives nothing rather than the nearest limit: a PacLen of 300 is refused, not
    // cut to 256.
    if (!value || *value < low || *value > high) return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace

std::optional<int> ParseMaxFrame(std::string_view text) { return InRange(text, kMinMaxFrame, kMaxMaxFrame); }

std::optional<int> ParseMaxFrame(std::string_view text, bool version22) {
    return InRange(text, kMinMaxFrame, version22 ? kMaxMaxFrameExtended : kMaxMaxFrame);
}

std::optional<bool> ParseLinkVersion(std::string_view text) {
    const std::string v = Trim(text);
    if (v == "2.0") return false;
    if (v == "2.2") return true;
    return std::nullopt;
}

std::optional<int> ParsePacLen(std::string_view text) { return InRange(text, kMinPacLen, kMaxPacLen); }

std::optional<int> ParseYappBlockSize(std::string_view text) { return InRange(text, kMinYappBlock, kMaxYappBlock); }

LinkSettings LoadLinkSettings(const SettingsStore& store) {
    LinkSettings s;
    // Kept as an optional because absent and "2.0" differ below: with MaxFrame "32", a stored
    // "2.0" loads 32 and reports it, while no version refuses 32 and leaves 1.
    const std::optional<bool> version = ParseLinkVersion(store.get(kStoreApp, "Link", "Version", ""));
    s.version22 = version.value_or(false);
    // A 2.2 window kept with version 2.0 stays as stored (the link uses 7);
    // a file from before versions knows only 1..7.
    if (auto k = ParseMaxFrame(store.get(kStoreApp, "Link", "MaxFrame", ""), version.has_value())) s.maxFrame = *k;
    if (!s.version22 && s.maxFrame > kMaxMaxFrame)
        s.problems.push_back("*** The stored MaxFrame " + std::to_string(s.maxFrame) +
                             " needs link version 2.2: 7 is used");
    s.pacLen = ParsePacLen(store.get(kStoreApp, "Link", "PacLen", ""));
    if (auto b = ParseYappBlockSize(store.get(kStoreApp, "Yapp", "BlockSize", ""))) s.yappBlockSize = *b;
    s.answerOnFreeChannels = Upper(Trim(store.get(kStoreApp, "Link", "AnswerOnFreeChannels", "No"))) == "YES";
    return s;
}

bool SaveLinkSettings(SettingsStore& store, const LinkSettings& link) {
    bool saved = store.save(kStoreApp, "Link", "MaxFrame", std::to_string(link.maxFrame));
    // Version is always written, so the next load accepts a MaxFrame up to 127 whichever version
    // is stored.
    saved = store.save(kStoreApp, "Link", "Version", link.version22 ? "2.2" : "2.0") && saved;
    // No PacLen is written as empty text, which ParsePacLen reads back as nothing.
    saved = store.save(kStoreApp, "Link", "PacLen", link.pacLen ? std::to_string(*link.pacLen) : "") && saved;
    saved = store.save(kStoreApp, "Link", "AnswerOnFreeChannels", link.answerOnFreeChannels ? "Yes" : "No") && saved;
    return store.save(kStoreApp, "Yapp", "BlockSize", std::to_string(link.yappBlockSize)) && saved;
}

}  // namespace harbor
