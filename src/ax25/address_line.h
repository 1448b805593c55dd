// A destination and the digipeaters a frame goes through, as the operator
// types them: "CALL", "CALL VIA D1,D2", "CALL VIA D1, D2".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

// AX.25 carries at most eight digipeaters.
inline constexpr std::size_t kMaxDigipeaters = 8;

struct AddressPath {
    std::string destination;
    std::vector<std::string> path;
};

struct AddressLine {
    std::optional<AddressPath> to;
    std::string text;
    // Why there is no address: names the bad call or the long path; empty
    // when the line is not of the form at all.
    std::string problem;
};

// "DEST [VIA D1[,D2...]]", followed by the text when withText; calls are
// checked and normalised, and a path longer than maxPath refused.
AddressLine ParseAddressLine(std::string_view line, bool withText, std::size_t maxPath = kMaxDigipeaters);
// "CQ", "CQ via WIDE1-1,WIDE2-1": how an address reads.
std::string AddressPathText(const AddressPath& to);

}  // namespace harbor
