// Names of received files: what a header may name and where it may land.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace harbor {

// The header's name as the operator sees it: control characters removed,
// spaces trimmed, "YAPP.DAT" when nothing is left.
std::string YappDisplayName(std::string_view headerName);

// A name that stays inside the receive folder: the last component of the
// display name (after "/", "\" or ":") without leading dots, at most 200
// bytes when written as a file name (UTF-8); "YAPP.DAT" when nothing is left.
std::string YappSafeFileName(std::string_view headerName);

// A name or path inside the terminal's own lines, quoted so that what a far
// station chose cannot seem to extend the line.
std::string YappQuoted(std::string_view name);

// The size field of a header: its leading decimal number, spaces ignored,
// rounded; 0 when there is none.
std::uint64_t YappParseSize(std::string_view text);

std::string YappJoin(const std::string& folder, const std::string& name);

// The hidden name a file grows under while it is received (k = 1, 2, ...),
// and whether a name is one of those.
std::string YappPartName(int k);
bool YappIsPartName(std::string_view name);

// Removes the part files a receive interrupted by a crash left in the
// folder; nothing else is touched. Gives how many went.
int YappClearStaleParts(FileSystem& fs, const std::string& folder);

// `name` when nothing of that name is in the folder, else the first free
// "stem(1).ext", "stem(2).ext", ...; nullopt when none is free.
std::optional<std::string> YappFreeName(const FileSystem& fs, const std::string& folder,
                                        const std::string& name);

}  // namespace harbor
