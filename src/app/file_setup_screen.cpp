/*
 * Builds the setup form around a FileSetup object: folder trees, callsigns, colours, fonts and
 * link values. Work that touches the station or changes settings goes through the runner given to
 * the constructor, which must finish each action before it returns, because the code reads the
 * results straight away. A button press calls FileSetup and then refresh(), which redraws the form
 * from what FileSetup now holds. In the folder lists the tree's current row leads: path label and
 * file list follow it. The ways of leaving end in finish(), which acts once and reports back after
 * the running handler has returned.
 */
#include "app/file_setup_screen.h"

#include <dirent.h>

#include <QColorDialog>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <QDir>
#include <QFontDatabase>
#include <QFileSystemModel>
#include <QCloseEvent>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>

#include "app/qt_text.h"
#include "platform/message_boxes.h"
#include "station/station.h"
#include "ui_file_setup_screen.h"

namespace harbor {

namespace {

QColor ToQt(OleColor c) { return QColor(int(RedOf(c)), int(GreenOf(c)), int(BlueOf(c))); }

void Paint(QWidget* preview, OleColor c) {
    QPalette p = preview->palette();
    p.setColor(QPalette::Window, ToQt(c));
    preview->setPalette(p);
}

// File names go out in the system's file name encoding, not through FromQt as other text does;
// refresh() turns them back with the matching decodeName.
std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The value is used directly as a position in lists_, so each group must stay within the four
// entries the constructor fills.
std::size_t Index(FileSetup::Group g) { return static_cast<std::size_t>(g); }

// Opens the tree down to the folder just opened and scrolls it into view,
// until it is in view; after that the operator's scrolling is left alone.
void Reveal(QTreeView& tree) {
    // The "reveal" property is the state between calls: openFolder() sets it, and each model
    // signal tries again while it holds.
    const QModelIndex current = tree.currentIndex();
    if (!current.isValid() || !tree.property("reveal").toBool()) return;
    // With the tree rooted at "/" and /home/op/rx current, this expands /home/op, then /home, then
    // "/". The current folder itself stays closed.
    for (QModelIndex up = current.parent(); up.isValid() && up != tree.rootIndex(); up = up.parent()) tree.expand(up);
    tree.scrollTo(current, QAbstractItemView::PositionAtCenter);
    // A row not laid out yet has an empty rectangle, which intersects nothing, so the flag stays
    // set and the next signal tries again.
    if (tree.viewport()->rect().intersects(tree.visualRect(current))) tree.setProperty("reveal", false);
}

// Why the file list cannot show a folder, or nothing when it can.
std::optional<std::string> UnreadableFolder(const QString& path) {
    // Opening the folder for real catches a missing one and a refused permission alike.
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    // errno is read at once, before another call can overwrite it.
    if (!dir) return std::string(std::strerror(errno));
    ::closedir(dir);
    return std::nullopt;
}

}  // namespace

// The empty first entry means no family chosen, and the constructor shows it as "Standard". The
// stored family is added even if it is not installed, so that opening the screen does not lose it.
// With the system's fixed font "Courier" and "Monospace" stored, the list is empty, Courier,
// Monospace.
QStringList FontFamilyChoices(const QString& stored) {
    QStringList families{QString()};
    for (const QString& f : {QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), QStringLiteral("Monospace"),
                             stored.trimmed()})
        if (!f.isEmpty() && !families.contains(f)) families.append(f);
    return families;
}

// "/" must stay first: openFolder() falls back to entry 0 when no longer entry matches. A volume
// on /media/op/stick is listed, one on /boot is not.
QStringList DriveChoices() {
    QStringList drives{QStringLiteral("/"), QDir::homePath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (!volume.isValid() || !volume.isReady()) continue;
        for (const char* under : {"/media/", "/run/media/", "/mnt/"})
            if (root.startsWith(QLatin1String(under)) && !drives.contains(root)) drives << root;
    }
    return drives;
}

