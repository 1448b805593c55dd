// The monitor pane: a list of lines with a fixed cap, so appending costs the
// same however long the terminal has been listening.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <deque>

namespace harbor {

class MonitorModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(lines_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    void append(const QStringList& lines, int maxLines);
    void clear();
    const std::deque<QString>& lines() const { return lines_; }

private:
    std::deque<QString> lines_;
};

class MonitorView : public QListView {
public:
    explicit MonitorView(QWidget* parent = nullptr);
    MonitorModel& model() { return model_; }
    // Appends, and follows the newest line unless the operator scrolled back.
    void append(const QStringList& lines, int maxLines);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    MonitorModel model_;
};

}  // namespace harbor
