// Text a test sends, and looking for text in what it saw.
#pragma once

#include <cstddef>
#include <string>

namespace harbor::test {

// n lower-case letters in a pattern that shows a lost, doubled or moved run.
inline std::string Letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i * 7 + i / 26) % 26));
    return s;
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace harbor::test
