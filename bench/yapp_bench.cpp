// A file through the YAPP sender and receiver back to back, in memory: the
// machines' own cost per byte, with no link and no clock in between. Run at
// two sizes the rate should stay the same (work linear in the file size).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>

#include "yapp/yapp_receiver.h"
#include "yapp/yapp_sender.h"

namespace {

using namespace harbor;

// Files as strings in a map: the machines' file I/O without a disk.
class MemoryFiles : public FileSystem {
public:
    bool isFile(const std::string& path) const override { return files_.count(path) > 0; }
    // Only these two folders exist. Files are keyed by full path, so creating directories has
    // nothing to do.
    bool isDirectory(const std::string& path) const override { return path == "/in" || path == "/out"; }
    std::vector<std::string> list(const std::string&) const override { return {}; }
    std::optional<std::string> read(const std::string& path) const override {
        auto it = files_.find(path);
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }
    bool write(const std::string& path, std::string_view data) override {
        files_[path] = std::string(data);
        return true;
    }
    bool append(const std::string& path, std::string_view data) override {
        // Indexing creates an empty entry for a missing path, so appending also starts a new file.
        files_[path] += data;
        return true;
    }
    std::unique_ptr<FileWriter> openWrite(const std::string& path) override {
        files_[path].clear();
        // The writer keeps a reference to the string in the map. Adding or erasing other entries
        // leaves it valid, but the writer must not be used once its own path is removed or
        // renamed.
        return std::make_unique<Writer>(files_[path]);
    }
    std::unique_ptr<FileReader> openRead(const std::string& path) const override {
        auto it = files_.find(path);
        if (it == files_.end()) return nullptr;
        return std::make_unique<Reader>(it->second);
    }
    bool createDirectories(const std::string&) override { return true; }
    bool rename(const std::string& from, const std::string& to) override {
        auto node = files_.extract(from);
        node.key() = to;
        // Moves the contents without copying and replaces a file already at the new path. The old
        // path must be in the map, because the extracted node is used directly.
        files_.insert_or_assign(to, std::move(node.mapped()));
        return true;
    }
    bool remove(const std::string& path) override { return files_.erase(path) > 0; }
    std::string lastError() const override { return {}; }

private:
    struct Writer : FileWriter {
        explicit Writer(std::string& s) : out(s) {}
        bool write(std::string_view data) override {
            out.append(data);
            return true;
        }
        bool close() override { return true; }
        std::string& out;
    };
    struct Reader : FileReader {
        explicit Reader(const std::string& s) : in(s) {}
        std::uint64_t size() const override { return in.size(); }
        std::string read(std::size_t max) override {
            // `at` never passes the end, so substr is valid and gives an empty string there. A
            // 1000-byte file read 300 at a time yields 300, 300, 300, 100, then nothing.
            std::string piece = in.substr(at, max);
            at += piece.size();
            return piece;
        }
        bool failed() const override { return false; }
        const std::string& in;
        std::size_t at = 0;
    };
    std::map<std::string, std::string> files_;
};

void BM_YappTransfer(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    MemoryFiles fs;
    std::string content(size, '\0');
    // i * 13 alone repeats every 256 bytes. The added term shifts the pattern by one in each
    // 512-byte block: byte 0 is 0 and byte 512 is 1.
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 13 + (i >> 9));
    fs.write("/out/file.bin", content);
    for (auto _ : state) {
        YappSender tx(PrimaryYappPolicy(), fs);
        YappReceiver rx(PrimaryYappPolicy(), fs, [] { return std::string("/in"); });
        tx.start("/out/file.bin");
        for (;;) {
            // Both outputs are taken before either machine is fed, so a reply made in this round
            // travels in the next. The transfer is over when neither side has anything to send.
            auto fields = tx.takeFields();
            auto answers = rx.takeFields();
            if (fields.empty() && answers.empty()) break;
            for (const auto& f : fields) rx.onInfo(f);
            for (const auto& a : answers) tx.onInfo(a);
            // With no link underneath, delivered fields stand for a freed window, which lets the
            // sender put out its next piece of data.
            if (!fields.empty()) tx.onWindowOpen();
            tx.takeEvents();
            rx.takeEvents();
        }
        if (fs.read("/in/file.bin")->size() != size) state.SkipWithError("file lost");
        // Each pass must create the file again, or the size check could pass on an earlier result.
        fs.remove("/in/file.bin");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB. It is the peak of the whole process and never falls, so the
    // smaller size runs first.
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_YappTransfer)->Arg(1 << 20)->Arg(10 << 20)->ArgName("bytes")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