FileSetupScreen::FileSetupScreen(Station& st, Runner run, const QString& start, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::FileSetupForm>()), st_(st), run_(std::move(run)) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Kept in a replaceable function, which pickColour() calls. The answer comes later through
    // `chosen`, with nullopt for a cancelled dialog.
    chooseColour = [this](OleColor from, const QString& title, ColourChosen chosen) {
        // Window-modal with no event loop of its own: links and timers go on.
        auto* dialog = new QColorDialog(ToQt(from), this);
        dialog->setWindowTitle(title);
        connect(dialog, &QDialog::finished, this, [dialog, chosen = std::move(chosen)](int result) {
            // The dialog is still emitting its signal here, so it may only be deleted once control
            // is back in the event loop.
            dialog->deleteLater();
            const QColor c = dialog->selectedColor();
            if (result != QDialog::Accepted || !c.isValid()) chosen(std::nullopt);
            else chosen(Rgb(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue())));
        });
        colourDialog_ = dialog;
        dialog->open();
    };
    lists_[0] = {ui_->Drive1, ui_->Dir1Path, ui_->Dir1, ui_->File1, nullptr, nullptr};
    lists_[1] = {ui_->Drive2, ui_->Dir2Path, ui_->Dir2, ui_->File2, nullptr, nullptr};
    lists_[2] = {ui_->Drive3, ui_->Dir3Path, ui_->Dir3, ui_->File3, nullptr, nullptr};
    lists_[3] = {ui_->Drive4, ui_->Dir4Path, ui_->Dir4, ui_->File4, nullptr, nullptr};
    for (const auto& size : FontSizeChoices()) ui_->cboTerminalFontSize->addItem(ToQt(size));

    // The lines below use setup_ directly, so the runner must have run this before returning.
    run_([this] { setup_ = std::make_unique<FileSetup>(st_); });
    for (auto g : {FileSetup::Group::Receive, FileSetup::Group::Send, FileSetup::Group::SoundModem,
                   FileSetup::Group::TerminalProgram}) {
        // Wiring comes before opening: the first openFolder() fills the path and the file list
        // only through the connections made here.
        wireLists(g);
        openFolder(g, start);
    }
    // -1 leaves the box without a choice, and returnToTerminal() turns that back into nullopt.
    ui_->cboTerminalFontSize->setCurrentIndex(setup_->sizeChoice() ? int(*setup_->sizeChoice()) : -1);
    for (const QString& family : FontFamilyChoices(ToQt(setup_->fontFamily())))
        ui_->cboTerminalFontFamily->addItem(family.isEmpty() ? QStringLiteral("Standard") : family, family);
    // A family that is not found gives -1, which becomes row 0, "Standard".
    ui_->cboTerminalFontFamily->setCurrentIndex(
        std::max(0, ui_->cboTerminalFontFamily->findData(ToQt(setup_->fontFamily()))));
    ui_->chkPersonalMailbox->setChecked(setup_->mailboxTicked());
    // A 2.2 window is shown as stored, not cut to 2.0's 7 by the box.
    ui_->spnMaxFrame->setMaximum(setup_->link().version22 ? kMaxMaxFrameExtended : kMaxMaxFrame);
    // The spin box clamps to its range, so the maximum has to be set before the value.
    ui_->spnMaxFrame->setValue(setup_->link().maxFrame);
    // The lowest value stands for "no PacLen set".
    ui_->spnPacLen->setValue(setup_->link().pacLen ? *setup_->link().pacLen : ui_->spnPacLen->minimum());
    wire();
    refresh();
}

FileSetupScreen::~FileSetupScreen() {
    // Its answer would reach a screen half gone.
    if (colourDialog_) {
        disconnect(colourDialog_, nullptr, this, nullptr);
        delete colourDialog_;
    }
}

