#include "yapp/yapp_names.h"

#include <algorithm>

#include "core/text.h"
#include "core/utf8.h"

namespace harbor {

namespace {

constexpr std::string_view kDefaultName = "YAPP.DAT";
constexpr std::size_t kMaxName = 200;
constexpr int kMaxVariants = 9999;
constexpr std::string_view kPartPrefix = ".yapp-receive-";
constexpr std::string_view kPartSuffix = ".part";

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }  // C0, DEL and C1

// Where the extension starts: the last "." that is not the first character.
std::size_t ExtensionAt(std::string_view name) {
    // Without an extension this is the name's length, so stem and extension can be cut with substr
    // in either case. "a.tar.gz" gives 5, ".profile" gives 8.
    auto dot = name.rfind('.');
    return (dot == std::string_view::npos || dot == 0) ? name.size() : dot;
}

bool Exists(const FileSystem& fs, const std::string& path) { return fs.isFile(path) || fs.isDirectory(path); }

}  // namespace

std::string YappNameText(std::string_view headerName, CodePage fallback) {
    if (IsMultibyteUtf8(headerName)) return std::string(headerName);
    return DecodeCodePage(headerName, fallback);
}

std::string YappDisplayName(std::string_view headerName, CodePage fallback) {
    const std::string text = YappNameText(headerName, fallback);
    std::string clean;
    clean.reserve(text.size());
    // Controls are removed as characters: inside UTF-8 the bytes 80..9F are
    // parts of letters ("ß" is C3 9F).
    for (std::size_t i = 0; i < text.size();) {
        const auto at = NextCodePoint(text, i);
        if (!IsControl(at.cp)) clean.append(text, i, at.length);
        i += at.length;
    }
    clean = Trim(clean);
    return clean.empty() ? std::string(kDefaultName) : clean;
}

std::string YappSafeFileName(std::string_view headerName, CodePage fallback) {
    std::string name = YappDisplayName(headerName, fallback);
    auto cut = name.find_last_of("/\\:");
    if (cut != std::string::npos) name = Trim(std::string_view(name).substr(cut + 1));
    // No hidden files: the operator would not see them (and ours are the partial ones).
    // Spaces between dots would bring one back after the trim (". .x").
    name = Trim(std::string_view(name).substr(std::min(name.size(), name.find_first_not_of(". "))));
    if (name.empty()) return std::string(kDefaultName);
    if (name.size() > kMaxName) {
        // Keep a short extension so the file still opens with the right program.
        std::size_t ext = ExtensionAt(name);
        std::string tail = name.size() - ext <= 16 ? name.substr(ext) : std::string();
        const std::string_view stem = std::string_view(name).substr(0, ext);
        // Whole characters only: a cut one would make the name no UTF-8.
        std::size_t keep = 0;
        for (std::size_t i = 0; i < stem.size();) {
            const std::size_t next = i + NextCodePoint(stem, i).length;
            if (next + tail.size() > kMaxName) break;
            keep = i = next;
        }
        name = std::string(stem.substr(0, keep)) + tail;
    }
    return name;
}

std::string YappQuoted(std::string_view name) {
    // A quote or backslash in the name is escaped: the closing quote is ours.
    std::string out = "'";
    for (char c : name) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::uint64_t YappParseSize(std::string_view text) {
    std::string s;
    std::copy_if(text.begin(), text.end(), std::back_inserter(s), [](char c) { return c != ' ' && c != '\0'; });
    std::size_t i = 0;
    if (i < s.size() && s[i] == '+') ++i;
    constexpr std::uint64_t kCap = 1ull << 62;  // far beyond any limit; no overflow
    std::uint64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = std::min(kCap, value * 10 + static_cast<std::uint64_t>(s[i] - '0'));
    // Only the first decimal decides the rounding: "12.5" gives 13, "12.49" gives 12.
    if (i + 1 < s.size() && s[i] == '.' && s[i + 1] >= '5' && s[i + 1] <= '9') ++value;
    return value;
}

std::string YappJoin(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string YappPartName(int k) {
    return std::string(kPartPrefix) + std::to_string(k) + std::string(kPartSuffix);
}

bool YappIsPartName(std::string_view name) {
    // The two patterns cannot overlap in a name, so both removals below stay within it. The digits
    // between them are required: ".yapp-receive-.part" is not one of ours.
    if (!name.starts_with(kPartPrefix) || !name.ends_with(kPartSuffix)) return false;
    name.remove_prefix(kPartPrefix.size());
    name.remove_suffix(kPartSuffix.size());
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A receive in progress uses the same kind of name, so run this only while none is writing to the
// folder. A file that cannot be removed is left and not counted.
int YappClearStaleParts(FileSystem& fs, const std::string& folder) {
    int removed = 0;
    for (const auto& name : fs.list(folder)) {
        const std::string path = YappJoin(folder, name);
        if (YappIsPartName(name) && fs.isFile(path) && fs.remove(path)) ++removed;
    }
    return removed;
}

std::optional<std::string> YappFreeName(const FileSystem& fs, const std::string& folder, const std::string& name) {
    if (!Exists(fs, YappJoin(folder, name))) return name;
    std::size_t ext = ExtensionAt(name);
    // "log.txt" becomes "log(1).txt", then "log(2).txt". A directory of that name counts as taken
    // as well.
    for (int k = 1; k <= kMaxVariants; ++k) {
        std::string candidate = name.substr(0, ext) + "(" + std::to_string(k) + ")" + name.substr(ext);
        if (!Exists(fs, YappJoin(folder, candidate))) return candidate;
    }
    return std::nullopt;
}

}  // namespace harbor
