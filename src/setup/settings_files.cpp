/*
 * Finds, reads and writes the small settings files of the program folder. SettingsFiles::path
 * settles which file a name means; readLine and readAll reach it through readablePath, which also
 * brings in files from their old place, while writing and appending use path directly. readField
 * and readTruthField build on readLine with FieldOf and TruthOf. Read failures gather in problems_
 * until takeProblems hands them over.
 */
#include "setup/settings_files.h"

#include <array>
#include <utility>

#include "core/text.h"
#include "platform/file_system.h"

namespace harbor {

namespace {

// Kept beside the folder by earlier versions, which joined the names without a separator.
constexpr std::array<std::string_view, 4> kOldBesideFiles = {"Terminal", "SENDterminal.DAT", "CallSign.txt",
                                                             "buttonstates.dat"};

// With equal lengths, a matching start is a match of the whole.
bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

}  // namespace

std::string SettingsFilePath(const std::string& programFolder, std::string_view fileName) {
    std::string path = programFolder;
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(fileName);
    return path;
}

std::optional<std::string> OldSettingsFilePath(const std::string& programFolder, std::string_view fileName) {
    // With a trailing "/" the plain joining already gave a path inside the folder, so there is no
    // other place to look. Without it, "/opt/harbor" and "CallSign.txt" gave
    // "/opt/harborCallSign.txt".
    if (programFolder.empty() || programFolder.back() == '/') return std::nullopt;
    for (auto name : kOldBesideFiles)
        if (EqualNoCase(name, fileName)) return programFolder + std::string(fileName);
    return std::nullopt;
}

std::string SettingsFiles::path(std::string_view fileName) const {
    std::string exact = SettingsFilePath(folder_, fileName);
    // The exact spelling wins over one that differs in case, and saves listing the folder. Folders
    // count as found too, so that readablePath can report one standing where a file is expected.
    if (files_.isFile(exact) || files_.isDirectory(exact)) return exact;
    auto slash = exact.rfind('/');
    // A slash at position 0 is kept, as the folder is then the root "/" and not an empty name.
    std::string dir = slash == std::string::npos ? std::string(".") : exact.substr(0, slash == 0 ? 1 : slash);
    std::string leaf = slash == std::string::npos ? exact : exact.substr(slash + 1);
    for (const auto& entry : files_.list(dir)) {
        if (EqualNoCase(entry, leaf)) {
            std::string found = exact.substr(0, slash + 1) + entry;
            if (files_.isFile(found) || files_.isDirectory(found)) return found;
        }
    }
    // Nothing matches, so this is the name a new file will get.
    return exact;
}

bool SettingsFiles::exists(std::string_view fileName) const { return files_.isFile(path(fileName)); }

// A file may be read many times; a line already waiting is not added again. The reading methods
// are const, which is why problems_ is mutable.
void SettingsFiles::note(std::string line) const {
    for (const auto& told : problems_)
        if (told == line) return;
    problems_.push_back(std::move(line));
}

std::optional<std::string> SettingsFiles::readablePath(std::string_view fileName) const {
    const std::string p = path(fileName);
    if (files_.isDirectory(p)) {
        note("*** " + std::string(fileName) + " is not read: " + p + " is a folder, not a file");
        return std::nullopt;
    }
    if (files_.isFile(p)) return p;
    auto old = OldSettingsFilePath(folder_, fileName);
    // A file that is simply absent is no problem, so nothing is noted.
    if (!old || !files_.isFile(*old)) return std::nullopt;
    // Moved in by copying: the old file stays for an older version still in use.
    auto contents = files_.read(*old);
    if (!contents) {
        note("*** " + std::string(fileName) + " is not read: " + *old + ": " + files_.lastError());
        return std::nullopt;
    }
    if (files_.write(p, *contents)) {
        note("*** " + std::string(fileName) + " was found beside the program folder at " + *old +
             "; it is kept inside the folder, at " + p + ", from now on");
        // Later calls find the file inside the folder and return before the old place is looked
        // at.
        return p;
    }
    note("*** " + std::string(fileName) + " was read from " + *old + " beside the program folder; it cannot be kept at " +
         p + ": " + files_.lastError());
    // The old file still serves this read; the next call tries the copy again.
    return old;
}

std::optional<std::string> SettingsFiles::readAll(std::string_view fileName) const {
    auto p = readablePath(fileName);
    if (!p) return std::nullopt;
    auto contents = files_.read(*p);
    if (!contents) note("*** " + std::string(fileName) + " is not read: " + *p + ": " + files_.lastError());
    return contents;
}

std::optional<std::string> SettingsFiles::readLine(std::string_view fileName) const {
    // The first line is all a reader needs; a huge file is never read whole.
    auto p = readablePath(fileName);
    if (!p) return std::nullopt;
    auto reader = files_.openRead(*p);
    if (!reader) {
        note("*** " + std::string(fileName) + " is not read: " + *p + ": " + files_.lastError());
        return std::nullopt;
    }
    // One character beyond the limit tells a line that just fits from one that goes on: 65536
    // characters followed by a CR pass, 65537 without a break are refused.
    std::string head = reader->read(kMaxFirstLine + 1);
    if (head.size() > kMaxFirstLine && head.find_first_of("\r\n") == std::string::npos) {
        note("*** " + std::string(fileName) + " is not read: its first line is longer than 64 KiB");
        return std::nullopt;
    }
    return FirstLine(head);
}

// The list is left empty, so a problem that persists is noted afresh at the next read.
std::vector<std::string> SettingsFiles::takeProblems() { return std::exchange(problems_, {}); }

std::optional<std::string> SettingsFiles::readField(std::string_view fileName) const {
    auto line = readLine(fileName);
    if (!line) return std::nullopt;
    return FieldOf(*line);
}

std::optional<bool> SettingsFiles::readTruthField(std::string_view fileName) const {
    auto field = readField(fileName);
    // Nothing can mean an unreadable file or a word TruthOf does not know; callers cannot tell
    // which.
    if (!field) return std::nullopt;
    return TruthOf(*field);
}

bool SettingsFiles::writeLine(std::string_view fileName, std::string_view text) {
    // The whole file is replaced, so lines after the first are lost.
    return writeAll(fileName, std::string(text) + "\r\n");
}

bool SettingsFiles::writeAll(std::string_view fileName, std::string_view contents) {
    // Written beside and renamed over, so a crash mid-write leaves the old file whole.
    const std::string target = path(fileName);
    // The temporary name lies in the target's own folder, so the rename does not have to cross
    // file systems.
    const std::string temporary = target + ".new";
    if (!files_.write(temporary, contents)) return false;
    if (files_.rename(temporary, target)) return true;
    files_.remove(temporary);
    return false;
}

bool SettingsFiles::appendLine(std::string_view fileName, std::string_view text) {
    // Added in place, without the temporary file that writeAll uses.
    return files_.append(path(fileName), std::string(text) + "\r\n");
}

std::string FirstLine(std::string_view contents) {
    // With no line break end is npos, and substr takes the whole text.
    auto end = contents.find_first_of("\r\n");
    return std::string(contents.substr(0, end));
}

std::string FieldOf(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) return {};
    // Inside quotes commas and blanks belong to the value: "a, b" in quotes gives a, b. A missing
    // closing quote takes the rest of the line.
    if (line[i] == '"') {
        auto close = line.find('"', i + 1);
        return std::string(line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    }
    auto comma = line.find(',', i);
    // Blanks before the comma are dropped: KISS , 2 gives KISS.
    std::string value(line.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    return value;
}

std::optional<bool> TruthOf(std::string_view field) {
    std::string u = Upper(field);
    if (u == "TRUE" || u == "#TRUE#") return true;
    if (u == "FALSE" || u == "#FALSE#") return false;
    return std::nullopt;
}

}  // namespace harbor
