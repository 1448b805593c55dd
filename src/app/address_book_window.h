// The address book in a small window: one line per entry; a double-click
// connects to it and runs its steps. The list is read through the host each
// time the window opens, so a file edited meanwhile shows as it is now.
#pragma once

#include <QListWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace harbor {

struct Station;
class TerminalHost;

class AddressBookWindow : public QWidget {
public:
    explicit AddressBookWindow(QWidget* parent = nullptr);
    struct Row {
        std::string name;
        std::string text;
    };
    void setRows(const std::vector<Row>& rows, const std::string& emptyText);
    // The name of the entry double-clicked.
    std::function<void(const std::string& name)> onConnect;
    QListWidget* list() { return list_; }

private:
    QListWidget* list_;
};

// "Address book..." in `menuOwner`'s context menu, opening the window.
void AddAddressBookMenu(QWidget* menuOwner, QWidget* window, TerminalHost& host, Station& st);

}  // namespace harbor
