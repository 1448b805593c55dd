/*
 * Reads an operator's address line into a destination and digipeater path, and writes such a path
 * back as text. The line is split into words that remember their offsets, then the callsign, an
 * optional VIA path and the text are taken from the left. The address is stored only in the last
 * step, so every earlier return means no address, with or without a problem to show.
 */
#include "ax25/address_line.h"

#include "core/callsign.h"
#include "core/text.h"

namespace harbor {

namespace {

// Words and where each starts, so the text after the address keeps its spaces.
struct Word {
    // A view into the parsed line, which must outlive the words.
    std::string_view text;
    std::size_t at;
};

std::vector<Word> Words(std::string_view line) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        // Trailing spaces end here, without adding an empty word.
        if (i == line.size()) break;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        words.push_back({line.substr(start, i - start), start});
    }
    return words;
}

}  // namespace

AddressLine ParseAddressLine(std::string_view line, bool withText, std::size_t maxPath) {
    AddressLine out;
    const auto words = Words(line);
    if (words.empty()) return out;
    AddressPath to;
    to.destination = NormalCall(words[0].text);
    if (!IsValidCallsign(words[0].text)) {
        out.problem = "*** Invalid callsign: " + Upper(words[0].text);
        return out;
    }
    std::size_t next = 1;
    if (next < words.size() && Upper(words[next].text) == "VIA") {
        ++next;
        std::string path;
        // "D1, D2" is one path too.
        while (next < words.size()) {
            // A comma at the end of a word joins the next one: "D1," and "D2" become "D1,D2". In
            // "D1 D2" the path is D1 alone and D2 is left for the text.
            path.append(words[next].text);
            ++next;
            if (path.back() != ',') break;
        }
        if (path.empty()) return out;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = path.find(',', start);
            // Without a further comma the count is still larger than what remains, and substr
            // stops at the end. "D1," leaves an empty last piece, which refuses the line without a
            // problem text.
            const std::string digi = Trim(std::string_view(path).substr(start, comma - start));
            if (digi.empty()) return out;
            if (!IsValidCallsign(digi)) {
                out.problem = "*** Invalid callsign: " + Upper(digi);
                return out;
            }
            to.path.push_back(NormalCall(digi));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (to.path.size() > maxPath) {
            out.problem = "*** At most " + std::to_string(maxPath) + " digipeaters";
            return out;
        }
    }
    if (withText) {
        if (next >= words.size()) return out;
        out.text = std::string(line.substr(words[next].at));
    } else if (next < words.size()) {
        // Words left over where no text is allowed: not an address line.
        return out;
    }
    out.to = std::move(to);
    return out;
}

std::string AddressPathText(const AddressPath& to) {
    std::string text = to.destination;
    for (std::size_t i = 0; i < to.path.size(); ++i) text.append(i == 0 ? " via " : ",").append(to.path[i]);
    return text;
}

}  // namespace harbor
