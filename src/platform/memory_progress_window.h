// The progress window and file dialog in memory: what was shown, and the
// file the operator will pick.
#pragma once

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

class MemoryFileChooser : public FileChooser {
public:
    std::string chooseFile(const std::string& startFolder) override {
        asked.push_back(startFolder);
        return pick;
    }
    std::string pick;  // empty: the operator cancels
    std::vector<std::string> asked;
};

}  // namespace harbor
