/*
 * Makes repeatable file contents for tests, and writes, reads and lists files in binary on the
 * real file system.
 */
#include "support/test_files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_station.h"

namespace harbor::test {

std::string Content(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator have short cycles: the
        // lowest eight would repeat after 256 bytes.
        c = static_cast<char>(x >> 16);
    }
    return s;
}

void Write(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

std::optional<std::string> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Names(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // Directory iteration has no set order, so sorting lets tests compare the whole list.
    std::sort(out.begin(), out.end());
    return out;
}

std::string SendFolderFile(const std::string& name, const std::string& data) {
    const std::string path = FreshFolder("send") + "/" + name;
    Write(path, data);
    return path;
}

}  // namespace harbor::test
