// Arbitrary bytes as a station's converse text cut into frames, as the
// terminal's own text between them, and as lines typed on a terminal of
// several encodings: what the console writes is always whole UTF-8 with no
// control character in it but TAB and line feeds, and what it reads is
// always UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/console_encoding.h"
#include "app/console_stream.h"
#include "core/utf8.h"

namespace {

using namespace harbor;

void Require(bool ok) {
    if (!ok) std::abort();
}

void RequireShowable(std::string_view out) {
    Require(IsValidUtf8(out));
    for (std::size_t i = 0; i < out.size();) {
        const CodePointAt c = NextCodePoint(out, i);
        Require(c.cp == '\t' || c.cp == '\n' || (c.cp >= 0x20 && c.cp != 0x7F && (c.cp < 0x80 || c.cp >= 0xA0)));
        i += c.length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ConverseStream stream;
    // The first byte of each piece says how long it is and whose.
    for (std::size_t i = 0; i < bytes.size();) {
        const auto control = static_cast<unsigned char>(bytes[i++]);
        const std::size_t length = std::min<std::size_t>(control & 0x1F, bytes.size() - i);
        const std::string_view piece = bytes.substr(i, length);
        i += length;
        std::string out = stream.feed(piece, (control & 0x20) == 0);
        if (control & 0x40) out += stream.releaseOwn();
        if (control & 0x80) out += stream.releaseReceivedStart();
        RequireShowable(out);
    }
    RequireShowable(stream.endLine());
    std::string shown;
    AppendVisible(shown, bytes);
    RequireShowable(shown);
    for (const char* codeset : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-1", "CP1252"}) {
        ConsoleEncoding e(codeset);
        const std::string typed = e.fromTerminal(bytes);
        Require(IsValidUtf8(typed));
        e.toTerminal(typed);
    }
    return 0;
}
