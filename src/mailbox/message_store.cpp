/*
 * Keeps messages as numbered files in one folder and finds a free number by probing the names
 * there, so no counter is stored. Saving goes through a temporary file and a rename; listing reads
 * the top of a file until its begin line, and reading takes the body as well, both up to a fixed
 * limit. The FileSystem is held by reference and must outlive the store.
 */
#include "mailbox/message_store.h"

#include <algorithm>

#include "core/text.h"

namespace harbor::mailbox {

namespace {

constexpr std::size_t kChunk = 4096;

// Whether a whole line of `text` (not the last, unfinished one) is the
// MESSAGE-BEGIN line: everything the lister needs has then been read.
bool HasBeginLine(std::string_view text) {
    // The tail after the last line end may still grow with the next chunk, so it is left out:
    // "FROM=X\r\nMESSAGE-BEG" is searched as "FROM=X\r\n".
    auto lastEnd = text.find_last_of("\r\n");
    if (lastEnd == std::string_view::npos) return false;
    for (auto line : SplitLines(text.substr(0, lastEnd + 1)))
        if (Canon(line) == "MESSAGE-BEGIN") return true;
    return false;
}

}  // namespace

std::string MailboxFolder(std::string_view programFolder) {
    std::string folder(programFolder);
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder + "PersonalMailbox";
}

MessageStore::MessageStore(FileSystem& fs, std::string_view programFolder)
    : fs_(fs), folder_(MailboxFolder(programFolder)) {}

std::string MessageStore::pathOf(MessageNumber n) const { return folder_ + "/" + MessageFileName(n); }

// A folder with a message's name blocks that name too, so it counts as taken, although exists()
// answers false for it.
bool MessageStore::taken(const std::string& path) const { return fs_.isFile(path) || fs_.isDirectory(path); }

MessageNumber MessageStore::nextNumber() const {
    // Gaps are filled first: with 1 and 3 in use the result is 2, so a removed message's number is
    // given out again. After the largest number n wraps to 0, which ends the loop.
    for (MessageNumber n = 1; n != 0; ++n)
        if (!taken(pathOf(n))) return n;
    return 0;
}

MessageStore::Saved MessageStore::save(const NewMessage& message) {
    Saved result;
    if (!fs_.isDirectory(folder_) && !fs_.createDirectories(folder_)) {
        result.error = "cannot create " + folder_ + ": " + fs_.lastError();
        return result;
    }
    MessageNumber n = nextNumber();
    if (n == 0) {
        result.error = "no free message number";
        return result;
    }
    std::string path = pathOf(n);
    // The ".tmp" ending does not match "MSG*.MSG", so list() passes over a half-written file.
    std::string temp = path + ".tmp";
    auto fail = [&](const std::string& what) {
        // The reason is fetched before the remove, which could replace it with its own.
        result.error = what + ": " + fs_.lastError();
        fs_.remove(temp);
        return result;
    };
    auto out = fs_.openWrite(temp);
    if (!out) return fail("cannot write " + temp);
    bool written = out->write(FormatMessageFile(n, message));
    // close() stands first so that it runs even after a failed write; the other way round, ||
    // would skip it.
    if (!out->close() || !written) return fail("cannot write " + temp);
    if (!fs_.rename(temp, path)) return fail("cannot rename " + temp);
    result.ok = true;
    result.number = n;
    return result;
}

std::vector<MessageStore::Listed> MessageStore::list() const {
    std::vector<Listed> found;
    if (!fs_.isDirectory(folder_)) return found;
    for (auto& name : fs_.list(folder_)) {
        if (!MatchesMessagePattern(name)) continue;
        std::string path = folder_ + "/" + name;
        if (!fs_.isFile(path)) continue;
        Listed item;
        item.fileName = name;
        item.number = NumberOfFileName(name);
        std::string head;
        // A file that cannot be opened is still listed, with empty keys.
        if (auto in = fs_.openRead(path)) {
            while (head.size() < kKeysLimit) {
                // The second bound keeps head from growing past kKeysLimit when no begin line
                // turns up.
                std::string piece = in->read(std::min(kChunk, kKeysLimit - head.size()));
                if (piece.empty()) break;
                head += piece;
                if (HasBeginLine(head)) break;
            }
        }
        item.keys = ParseMessageKeys(head);
        // MSG0007.MSG shows as "7" whatever its NUMBER= line says; MSGX.MSG shows the value of
        // that line.
        item.numberText = item.number ? std::to_string(*item.number) : item.keys.number;
        found.push_back(std::move(item));
    }
    std::sort(found.begin(), found.end(), [](const Listed& a, const Listed& b) {
        if (a.number.has_value() != b.number.has_value()) return a.number.has_value();
        if (a.number && *a.number != *b.number) return *a.number < *b.number;
        return a.fileName < b.fileName;
    });
    return found;
}

MessageStore::Read MessageStore::read(MessageNumber n) const {
    Read result;
    std::string path = pathOf(n);
    if (!fs_.isFile(path)) return result;
    auto in = fs_.openRead(path);
    if (!in) {
        result.found = Found::Unreadable;
        result.error = fs_.lastError();
        return result;
    }
    std::string file;
    while (file.size() < kReadLimit) {
        // Ask for what the file holds (and one byte more, to see its end).
        std::uint64_t left = in->size() > file.size() ? in->size() - file.size() : 0;
        // For a file of 3000 bytes this asks for 3001, gets 3000, then asks for one more and gets
        // none, which ends the loop.
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left + 1, kReadLimit - file.size()));
        std::string piece = in->read(want);
        if (piece.empty()) break;
        file += piece;
    }
    // An empty piece means either the end or an error, so a failed read has to be told apart here
    // before the text is used.
    if (in->failed()) {
        result.found = Found::Unreadable;
        result.error = "read error";
        return result;
    }
    result.cut = in->size() > file.size();
    result.found = Found::Yes;
    result.message = ParseMessageFile(file);
    return result;
}

bool MessageStore::exists(MessageNumber n) const { return fs_.isFile(pathOf(n)); }

MessageStore::Removed MessageStore::remove(MessageNumber n) {
    Removed result;
    result.ok = fs_.remove(pathOf(n));
    if (!result.ok) result.error = fs_.lastError();
    return result;
}

}  // namespace harbor::mailbox
