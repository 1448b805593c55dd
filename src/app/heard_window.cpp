/*
 * Shows a live HeardList as a read-only table and turns a double-click into an onCall with that
 * row's call and port. Showing the window refreshes it and starts a timer; each tick refreshes
 * again, and the first one after hiding stops the timer. refresh compares the list's change count
 * with the one last shown, so a tick with nothing new leaves the table alone. The list is held by
 * reference and must outlive the window.
 */
#include "app/heard_window.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "core/elapsed.h"
#include "station/tools/heard_list.h"

namespace harbor {

HeardWindow::HeardWindow(const HeardList& heard, QWidget* parent)
    : QWidget(parent, Qt::Window), heard_(heard), table_(new QTableWidget(0, 5, this)) {
    setWindowTitle(QStringLiteral("Stations Heard"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Call"), QStringLiteral("Last heard"), QStringLiteral("Frames"), QStringLiteral("Last path"), QStringLiteral("Port")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setToolTip(QStringLiteral("Double-click a station to connect to it on a free channel, by its last path"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    resize(520, 360);
    QObject::connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Columns 0 and 4 must stay the call and the port, in the order refresh fills them.
        const QTableWidgetItem* item = table_->item(row, 0);
        const QTableWidgetItem* port = table_->item(row, 4);
        if (item && port && onCall) onCall(FromQt(item->text()), port->text().toInt());
    });
    // The list changes with every frame heard: refreshed at most once a second while shown.
    poll_.setInterval(1000);
    QObject::connect(&poll_, &QTimer::timeout, this, [this] {
        if (isVisible()) refresh();
        else poll_.stop();
    });
}

void HeardWindow::showEvent(QShowEvent* event) {
    refresh();
    poll_.start();
    QWidget::showEvent(event);
}

void HeardWindow::refresh() {
    // shownChanges_ starts at the largest size_t, so the first call fills the table even when the
    // count is 0.
    if (heard_.changes() == shownChanges_) return;
    shownChanges_ = heard_.changes();
    const auto& stations = heard_.stations();
    table_->setRowCount(static_cast<int>(stations.size()));
    int row = 0;
    for (const auto& s : stations) {
        const QString cells[] = {ToQt(s.call), ToQt(TimeOfDay(s.lastHeard, true)),
                                 QString::number(s.frames), ToQt(s.path), QString::number(s.port)};
        for (int col = 0; col < 5; ++col) {
            QTableWidgetItem* item = table_->item(row, col);
            // Items are made once per cell and then reused; a row just added by setRowCount has
            // none yet.
            if (!item) table_->setItem(row, col, item = new QTableWidgetItem);
            item->setText(cells[col]);
        }
        ++row;
    }
    table_->resizeColumnsToContents();
}

}  // namespace harbor
