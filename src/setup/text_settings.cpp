/*
 * Loads and saves the two text settings independently, starting from the struct's defaults and
 * replacing one only when its lookup knows the stored name, so an unknown word in one leaves the
 * other in effect.
 */
#include "setup/text_settings.h"

#include "core/text.h"
#include "platform/settings_store.h"
#include "setup/settings_files.h"

namespace harbor {

namespace {

constexpr std::string_view kText = "Text";

}  // namespace

TextSettings LoadTextSettings(const SettingsStore& store) {
    TextSettings s;
    const std::string fallback = Trim(store.get(kStoreApp, kText, "Fallback", ""));
    if (!fallback.empty()) {
        // The message names Latin-1 because that is the struct's default; changing the default
        // means changing this text.
        if (auto page = CodePageNamed(fallback)) s.fallback = *page;
        else
            s.problems.push_back("*** The stored text fallback " + QuotedValue(fallback) +
                                 " is not Latin-1, CP1252 or CP437 - Latin-1 is used");
    }
    const std::string send = Trim(store.get(kStoreApp, kText, "Send", ""));
    if (!send.empty()) {
        if (auto charset = SendCharsetNamed(send)) s.send = *charset;
        else
            s.problems.push_back("*** The stored text send setting " + QuotedValue(send) +
                                 " is not Latin-1 or UTF-8 - Latin-1 is used");
    }
    return s;
}

bool SaveTextSettings(SettingsStore& store, const TextSettings& text) {
    // Kept in a variable so that a refusal here does not stop Send from being written.
    const bool fallback = store.save(kStoreApp, kText, "Fallback", CodePageName(text.fallback));
    return store.save(kStoreApp, kText, "Send", SendCharsetName(text.send)) && fallback;
}

}  // namespace harbor
