// "Text" / "Fallback" and "Send" in the per-user store: the code page of a
// station's text that is not UTF-8, and the bytes typed text goes out in.
#pragma once

#include <string>
#include <vector>

#include "core/code_pages.h"
#include "core/send_text.h"

namespace harbor {

class SettingsStore;

// A value that is not usable gives its default (Latin-1 both) and a line in
// problems; a missing one gives its default in silence.
struct TextSettings {
    CodePage fallback = CodePage::Latin1;
    SendCharset send = SendCharset::Latin1;
    std::vector<std::string> problems;
};
TextSettings LoadTextSettings(const SettingsStore& store);
// False when the store refused a value.
bool SaveTextSettings(SettingsStore& store, const TextSettings& text);

}  // namespace harbor
