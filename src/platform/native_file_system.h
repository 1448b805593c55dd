// The file system of this machine, through the C++ standard library.
#pragma once

#include <memory>

#include "platform/file_system.h"

namespace harbor {

class NativeFileSystem : public FileSystem {
public:
    bool isFile(const std::string& path) const override;
    bool isDirectory(const std::string& path) const override;
    std::vector<std::string> list(const std::string& folder) const override;
    std::optional<std::string> read(const std::string& path) const override;
    bool write(const std::string& path, std::string_view data) override;
    bool append(const std::string& path, std::string_view data) override;
    std::unique_ptr<FileWriter> openWrite(const std::string& path) override;
    std::unique_ptr<FileReader> openRead(const std::string& path) const override;
    bool createDirectories(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    std::string lastError() const override { return *lastError_; }

private:
    // Shared with open writers, whose failures come at write or close time.
    std::shared_ptr<std::string> lastError_ = std::make_shared<std::string>();
};

}  // namespace harbor
