/*
 * Keeps the monitor lines in a deque and shows them through a list view that draws only the
 * visible rows. New lines enter at the back and the oldest leave at the front, each change
 * announced to the view.
 */
#include "app/monitor_view.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

namespace harbor {

QVariant MonitorModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return lines_[static_cast<std::size_t>(index.row())];
}

void MonitorModel::append(const QStringList& lines, int maxLines) {
    if (lines.isEmpty()) return;
    int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
    lines_.insert(lines_.end(), lines.begin(), lines.end());
    endInsertRows();
    // With 998 lines, 5 new ones and a cap of 1000, the excess is 3 and rows 0 to 2 go.
    int excess = rowCount() - maxLines;
    if (excess > 0) {
        beginRemoveRows({}, 0, excess - 1);
        lines_.erase(lines_.begin(), lines_.begin() + excess);
        endRemoveRows();
    }
}

void MonitorModel::clear() {
    beginResetModel();
    lines_.clear();
    endResetModel();
}

MonitorView::MonitorView(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
}

void MonitorView::append(const QStringList& lines, int maxLines) {
    QScrollBar* bar = verticalScrollBar();
    // Read before the append: the new rows raise the maximum, and a view at the end would then
    // look scrolled back.
    bool following = bar->value() >= bar->maximum() - 1;
    model_.append(lines, maxLines);
    if (following) scrollToBottom();
}

void MonitorView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QModelIndexList rows = selectionModel()->selectedRows();
        // The selection lists rows in the order they were picked; sorting restores the order on
        // screen.
        std::sort(rows.begin(), rows.end());
        QStringList text;
        for (const auto& row : rows) text << row.data().toString();
        QApplication::clipboard()->setText(text.join(QLatin1Char('\n')));
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace harbor