// Call once for each group, before openFolder(). The lambdas that capture `l` copy the struct, so
// both models must be stored in it before those connections are made.
void FileSetupScreen::wireLists(FileSetup::Group group) {
    Lists& l = lists_[Index(group)];
    l.dirModel = new QFileSystemModel(this);
    l.dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    l.dirModel->setRootPath(QStringLiteral("/"));
    l.dirs->setModel(l.dirModel);
    // Only the name column is kept; size, type and date are hidden.
    for (int c = 1; c < l.dirModel->columnCount(); ++c) l.dirs->hideColumn(c);
    l.fileModel = new QFileSystemModel(this);
    l.fileModel->setFilter(QDir::Files);
    l.files->setModel(l.fileModel);
    l.files->setSelectionMode(QAbstractItemView::SingleSelection);
    l.drive->addItems(DriveChoices());
    // Long paths are cut in the view rather than widening the screen.
    l.drive->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    l.drive->setMinimumContentsLength(8);
    // The label's own text no longer counts towards the layout's width, so a long path cannot push
    // the screen wider.
    l.path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l.path->setToolTip(QStringLiteral("The folder the list has open"));
    // The folder comes into view once its parent has been read.
    connect(l.dirModel, &QFileSystemModel::directoryLoaded, this, [l] { Reveal(*l.dirs); });
    // The model sorts a folder's entries a moment after reading them.
    connect(l.dirModel, &QAbstractItemModel::layoutChanged, this, [l] { Reveal(*l.dirs); });

    // A drive opens its top folder; a folder shows its files.
    connect(l.drive, &QComboBox::textActivated, this, [this, group](const QString& drive) {
        // textActivated comes only from the operator's choice, so the setCurrentIndex() in
        // openFolder() does not lead back here.
        if (QDir(drive).exists()) {
            openFolder(group, drive);
            return;
        }
        // Unmounted since the list was made: the list goes back to the drive in use.
        run_([&] {
            st_.io.messages.show("The drive is not available: " + PathBytes(drive), kAppTitle, BoxIcon::Warning);
        });
        // The folder has not changed, so this call only puts the drive box back in step with it.
        openFolder(group, folder(group));
    });
    // Runs whenever the tree's current folder changes, by mouse, by keyboard or from openFolder(),
    // and keeps label and file list on that folder.
    auto follow = [this, group](const QModelIndex& index) {
        Lists& l = lists_[Index(group)];
        const QString path = l.dirModel->filePath(index);
        l.path->setText(path);
        l.files->setRootIndex(l.fileModel->setRootPath(path));
        // A file picked in the previous folder must not remain selected, or selectedFile() could
        // pair it with the new one.
        l.files->clearSelection();
        // A folder that went away or cannot be read shows no files: say why.
        if (const auto why = UnreadableFolder(path))
            run_([&] {
                st_.io.messages.show("Error saving directory path: " + *why, kAppTitle, BoxIcon::Critical);
            });
    };
    // setModel() gave the tree a new selection model, so this connection has to come after it.
    connect(l.dirs->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [follow](const QModelIndex& now, const QModelIndex&) { follow(now); });
    // ENTER on a highlighted folder opens it.
    connect(l.dirs, &QAbstractItemView::activated, this, [l](const QModelIndex& index) { l.dirs->expand(index); });
}

// Moves drive box and tree to `path`; the label and the files follow through currentChanged. A
// path the model does not know changes nothing.
void FileSetupScreen::openFolder(FileSetup::Group group, const QString& path) {
    Lists& l = lists_[Index(group)];
    const QString folder = QDir(path).absolutePath();
    const QModelIndex index = l.dirModel->index(folder);
    if (!index.isValid()) return;
    // The drive is the longest one the folder lies on; the tree starts there.
    int drive = 0;
    // For /home/op/rx with the drives "/" and "/home/op", both match and the longer wins. The
    // added slash keeps /home/opal from counting as part of /home/op.
    for (int i = 0; i < l.drive->count(); ++i) {
        const QString d = l.drive->itemText(i);
        if ((folder == d || folder.startsWith(d.endsWith('/') ? d : d + '/')) &&
            d.size() > l.drive->itemText(drive).size())
            drive = i;
    }
    l.drive->setCurrentIndex(drive);
    const QString top = l.drive->itemText(drive);
    // An invalid index makes the view start at the very top of the model, so "/" itself is a row.
    const QModelIndex root = top == QLatin1String("/") ? QModelIndex() : l.dirModel->index(top);
    l.dirs->setRootIndex(root);
    l.dirs->setCurrentIndex(index);
    // Set before the call below, since Reveal() does nothing without it. If the folder is not
    // loaded yet, the model's signals finish the job.
    l.dirs->setProperty("reveal", true);
    Reveal(*l.dirs);
}

