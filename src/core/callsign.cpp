/*
 * Checks typed calls and brings them to one spelling. Both public functions rely on Split, which
 * separates base and SSID and reports whether the two can form a call.
 */
#include "core/callsign.h"

#include "core/text.h"

namespace harbor {

namespace {

bool IsAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The base and the SSID of a valid call, or false.
bool Split(std::string_view call, std::string& base, int& ssid) {
    std::string c = Canon(call);
    auto dash = c.find('-');
    // Without a dash the count is npos, and the whole text is the base.
    base = c.substr(0, dash);
    if (base.empty() || base.size() > 6) return false;
    for (char ch : base)
        if (!IsAlnum(ch)) return false;
    ssid = 0;
    if (dash == std::string::npos) return true;
    std::string digits = c.substr(dash + 1);
    if (digits.empty() || digits.size() > 2) return false;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return false;
        ssid = ssid * 10 + (ch - '0');
    }
    // At most two digits got this far, so the sum cannot pass 99: "15" is accepted, "16" is not.
    return ssid <= 15;
}

}  // namespace

bool IsValidCallsign(std::string_view call) {
    std::string base;
    int ssid = 0;
    return Split(call, base, ssid);
}

std::string NormalCall(std::string_view call) {
    std::string base;
    int ssid = 0;
    if (!Split(call, base, ssid)) return Canon(call);
    return ssid == 0 ? base : base + "-" + std::to_string(ssid);
}

}  // namespace harbor
