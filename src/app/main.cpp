/*
 * Turns the command line into options, prepares the files they name, then runs either the console
 * or the window under Qt's event loop. Bad options and files that cannot be prepared end with
 * status 2 before Qt starts.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <clocale>
#include <cstdio>
#include <memory>

#include "app/console_terminal.h"
#include "app/gui_terminal.h"
#include "app/options.h"

int main(int argc, char** argv) {
    using namespace harbor;
    std::string exeFolder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toStdString();
    // argv[0] may be a bare name found through PATH, so the link to the running executable wins
    // where /proc has it.
    if (QFileInfo exe(QStringLiteral("/proc/self/exe")); exe.exists())
        exeFolder = QFileInfo(exe.canonicalFilePath()).absolutePath().toStdString();
    std::string error;
    auto options = ParseOptions(argc, argv, exeFolder, error);
    if (!options) {
        std::fprintf(stderr, "harbor-terminal: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // Answered before PrepareFiles, so asking for help creates no folders.
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (auto problem = PrepareFiles(*options)) {
        std::fprintf(stderr, "harbor-terminal: %s\n", problem->c_str());
        return 2;
    }
    if (options->console) {
        // The terminal's encoding, read before Qt, which may move LC_CTYPE
        // to UTF-8 for itself.
        std::setlocale(LC_CTYPE, "");
        const std::string codeset = ConsoleEncoding::LocaleCodeset();
        QCoreApplication app(argc, argv);
        ConsoleTerminal console(*options, codeset);
        return app.exec();
    }
    // app is declared first so that it outlives the widgets in gui.
    QApplication app(argc, argv);
    GuiTerminal gui(*options);
    gui.show();
    return app.exec();
}