QString FileSetupScreen::folder(FileSetup::Group group) const { return lists_[Index(group)].path->text(); }

// Gives the bare file name without its folder, or an empty string when nothing is selected;
// enter() passes the folder separately.
std::string FileSetupScreen::selectedFile(FileSetup::Group group) const {
    const Lists& l = lists_[Index(group)];
    const auto picked = l.files->selectionModel()->selectedIndexes();
    if (picked.isEmpty()) return {};
    return PathBytes(l.fileModel->fileName(picked.first()));
}

void FileSetupScreen::wire() {
    using G = FileSetup::Group;
    // The action runs to its end before refresh() reads the outcome, so an action need not update
    // the shown paths, callsigns or colours itself.
    auto on = [this](QPushButton* b, std::function<void()> action) {
        connect(b, &QPushButton::clicked, this, [this, action] {
            run_(action);
            refresh();
        });
    };
    // Folder and file are read at the click, not here. The buttons below copy this lambda because
    // wire() has long returned by then.
    auto enter = [this](G g) { setup_->enter(g, PathBytes(folder(g)), selectedFile(g)); };
    on(ui_->Command1, [enter] { enter(G::Receive); });
    on(ui_->Command4, [enter] { enter(G::Send); });
    on(ui_->Command8, [enter] { enter(G::SoundModem); });
    on(ui_->Command9, [enter] { enter(G::TerminalProgram); });
    // The name is cleared only on success, so a refused one stays in the box to be corrected. The
    // send folder and the callsign box work the same way.
    on(ui_->CmdCreatDir, [this] {
        if (setup_->createFolder(G::Receive, PathBytes(folder(G::Receive)), PathBytes(ui_->Text1->text())))
            ui_->Text1->clear();
    });
    on(ui_->Command5, [this] {
        if (setup_->createFolder(G::Send, PathBytes(folder(G::Send)), PathBytes(ui_->Text3->text())))
            ui_->Text3->clear();
    });
    on(ui_->CmdAdd, [this] {
        if (setup_->addCallsign(FromQt(ui_->Text4->text()))) ui_->Text4->clear();
    });
    on(ui_->CommandDelete, [this] {
        // A row can be current without being selected, as refresh() leaves it. Only a selected row
        // is passed on; otherwise FileSetup gets nullopt.
        const int row = ui_->List2->currentRow();
        setup_->deleteCallsign(row >= 0 && ui_->List2->currentItem()->isSelected() ? std::optional<std::size_t>(row)
                                                                                    : std::nullopt);
    });
    connect(ui_->List2, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // refresh() adds the callsigns in FileSetup's order, so the row number is also the
        // callsign's index.
        const int row = ui_->List2->row(item);
        run_([this, row] { setup_->selectCallsign(std::size_t(row)); });
    });
    using C = FileSetup::Colour;
    connect(ui_->cmdbackcolor, &QPushButton::clicked, this, [this] { pickColour(C::Back, "Back Color"); });
    connect(ui_->cmdtextcolor, &QPushButton::clicked, this, [this] { pickColour(C::Text, "Text Color"); });
    connect(ui_->cmdreceivecolor, &QPushButton::clicked, this,
            [this] { pickColour(C::Receive, "Receive Text Color"); });
    connect(ui_->cmdtransmitcolor, &QPushButton::clicked, this,
            [this] { pickColour(C::Transmit, "Transmit Text Color"); });
    // Each starts the screen afresh; the reload must not run inside the click.
    for (QPushButton* again : {ui_->Command2, ui_->Command6, ui_->Command7})
        connect(again, &QPushButton::clicked, this, [this] { finish(onReload); });
    connect(ui_->CmdQuit, &QPushButton::clicked, this, [this] { finish(nullptr); });
    connect(ui_->Command3, &QPushButton::clicked, this, [this] { returnToTerminal(); });
    // The callback is looked up at the click, so the owner may set it after construction.
    connect(ui_->cmdTncSettings, &QPushButton::clicked, this, [this] {
        if (onTncSettings) onTncSettings();
    });
}

