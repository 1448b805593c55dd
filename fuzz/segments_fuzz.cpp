// Arbitrary bytes as a run of a far station's segments (each input byte
// before a segment gives its length): joined or dropped, never read past,
// and a joined field is never longer than the segments that brought it.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "ax25/segments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    harbor::SegmentJoiner joiner;
    std::size_t at = 0;
    std::size_t given = 0;
    while (at < size) {
        const std::size_t want = data[at++];
        const std::size_t n = std::min(want, size - at);
        given += n;
        auto whole = joiner.take(harbor::ByteView(data + at, n));
        at += n;
        if (whole) {
            if (whole->info.size() > given) std::abort();
            given = 0;
        }
    }
    return 0;
}
