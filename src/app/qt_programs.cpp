/*
 * Lists the programs running on the machine by walking /proc, and starts programs that outlive the
 * caller. The listing prefers the executable link and falls back to the command line; the start
 * returns nothing on success and an error text otherwise.
 */
#include "app/qt_programs.h"

#include <QFile>
#include <QProcess>
#include <filesystem>
#include <fstream>

namespace harbor {

namespace {

namespace fs = std::filesystem;

std::string BaseName(const std::string& path) {
    const auto cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// One name per process, so duplicates are normal; if /proc cannot be opened, the list is empty.
std::vector<std::string> QtPrograms::runningNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // The full executable name; comm is cut at 15 characters.
        std::error_code linkError;
        fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
        if (!linkError) {
            std::string name = exe.filename().string();
            // Linux adds these 10 characters once the executable is unlinked or replaced while
            // running.
            if (name.ends_with(" (deleted)")) name.resize(name.size() - 10);
            names.push_back(name);
            continue;
        }
        // Another user's process: its command line still names it.
        std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
        std::string argv0;
        // Arguments are NUL-separated, so this reads just the first; kernel threads have none and
        // are skipped.
        std::getline(cmdline, argv0, '\0');
        if (!argv0.empty()) names.push_back(BaseName(argv0));
    }
    return names;
}

std::optional<std::string> QtPrograms::start(const std::string& path, const std::string& folder,
                                             const std::string& logPath) {
    QProcess process;
    process.setProgram(QFile::decodeName(path.c_str()));
    process.setWorkingDirectory(QFile::decodeName(folder.c_str()));
    // Both streams append to one log, keeping earlier runs.
    process.setStandardOutputFile(QFile::decodeName(logPath.c_str()), QIODevice::Append);
    process.setStandardErrorFile(QFile::decodeName(logPath.c_str()), QIODevice::Append);
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached()) return std::nullopt;
    return process.errorString().toStdString();
}

}  // namespace harbor
