/*
 * Lists the station's address book and turns a double-click into a connect. Choosing the menu
 * action reads the entries through the host, refills the list and shows the window. Each row
 * carries its entry's name beside the shown text, and that name goes through onConnect back to the
 * host.
 */
#include "app/address_book_window.h"

#include <QAction>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "app/terminal_host.h"
#include "station/station.h"
#include "station/tools/address_book.h"
#include "station/tools/address_book_script.h"

namespace harbor {

AddressBookWindow::AddressBookWindow(QWidget* parent) : QWidget(parent, Qt::Window), list_(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("Address Book"));
    setObjectName(QStringLiteral("AddressBookWindow"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setToolTip(QStringLiteral("Double-click an entry to connect to it and run its steps"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    resize(480, 300);
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The placeholder row has no name stored, so its QVariant is invalid and nothing connects.
        const QVariant name = item->data(Qt::UserRole);
        if (name.isValid() && onConnect) onConnect(FromQt(name.toString()));
    });
}

void AddressBookWindow::setRows(const std::vector<Row>& rows, const std::string& emptyText) {
    list_->clear();
    for (const Row& r : rows) {
        auto* item = new QListWidgetItem(ToQt(r.text), list_);
        item->setData(Qt::UserRole, ToQt(r.name));
    }
    if (rows.empty()) {
        auto* item = new QListWidgetItem(ToQt(emptyText), list_);
        item->setFlags(Qt::NoItemFlags);
    }
}

void AddAddressBookMenu(QWidget* menuOwner, QWidget* window, TerminalHost& host, Station& st) {
    auto* open = new QAction(QStringLiteral("Address book..."), menuOwner);
    // Made once and owned by `window`; closing only hides it, so every opening reuses the same
    // list.
    auto* book = new AddressBookWindow(window);
    book->onConnect = [&host, &st, window](const std::string& name) {
        // The task copies the name, since the reference may end with the double-click; `host` and
        // `st` are held by reference and must outlive the window.
        host.deliver([&st, name] { ConnectBookEntry(st, name); });
        window->activateWindow();
    };
    QObject::connect(open, &QAction::triggered, window, [book, &host, &st] {
        std::vector<AddressBookWindow::Row> rows;
        // Filled by reference inside runNow and used right after it, so runNow must finish before
        // returning.
        std::string path;
        // Reading the book may tell its bad lines in the pane: a station handler.
        host.runNow([&] {
            for (const BookEntry& e : CurrentAddressBook(st).entries) rows.push_back({e.name, BookEntryText(e)});
            path = AddressBookPath(st);
        });
        book->setRows(rows, "No entries: write them in " + path);
        book->show();
        book->raise();
        book->activateWindow();
    });
    menuOwner->addAction(open);
}

}  // namespace harbor
