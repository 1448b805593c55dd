/*
 * Does file work through std::filesystem, streams and C stdio, reporting file errors by return
 * value instead of by exception. Operations that record a reason put it in one shared string,
 * which success does not clear, so it is meaningful only right after a failure. Opening a file
 * hands back a reader or writer that owns its handle, and a writer's final result is known only
 * from close().
 */
#include "platform/native_file_system.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace harbor {

namespace fs = std::filesystem;

namespace {
// The system's words for the failure just seen; never an empty reason.
std::string Reason() { return errno != 0 ? std::strerror(errno) : "unknown error"; }
}  // namespace

bool NativeFileSystem::isFile(const std::string& path) const {
    std::error_code ec;
    // The error_code overload answers false, without throwing, when the path cannot be examined.
    return fs::is_regular_file(path, ec);
}

bool NativeFileSystem::isDirectory(const std::string& path) const {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::vector<std::string> NativeFileSystem::list(const std::string& folder) const {
    std::vector<std::string> names;
    std::error_code ec;
    // increment(ec) is used because ++ would throw. An error ends the loop with the names found so
    // far, and a folder that cannot be opened gives an empty list. Subfolders are listed too, in
    // no set order.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

std::optional<std::string> NativeFileSystem::read(const std::string& path) const {
    // Library calls do not reset errno on success, so an old value would otherwise be reported as
    // this failure's reason.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *lastError_ = Reason();
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool NativeFileSystem::write(const std::string& path, std::string_view data) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // A failed open also ends up here, since the stream stays in a failed state. Flushing now
    // brings out write errors that the destructor would swallow.
    if (out.flush()) return true;
    *lastError_ = Reason();
    return false;
}

bool NativeFileSystem::append(const std::string& path, std::string_view data) {
    errno = 0;
    // Creates the file when it is missing and otherwise adds after its present end.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (out.flush()) return true;
    *lastError_ = Reason();
    return false;
}

namespace {

class NativeWriter : public FileWriter {
public:
    // Sharing ownership of the error string lets a writer outlive the file system object that
    // opened it.
    NativeWriter(std::FILE* f, std::shared_ptr<std::string> error) : f_(f), error_(std::move(error)) {}
    ~NativeWriter() override {
        // Covers a writer dropped without close(); errors at this point go unreported.
        if (f_) std::fclose(f_);
    }
    bool write(std::string_view data) override {
        // One short write makes the writer refuse everything after it, so the first error stays
        // the recorded one.
        if (!ok_ || !f_) return false;
        ok_ = std::fwrite(data.data(), 1, data.size(), f_) == data.size();
        if (!ok_) *error_ = Reason();
        return ok_;
    }
    bool close() override {
        if (!f_) return false;
        // Buffered bytes meet a full disk only here.
        if (std::fflush(f_) != 0 && ok_) {
            ok_ = false;
            *error_ = Reason();
        }
        // fclose stands left of the && so that the handle is released even after an earlier
        // failure, while the first reason is kept.
        if (std::fclose(f_) != 0 && ok_) {
            ok_ = false;
            *error_ = Reason();
        }
        // Stops the destructor from closing the handle again; a second close() returns false.
        f_ = nullptr;
        return ok_;
    }

private:
    std::FILE* f_;
    std::shared_ptr<std::string> error_;
    bool ok_ = true;
};

class NativeReader : public FileReader {
public:
    NativeReader(std::FILE* f, std::uint64_t size) : f_(f), size_(size) {}
    ~NativeReader() override { std::fclose(f_); }
    std::uint64_t size() const override { return size_; }
    std::string read(std::size_t max) override {
        std::string out(max, '\0');
        std::size_t n = std::fread(out.data(), 1, max, f_);
        // A short count means either end of file or an error, and only ferror tells them apart.
        // With 100 bytes left, read(4096) returns 100 and failed() stays false.
        if (n < max && std::ferror(f_)) failed_ = true;
        out.resize(n);
        return out;
    }
    bool failed() const override { return failed_; }

private:
    std::FILE* f_;
    std::uint64_t size_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<FileWriter> NativeFileSystem::openWrite(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *lastError_ = Reason();
        return nullptr;
    }
    return std::make_unique<NativeWriter>(f, lastError_);
}

std::unique_ptr<FileReader> NativeFileSystem::openRead(const std::string& path) const {
    std::error_code ec;
    // Checked first because some systems let fopen open a folder for reading.
    if (!fs::is_regular_file(path, ec)) {
        *lastError_ = ec ? ec.message() : "not a file";
        return nullptr;
    }
    // Measured once at opening, so size() does not follow a file that grows later.
    auto size = fs::file_size(path, ec);
    std::FILE* f = ec ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) {
        *lastError_ = ec ? ec.message() : Reason();
        return nullptr;
    }
    return std::make_unique<NativeReader>(f, size);
}

bool NativeFileSystem::createDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that already exists, so its result is ignored
    // and the outcome is checked instead.
    if (!ec && fs::is_directory(path, ec)) return true;
    *lastError_ = ec ? ec.message() : "not a folder";
    return false;
}

bool NativeFileSystem::rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    *lastError_ = ec.message();
    return false;
}

bool NativeFileSystem::remove(const std::string& path) {
    std::error_code ec;
    // A missing path gives false with no error code, hence the separate wording below.
    if (fs::remove(path, ec)) return true;
    *lastError_ = ec ? ec.message() : "no such file";
    return false;
}

}  // namespace harbor
