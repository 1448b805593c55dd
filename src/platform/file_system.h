#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

// Whole-file access by path. Paths and contents are byte strings.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual bool isFile(const std::string& path) const = 0;
    virtual bool isDirectory(const std::string& path) const = 0;
    // Names of the entries of a folder; empty when it cannot be listed.
    virtual std::vector<std::string> list(const std::string& folder) const = 0;
    virtual std::optional<std::string> read(const std::string& path) const = 0;
    // Creates or truncates. False when the file cannot be written.
    virtual bool write(const std::string& path, std::string_view data) = 0;
    virtual bool append(const std::string& path, std::string_view data) = 0;
};

}  // namespace harbor
