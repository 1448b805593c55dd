#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harbor {

// A file being written piece by piece (a received transfer).
class FileWriter {
public:
    virtual ~FileWriter() = default;
    virtual bool write(std::string_view data) = 0;
    // Flushes and closes; false when anything written was not kept.
    virtual bool close() = 0;
};

// A file being read piece by piece (a file being sent).
class FileReader {
public:
    virtual ~FileReader() = default;
    virtual std::uint64_t size() const = 0;
    // Up to max bytes from the current position; empty at the end or on error.
    virtual std::string read(std::size_t max) = 0;
    virtual bool failed() const = 0;
};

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

    // Streams; nullptr when the file cannot be opened.
    virtual std::unique_ptr<FileWriter> openWrite(const std::string& path) = 0;
    virtual std::unique_ptr<FileReader> openRead(const std::string& path) const = 0;
    virtual bool createDirectories(const std::string& path) = 0;
    // Replaces `to` if it exists (same folder: atomic).
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual bool remove(const std::string& path) = 0;
    // Why the last operation that returned false or nullptr failed.
    virtual std::string lastError() const = 0;
};

}  // namespace harbor
