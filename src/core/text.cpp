#include "core/text.h"

#include <algorithm>

namespace harbor {

namespace {
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string Trim(std::string_view text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
    return out;
}

std::string Canon(std::string_view text) { return Upper(Trim(text)); }

bool SameCall(std::string_view a, std::string_view b) { return Canon(a) == Canon(b); }

std::string BaseCall(std::string_view call) {
    std::string c = Canon(call);
    auto dash = c.find('-');
    return dash == std::string::npos ? c : c.substr(0, dash);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (UpperAscii(text[i]) != UpperAscii(prefix[i])) return false;
    return true;
}

std::size_t FindNoCase(std::string_view text, std::string_view needle) {
    if (needle.empty()) return 0;
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (StartsWithNoCase(text.substr(i), needle)) return i;
    return std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        auto hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string ReceivedTextForDisplay(ByteView info) {
    std::string expanded;
    expanded.reserve(info.size() + 8);
    for (std::size_t i = 0; i < info.size(); ++i) {
        const auto b = info[i];
        // A peer's CR LF is one line end, not a line and an empty one.
        if (b == '\n' && i > 0 && info[i - 1] == '\r') continue;
        expanded.push_back(static_cast<char>(b));
        if (b == '\r') expanded.push_back('\n');
    }
    return ReplaceAll(expanded, "\r\n\r\n", "\r\n");
}

std::string HexNoPad(unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return out;
}

}  // namespace harbor
