// The small settings files in the program folder, and the names of the
// per-user store.
#pragma once

#include <optional>
#include <vector>
#include <string>
#include <string_view>

namespace harbor {

class FileSystem;

inline constexpr std::string_view kStoreApp = "HARBOR Terminal";

// Where a settings file is kept: inside the program folder.
std::string SettingsFilePath(const std::string& programFolder, std::string_view fileName);
// Where earlier versions put some of them: the folder path with the name
// appended, beside the folder. Nothing for files that were always inside.
std::optional<std::string> OldSettingsFilePath(const std::string& programFolder, std::string_view fileName);

// Reads and writes one settings file. Names are matched without regard to
// letter case, so a file written as "CallSign.txt" is found as "Callsign.txt".
class SettingsFiles {
public:
    SettingsFiles(FileSystem& files, std::string programFolder)
        : files_(files), folder_(std::move(programFolder)) {}

    // The path a file of that name has, or would have when written.
    std::string path(std::string_view fileName) const;
    bool exists(std::string_view fileName) const;
    // First line up to CR, LF or the end; nothing when the file is absent.
    std::optional<std::string> readLine(std::string_view fileName) const;
    // Field of the first line: a quoted text, or the text up to a comma.
    std::optional<std::string> readField(std::string_view fileName) const;
    std::optional<bool> readTruthField(std::string_view fileName) const;
    bool writeLine(std::string_view fileName, std::string_view text);
    bool appendLine(std::string_view fileName, std::string_view text);
    // Replaces the whole file, or leaves the old one when it cannot.
    bool writeAll(std::string_view fileName, std::string_view contents);
    FileSystem& fileSystem() const { return files_; }
    // Every line of the file, as written.
    std::optional<std::string> readAll(std::string_view fileName) const;
    // Files that were found but could not be used, as lines for the operator.
    std::vector<std::string> takeProblems();

    static constexpr std::size_t kMaxFirstLine = 64 * 1024;

private:
    // The file to read: inside the folder, or moved in from the old place
    // beside it; nothing (and a problem noted) when it cannot be read.
    std::optional<std::string> readablePath(std::string_view fileName) const;
    void note(std::string line) const;

    mutable std::vector<std::string> problems_;
    FileSystem& files_;
    std::string folder_;
};

// The reading forms on their own, for a first line already in hand.
std::string FirstLine(std::string_view contents);
std::string FieldOf(std::string_view line);
std::optional<bool> TruthOf(std::string_view field);

}  // namespace harbor
