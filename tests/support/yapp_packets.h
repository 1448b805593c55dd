// YAPP packets built by hand, byte by byte, as a far station sends them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/text.h"

namespace harbor::test {

inline Bytes B(std::initializer_list<int> v) {
    Bytes out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// Header: name and size, each ending in NUL.
inline Bytes Hd(std::string_view name, std::string_view size) {
    Bytes p{0x01, static_cast<std::uint8_t>(name.size() + size.size() + 2)};
    p.insert(p.end(), name.begin(), name.end());
    p.push_back(0);
    p.insert(p.end(), size.begin(), size.end());
    p.push_back(0);
    return p;
}

// Data packet; a length of 256 is written as 0.
inline Bytes Dt(std::string_view data) {
    Bytes p{0x02, static_cast<std::uint8_t>(data.size() & 0xFF)};
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

inline Bytes Dt(std::size_t n, char fill = 'x') {
    Bytes p{0x02, static_cast<std::uint8_t>(n & 0xFF)};
    p.insert(p.end(), n, static_cast<std::uint8_t>(fill));
    return p;
}

inline const Bytes kSi = B({0x05, 0x01});
inline const Bytes kEf = B({0x03, 0x01});
inline const Bytes kEt = B({0x04, 0x01});
inline const Bytes kCa = B({0x06, 0x05});

}  // namespace harbor::test
