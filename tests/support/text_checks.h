// Looking for text in what a test saw.
#pragma once

#include <string>

namespace harbor::test {

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace harbor::test
