// [Text] Fallback and Send in the per-user store: read in any case, a bad
// value named once with its default used, a missing one silent.
#include <gtest/gtest.h>

#include "platform/memory_platform.h"
#include "setup/settings_files.h"
#include "setup/text_settings.h"
#include "support/test_station.h"
#include "support/text_checks.h"

namespace harbor {
namespace {

using test::Has;

TEST(TextSettings, StoredValuesAreReadInAnyCase) {
    struct Case {
        const char* fallback;   // nullptr: not stored
        const char* send;
        CodePage page;
        SendCharset charset;
    };
    // An empty stored value behaves like a missing one: the default is used and no problem is
    // noted. Blanks around a name are ignored, and several spellings lead to the same page.
    for (const auto& c : {Case{nullptr, nullptr, CodePage::Latin1, SendCharset::Latin1},
                          Case{"CP1252", "UTF-8", CodePage::Cp1252, SendCharset::Utf8},
                          Case{"cp437", "utf-8", CodePage::Cp437, SendCharset::Utf8},
                          Case{" latin-1 ", "Utf8", CodePage::Latin1, SendCharset::Utf8},
                          Case{"ISO-8859-1", "latin1", CodePage::Latin1, SendCharset::Latin1},
                          Case{"Cp437", "LATIN-1", CodePage::Cp437, SendCharset::Latin1},
                          Case{"", "", CodePage::Latin1, SendCharset::Latin1}}) {
        // A new store for each case, so a null entry really means the key is absent.
        MemorySettingsStore store;
        if (c.fallback) store.save(kStoreApp, "Text", "Fallback", c.fallback);
        if (c.send) store.save(kStoreApp, "Text", "Send", c.send);
        const TextSettings s = LoadTextSettings(store);
        const std::string what = std::string(c.fallback ? c.fallback : "-") + "/" + (c.send ? c.send : "-");
        EXPECT_EQ(s.fallback, c.page) << what;
        EXPECT_EQ(s.send, c.charset) << what;
        // The streamed front() is evaluated only when the check fails, which is when the list has
        // an element.
        EXPECT_TRUE(s.problems.empty()) << what << ": " << s.problems.front();
    }
}

TEST(TextSettings, BadValuesAreNamedAndTheDefaultsUsed) {
    MemorySettingsStore store;
    store.save(kStoreApp, "Text", "Fallback", "CP850");
    // CP1252 is a good fallback but no send charset, so the same name is accepted under one key
    // and refused under the other.
    store.save(kStoreApp, "Text", "Send", "CP1252");
    const TextSettings s = LoadTextSettings(store);
    EXPECT_EQ(s.fallback, CodePage::Latin1);
    EXPECT_EQ(s.send, SendCharset::Latin1);
    // The whole list is compared: one line for each bad key, the fallback first.
    EXPECT_EQ(s.problems, (std::vector<std::string>{
                              "*** The stored text fallback \"CP850\" is not Latin-1, CP1252 or CP437 - Latin-1 is used",
                              "*** The stored text send setting \"CP1252\" is not Latin-1 or UTF-8 - Latin-1 is used"}));
}

TEST(TextSettings, SavedValuesLoadBackUnderTheirNames) {
    MemorySettingsStore store;
    for (CodePage page : {CodePage::Latin1, CodePage::Cp1252, CodePage::Cp437})
        for (SendCharset send : {SendCharset::Latin1, SendCharset::Utf8}) {
            TextSettings s;
            s.fallback = page;
            s.send = send;
            ASSERT_TRUE(SaveTextSettings(store, s));
            // The stored text must be the page's own name, and loading it back proves that the
            // loader accepts each name the saver writes.
            EXPECT_EQ(store.get(kStoreApp, "Text", "Fallback", ""), CodePageName(page));
            EXPECT_EQ(store.get(kStoreApp, "Text", "Send", ""), SendCharsetName(send));
            const TextSettings back = LoadTextSettings(store);
            EXPECT_EQ(back.fallback, page);
            EXPECT_EQ(back.send, send);
            EXPECT_TRUE(back.problems.empty());
        }
    // A store that refuses the write must show in the result, so the caller can tell that nothing
    // was kept.
    store.refuseWrites = true;
    EXPECT_FALSE(SaveTextSettings(store, TextSettings{}));
}

TEST(TextSettings, AStationSaysABadValueOnceWhenItLoads) {
    test::TestStation t;
    // Stored before load(), because that is when the settings are read and the problem is
    // reported.
    t.mp.store.save(kStoreApp, "Text", "Send", "UTF-16");
    t.load();
    const std::string said = "*** The stored text send setting \"UTF-16\" is not Latin-1 or UTF-8 - Latin-1 is used";
    const std::string c = t.converse();
    ASSERT_TRUE(Has(c, said)) << c;
    // Searches only behind the first hit, so a second copy of the line would be found.
    EXPECT_FALSE(Has(c.substr(c.find(said) + said.size()), said)) << "once";
    EXPECT_EQ(t.st.text.send, SendCharset::Latin1);

    // A second station with nothing stored: the defaults are used without a word.
    test::TestStation quiet;
    quiet.load();
    EXPECT_FALSE(Has(quiet.converse(), "*** The stored text")) << quiet.converse();
}

}  // namespace
}  // namespace harbor
