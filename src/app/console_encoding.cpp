#include "app/console_encoding.h"

#include <langinfo.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "core/code_pages.h"
#include "core/utf8.h"

namespace harbor {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool NamesUtf8(std::string_view codeset) { return SameNameNoCase(codeset, "UTF-8") || SameNameNoCase(codeset, "UTF8"); }

void AppendByteName(std::string& out, unsigned char b) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "<0x%02x>", b);
    out.append(hex);
}

void AppendLatin1(std::string& out, unsigned char b) { AppendUtf8(out, b); }

// The character at `at` cannot be written: its name instead.
std::size_t AppendUnshown(std::string& out, std::string_view text, std::size_t at) {
    const CodePointAt c = NextCodePoint(text, at);
    if (c.valid) out += "<" + CodePointName(c.cp) + ">";
    else AppendByteName(out, static_cast<unsigned char>(text[at]));
    return c.length;
}

// Converts as far as it can: returns where it stopped (text.size() when done).
std::size_t Convert(iconv_t cd, std::string_view text, std::size_t from, std::string& out) {
    char buffer[4096];
    // glibc's iconv does not write through its input pointer.
    char* in = const_cast<char*>(text.data() + from);
    std::size_t left = text.size() - from;
    while (left > 0) {
        char* o = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t r = ::iconv(cd, &in, &left, &o, &room);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    char* o = buffer;
    std::size_t room = sizeof buffer;
    ::iconv(cd, nullptr, nullptr, &o, &room);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    return text.size() - left;
}

}  // namespace

ConsoleEncoding::ConsoleEncoding(std::string codeset) : codeset_(std::move(codeset)), utf8_(NamesUtf8(codeset_)) {
    if (utf8_ || codeset_.empty()) return;
    out_ = ::iconv_open(codeset_.c_str(), "UTF-8");
    in_ = ::iconv_open("UTF-8", codeset_.c_str());
}

ConsoleEncoding::~ConsoleEncoding() {
    if (out_ != kNoConverter) ::iconv_close(out_);
    if (in_ != kNoConverter) ::iconv_close(in_);
}

std::string ConsoleEncoding::LocaleCodeset() {
    const char* name = ::nl_langinfo(CODESET);
    return name ? name : "";
}

std::string ConsoleEncoding::toTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    if (utf8_) {
        while (i < text.size()) {
            std::size_t run = i;
            while (run < text.size()) {
                const CodePointAt c = NextCodePoint(text, run);
                if (!c.valid) break;
                run += c.length;
            }
            out.append(text.substr(i, run - i));
            if (run == text.size()) break;
            i = run + AppendUnshown(out, text, run);
        }
        return out;
    }
    while (i < text.size()) {
        if (out_ == kNoConverter) {
            // ASCII is all a terminal of an unknown encoding is sure to show.
            const auto b = static_cast<unsigned char>(text[i]);
            if (b < 0x80) {
                out.push_back(text[i]);
                ++i;
            } else {
                i += AppendUnshown(out, text, i);
            }
            continue;
        }
        i = Convert(out_, text, i, out);
        if (i < text.size()) i += AppendUnshown(out, text, i);
    }
    return out;
}

std::string ConsoleEncoding::fromTerminal(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (in_ != kNoConverter && !utf8_) {
            i = Convert(in_, bytes, i, out);
            if (i == bytes.size()) break;
        }
        // A byte the encoding has no character for: a whole UTF-8 character
        // is one (a UTF-8 terminal whose locale was never set, the C locale
        // of ssh or a service); else it is an old terminal's Latin-1.
        const CodePointAt c = NextCodePoint(bytes, i);
        if (c.valid) out.append(bytes.substr(i, c.length));
        else AppendLatin1(out, static_cast<unsigned char>(bytes[i]));
        i += c.valid ? c.length : 1;
    }
    return out;
}

}  // namespace harbor
