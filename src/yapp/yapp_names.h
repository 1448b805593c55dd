// Names of received files: what a header may name and where it may land.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/code_pages.h"
#include "platform/file_system.h"

namespace harbor {

// The header's name (bytes from the air) as text: UTF-8 when it is valid
// UTF-8 holding a multi-byte character, else read in the fallback code page.
std::string YappNameText(std::string_view headerName, CodePage fallback);

// The header's name as the operator sees it: as text, control characters
// removed, spaces trimmed, "YAPP.DAT" when nothing is left.
std::string YappDisplayName(std::string_view headerName, CodePage fallback);

// A name that stays inside the receive folder: the last component of the
// display name (after "/", "\" or ":") without leading dots, at most 200
// bytes of UTF-8, whole characters; "YAPP.DAT" when nothing is left. The
// name on disk has the characters the pane shows.
std::string YappSafeFileName(std::string_view headerName, CodePage fallback);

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
