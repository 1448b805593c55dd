// The stations heard, in a small window of their own: newest first, with the
// last time, the number of frames and the last path. A double-click on a
// station asks for a connect to it.
#pragma once

#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

namespace harbor {

class HeardList;

class HeardWindow : public QWidget {
public:
    explicit HeardWindow(const HeardList& heard, QWidget* parent = nullptr);
    // The call of the station double-clicked and the port it was heard on.
    std::function<void(const std::string& call, int port)> onCall;
    // Shows the list as it is now.
    void refresh();
    QTableWidget* table() { return table_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const HeardList& heard_;
    QTableWidget* table_;
    QTimer poll_;
    std::size_t shownChanges_ = static_cast<std::size_t>(-1);
};

}  // namespace harbor
