// The progress window and file dialog in memory: what was shown, and the
// dialogs the test answers afterwards.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/progress_window.h"

namespace harbor {

class MemoryProgressWindow : public ProgressWindow {
public:
    void show(int channel, const ProgressTexts& t) override {
        rows[channel] = t;
        texts = t;
        visible = true;
        history.push_back(t);
    }
    void hideRow(int channel) override {
        rows.erase(channel);
        visible = !rows.empty();
    }

    // The rows shown, by channel.
    std::map<int, ProgressTexts> rows;
    // The texts shown last, whichever row they went to.
    ProgressTexts texts;
    bool visible = false;
    std::vector<ProgressTexts> history;
};

// The dialog stays open until the test picks a file or cancels.
class MemoryFileChooser : public FileChooser {
public:
    void chooseFile(const std::string& startFolder, std::function<void(std::string path)> chosen) override {
        asked.push_back(startFolder);
        open_.push_back(std::move(chosen));
    }
    // Answers the oldest open dialog (empty: cancel); false when none is open.
    bool pick(const std::string& path) {
        if (open_.empty()) return false;
        auto chosen = std::move(open_.front());
        open_.pop_front();
        if (chosen) chosen(path);
        return true;
    }
    std::size_t openDialogs() const { return open_.size(); }
    std::vector<std::string> asked;

private:
    std::deque<std::function<void(std::string)>> open_;
};

}  // namespace harbor
