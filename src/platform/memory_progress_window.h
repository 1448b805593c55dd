// The progress window and file dialog in memory: what was shown, and the
// file the operator will pick.
#pragma once

#include <string>
#include <vector>

#include "platform/progress_window.h"

namespace harbor {

class MemoryProgressWindow : public ProgressWindow {
public:
    void show(const ProgressTexts& t) override {
        texts = t;
        visible = true;
        history.push_back(t);
    }
    void hide() override { visible = false; }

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
