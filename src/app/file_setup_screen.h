// The file set-up screen's window: drive, folder and file lists over the
// file system, the callsign list, colour buttons and the text size. It
// reports picks to a FileSetup and shows what that holds.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/colour.h"
#include "station/screens/file_setup.h"

class QColorDialog;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QTreeView;

namespace Ui {
class FileSetupForm;
}

namespace harbor {

struct Station;

// The drives an operator can start from: "/", the home folder, and every
// mounted file system under /media, /run/media and /mnt.
QStringList DriveChoices();
// The pane font families offered: the window's own (empty) first, then the
// system's fixed-width family and "Monospace", and a stored one not among them.
QStringList FontFamilyChoices(const QString& stored);

class FileSetupScreen : public QWidget {
public:
    using Runner = std::function<void(const std::function<void()>&)>;
    // `run` runs station work one handler at a time; `start` is where the
    // folder lists open.
    FileSetupScreen(Station& st, Runner run, const QString& start, QWidget* parent = nullptr);
    ~FileSetupScreen() override;

    // "Return to Terminal": the main window comes back before the confirmation.
    std::function<void()> onShowMainWindow;
    // "Save Directory" and "Enter Saved Directories to Drive": a fresh showing.
    std::function<void()> onReload;
    // "TNC Settings...": the TNC settings dialog.
    std::function<void()> onTncSettings;
    // The screen closed ("Exit Program", or after "Return to Terminal").
    std::function<void()> onClosed;
    // Opens the colour dialog and returns; `chosen` runs when it closes,
    // with nothing when it was cancelled.
    using ColourChosen = std::function<void(std::optional<OleColor>)>;
    std::function<void(OleColor start, const QString& title, ColourChosen chosen)> chooseColour;

    // The folder a group's folder list has open.
    QString folder(FileSetup::Group group) const;
    void openFolder(FileSetup::Group group, const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Lists {
        QComboBox* drive;
        QLabel* path;
        QTreeView* dirs;
        QListView* files;
        QFileSystemModel* dirModel;
        QFileSystemModel* fileModel;
    };
    void wire();
    void wireLists(FileSetup::Group group);
    void refresh();
    std::string selectedFile(FileSetup::Group group) const;
    void pickColour(FileSetup::Colour which, const QString& title);
    void returnToTerminal();
    void finish(const std::function<void()>& then);

    std::unique_ptr<Ui::FileSetupForm> ui_;
    Station& st_;
    Runner run_;
    std::unique_ptr<FileSetup> setup_;
    Lists lists_[4];
    // The colour dialog while it is open; it goes with this screen.
    QPointer<QColorDialog> colourDialog_;
    bool finished_ = false;
};

}  // namespace harbor
