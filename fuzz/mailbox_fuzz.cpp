// Arbitrary bytes as a mailbox message file through the reader and the
// lister, as message text through a write and read back, and as a caller's
// received text through the dialogue.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mailbox/caller_dialogue.h"
#include "mailbox/message_file.h"
#include "mailbox/message_store.h"
#include "platform/native_file_system.h"

namespace {

using namespace harbor;
using namespace harbor::mailbox;

void Check(bool ok) {
    if (!ok) std::abort();
}

const std::string& Home() {
    // Never destroyed: the clean-up at exit still needs it.
    static const std::string& home = *new std::string([] {
        char pattern[] = "/tmp/mailbox-fuzz-XXXXXX";
        std::string dir = mkdtemp(pattern);
        std::filesystem::create_directories(dir + "/PersonalMailbox");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Home(), ec);
        });
        return dir;
    }());
    return home;
}

// A disk on which nothing can be done: every save of the dialogue fails
// without a system call, so the dialogue runs at full speed.
class NoFiles : public FileSystem {
public:
    bool isFile(const std::string&) const override { return false; }
    bool isDirectory(const std::string&) const override { return false; }
    std::vector<std::string> list(const std::string&) const override { return {}; }
    std::optional<std::string> read(const std::string&) const override { return std::nullopt; }
    bool write(const std::string&, std::string_view) override { return false; }
    bool append(const std::string&, std::string_view) override { return false; }
    std::unique_ptr<FileWriter> openWrite(const std::string&) override { return nullptr; }
    std::unique_ptr<FileReader> openRead(const std::string&) const override { return nullptr; }
    bool createDirectories(const std::string&) override { return false; }
    bool rename(const std::string&, const std::string&) override { return false; }
    bool remove(const std::string&) override { return false; }
    std::string lastError() const override { return "no disk"; }
};

std::string WithCrLf(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The pure readers on the bytes as a file.
    ParseMessageFile(bytes);
    ParseMessageKeys(bytes);

    // Whatever the text and the calls, what is written reads back the same.
    std::string_view from = bytes.substr(0, std::min<std::size_t>(size, 9));
    NewMessage m{std::string(from), "N0CALL", Timestamp{2024, 1, 2, 3, 4, 5}, std::string(bytes)};
    std::string file = FormatMessageFile(1, m);
    ReadMessage back = ParseMessageFile(file);
    Check(back.text == WithCrLf(bytes));
    Check(back.from == CleanField(from));
    Check(ParseMessageKeys(file).from == back.from);
    Check(ParseMessageKeys(file).number == "1");

    // The bytes as files in a real folder, through the store.
    NativeFileSystem files;
    MessageStore store(files, Home());
    for (const char* name : {"/MSG0001.MSG", "/MSGX.MSG"})
        std::ofstream(store.folder() + name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    Check(store.list().size() == 2);
    Check(store.read(1).found == MessageStore::Found::Yes);

    // The bytes as what a caller sends, cut into fields by the first byte.
    NoFiles noFiles;
    MessageStore blocked(noFiles, "/nowhere");
    CallerDialogue dialogue(blocked);
    dialogue.connected({"G4ABC", "N0CALL", "N0CALL-3"});
    std::size_t step = size ? 1 + data[0] % 32 : 1;
    for (std::size_t pos = 0; pos < size; pos += step) {
        dialogue.received(bytes.substr(pos, step), Timestamp{});
        if (pos % 3 == 0) dialogue.allAcknowledged();
        Check(dialogue.messageText().size() <= kMaxMessageText);
        dialogue.takeOutputs();
    }
    dialogue.linkDown();
    return 0;
}
