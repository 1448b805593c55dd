// Files for tests to send and to look at, on the real file system.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace harbor::test {

// Pseudo-random file bytes: every byte value, the KISS specials and the YAPP
// packet bytes among them. The same n and seed give the same bytes.
std::string Content(std::size_t n, unsigned seed);
void Write(const std::string& path, const std::string& data);
// A file's bytes, or nothing where it cannot be read.
std::optional<std::string> Read(const std::string& path);
// The names in a folder, sorted; none where it does not exist.
std::vector<std::string> Names(const std::string& folder);
// A file with these bytes in a fresh folder of its own, ready to send; its path.
std::string SendFolderFile(const std::string& name, const std::string& data);

}  // namespace harbor::test
