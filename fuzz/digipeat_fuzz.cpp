// Arbitrary bytes heard by the hub's digipeaters: a copy, when there is one,
// is the same frame with one more address marked repeated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ax25/digipeat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const harbor::DigipeaterCalls digis = [] {
        harbor::DigipeaterCalls d;
        for (const char* call : {"B", "C", "DIGB-2"}) d.add(call);
        return d;
    }();
    harbor::ByteView heard(data, size);
    auto copy = digis.repeat(heard);
    if (!copy) return 0;
    if (copy->size() != size) std::abort();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < size; ++i)
        if ((*copy)[i] != data[i]) {
            if ((*copy)[i] != (data[i] | 0x80) || i % 7 != 6 || i < 20) std::abort();
            ++changed;
        }
    if (changed != 1) std::abort();
    return 0;
}
