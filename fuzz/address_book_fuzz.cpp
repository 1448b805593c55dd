// Arbitrary bytes as the address book file: every entry that comes out is
// usable as it stands, and every problem names a line of the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ax25/address_line.h"
#include "core/callsign.h"
#include "core/utf8.h"
#include "station/tools/address_book.h"

using namespace harbor;

// An abort is what the fuzzer records as a failure. The view is over the fuzzer's own bytes, which
// need not end in a null.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const AddressBook book = ParseAddressBook(file);
    // One more than the line feeds, so an empty file counts as one line.
    std::size_t lines = 1;
    for (char c : file) lines += c == '\n' ? 1 : 0;
    if (book.entries.size() > kAddressBookMaxEntries) std::abort();
    for (const BookEntry& e : book.entries) {
        if (!IsValidCallsign(e.call) || e.path.size() > kMaxDigipeaters) std::abort();
        for (const auto& d : e.path)
            if (!IsValidCallsign(d)) std::abort();
        if (e.channel < 0 || e.channel > 5 || e.steps.size() > kAddressBookMaxSteps) std::abort();
        // Compares addresses, not contents: looking up a name must lead back to this very entry,
        // so two entries the lookup takes for the same name would abort.
        if (FindBookEntry(book, e.name) != &e) std::abort();
        for (const BookStep& s : e.steps) {
            if (!IsValidUtf8(s.text) || s.text.size() > kAddressBookMaxLine) std::abort();
            if (s.kind == BookStep::Kind::Wait && (s.text.empty() || s.seconds < 1 || s.seconds > kBookWaitMaxSeconds))
                std::abort();
        }
        (void)BookEntryText(e);
    }
    // Lines count from 1, with one past the count allowed: "a\n" counts as 2, so 1 to 3 pass.
    for (const BookProblem& p : book.problems)
        if (p.line < 1 || static_cast<std::size_t>(p.line) > lines + 1) std::abort();
    return 0;
}