void FileSetupScreen::pickColour(FileSetup::Colour which, const QString& title) {
    // The dialog starts from the present colour. Its answer may come much later, hence the guarded
    // pointer instead of a plain `this`.
    chooseColour(setup_->colour(which), title,
                 [screen = QPointer<FileSetupScreen>(this), which](std::optional<OleColor> chosen) {
                     // A screen left meanwhile has had its say.
                     if (!screen || screen->finished_) return;
                     screen->run_([&] { screen->setup_->colourChosen(which, chosen); });
                     screen->refresh();
                 });
}

// The widgets are read first, then the main window is shown, then the settings are applied, and
// only then does the screen close.
void FileSetupScreen::returnToTerminal() {
    const int size = ui_->cboTerminalFontSize->currentIndex();
    const bool mailbox = ui_->chkPersonalMailbox->isChecked();
    const std::string family = FromQt(ui_->cboTerminalFontFamily->currentData().toString());
    LinkSettings link;
    link.maxFrame = ui_->spnMaxFrame->value();
    // Mirrors the constructor: the box's lowest value means no PacLen, so link.pacLen is left as
    // LinkSettings made it.
    if (ui_->spnPacLen->value() != ui_->spnPacLen->minimum()) link.pacLen = ui_->spnPacLen->value();
    if (onShowMainWindow) onShowMainWindow();
    run_([&] {
        setup_->setLink(link);
        setup_->setFontFamily(family);
        setup_->returnToTerminal(size >= 0 ? std::optional<std::size_t>(size) : std::nullopt, mailbox);
    });
    finish(nullptr);
}

void FileSetupScreen::closeEvent(QCloseEvent* event) {
    // The window's own close is "Exit Program".
    event->accept();
    finish(nullptr);
}

// The first caller wins: once a button has ended the screen, a later close event or second click
// does nothing, and its `then` is dropped.
void FileSetupScreen::finish(const std::function<void()>& then) {
    if (finished_) return;
    finished_ = true;
    hide();
    // Copied so that the delayed lambda needs no member of the screen: closed() may delete it
    // before then() runs.
    auto closed = onClosed;
    // After this handler returns: the owner may delete this screen.
    QTimer::singleShot(0, this, [closed, then] {
        if (closed) closed();
        if (then) then();
    });
}

void FileSetupScreen::refresh() {
    using G = FileSetup::Group;
    auto path = [this](G g) { return QFile::decodeName(setup_->shown(g).c_str()); };
    ui_->Text8->setText(path(G::Receive));
    ui_->Text2->setText(path(G::Send));
    ui_->Text5->setText(path(G::SoundModem));
    ui_->Text6->setText(path(G::TerminalProgram));
    // clear() forgets the current row, so it is noted first.
    const int row = ui_->List2->currentRow();
    ui_->List2->clear();
    for (const auto& call : setup_->callsigns()) ui_->List2->addItem(ToQt(call));
    // With three callsigns and the last one deleted, row 2 no longer exists and nothing is
    // restored. NoUpdate makes the row current without selecting it, so the delete button needs a
    // fresh pick.
    if (row >= 0 && row < ui_->List2->count()) ui_->List2->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    using C = FileSetup::Colour;
    Paint(ui_->Picbackcolor, setup_->colour(C::Back));
    Paint(ui_->Pictextcolor, setup_->colour(C::Text));
    Paint(ui_->Picreceivecolor, setup_->colour(C::Receive));
    Paint(ui_->Pictransmitcolor, setup_->colour(C::Transmit));
}

}  // namespace harbor
