// YAPP file names between the air (bytes in some charset) and the disk and
// panes (UTF-8): what a far station named is what the operator finds, and a
// file of ours goes out under a name the far station can read.
#include <gtest/gtest.h>

#include "platform/native_file_system.h"
#include "support/test_station.h"
#include "support/yapp_packets.h"
#include "yapp/yapp_receiver.h"
#include "yapp/yapp_sender.h"

namespace harbor {
namespace {

using test::B;
using test::Dt;
using test::Hd;

// Joins the Text events in the order they came and skips the other kinds, so a test compares what
// the pane would show as one string, however many events it was split into.
std::string Texts(const std::vector<YappEvent>& events) {
    std::string out;
    for (const auto& e : events)
        if (e.kind == YappEvent::Kind::Text) out += e.text;
    return out;
}

// Each case pairs raw name bytes with the UTF-8 name expected on disk. The same letter arrives as
// different bytes: é is 82 in code page 437 and E9 in Latin-1. The last case is valid UTF-8 and
// must win over its 437 fallback, which would turn C3 A9 into two other characters.
TEST(YappNameText, AReceivedNameThatIsNoUtf8IsReadInTheFallbackCodePage) {
    struct Case {
        CodePage fallback;
        std::string sent, saved;
    };
    const Case cases[] = {
        {CodePage::Cp1252, "\x93" "x\x94 \x80.txt", "“x” €.txt"},
        {CodePage::Cp437, "\x82t\x82.txt", "été.txt"},
        {CodePage::Latin1, "caf\xE9.txt", "café.txt"},
        // UTF-8 whatever the fallback.
        {CodePage::Cp437, "caf\xC3\xA9.txt", "café.txt"},
    };
    for (const auto& c : cases) {
        const std::string folder = test::FreshFolder("yapp-name");
        NativeFileSystem fs;
        // Both callbacks capture by reference, so the folder and the case must outlive the
        // receiver. Declaring the folder before it ensures that.
        YappReceiver rx(PrimaryYappPolicy(), fs, [&] { return folder; },
                        [&] { return YappCharsets{c.fallback, SendCharset::Latin1}; });
        std::vector<YappEvent> events;
        // A whole transfer in order: start, header, data, end of file, end of transmission. The
        // announced "2" has to match Dt(2), because a file that comes up short is not saved.
        for (const Bytes& f : {test::kSi, Hd(c.sent, "2"), Dt(2), test::kEf, test::kEt}) {
            rx.onInfo(f);
            for (auto& e : rx.takeEvents()) events.push_back(e);
        }
        // Compares the whole listing, so a leftover temporary file fails the test as well as a
        // wrong name.
        EXPECT_EQ(fs.list(folder), std::vector<std::string>{c.saved}) << c.saved;
        EXPECT_NE(Texts(events).find("*** YAPP receiving: '" + c.saved + "' (2 bytes)"), std::string::npos)
            << Texts(events);
        EXPECT_NE(Texts(events).find("*** YAPP saved to: '" + folder + "/" + c.saved + "'"), std::string::npos);
        ASSERT_FALSE(events.empty());
        bool started = false;
        for (const auto& e : events) started |= e.kind == YappEvent::Kind::Started && e.name == c.saved;
        EXPECT_TRUE(started) << "the progress window names it so too";
    }
}

// One name in its two forms: onDisk is UTF-8, header holds the exact bytes expected in the packet
// for the given charset.
struct SentName {
    const char* label;
    std::string onDisk;
    SendCharset charset;
    std::string header;  // the name's bytes on the air
};

// googletest finds this by argument lookup and prints the label, where it would otherwise dump the
// bytes of the struct.
void PrintTo(const SentName& c, std::ostream* os) { *os << c.label; }

class YappSentNames : public testing::TestWithParam<SentName> {};

TEST_P(YappSentNames, GoInTheSendCharsetWhenItHoldsThemElseAsUtf8) {
    const std::string folder = test::FreshFolder("yapp-sent-name");
    NativeFileSystem fs;
    ASSERT_TRUE(fs.write(folder + "/" + GetParam().onDisk, "abc"));
    // Only the send charset varies. The code page for reading stays Latin-1 throughout.
    YappSender tx(PrimaryYappPolicy(), fs, [&] { return YappCharsets{CodePage::Latin1, GetParam().charset}; });
    ASSERT_TRUE(tx.start(folder + "/" + GetParam().onDisk));
    // Drops what the start queued, so that the single field counted below can only be the header
    // sent in answer to the RR.
    tx.takeFields();
    tx.onWindowOpen();
    tx.onInfo(B({0x06, 0x01}));  // RR
    const auto fields = tx.takeFields();
    ASSERT_EQ(fields.size(), 1u);
    // Compared as hex so that a mismatch shows the bytes: é must read E9 in one case and C3 A9 in
    // another. The "3" is the length of "abc".
    EXPECT_EQ(test::Hex(fields[0]), test::Hex(Hd(GetParam().header, "3")));
    EXPECT_EQ(Texts(tx.takeEvents()), "*** YAPP sending: '" + GetParam().onDisk + "' (3 bytes)\r\n")
        << "the operator reads the name as it is on disk";
}

INSTANTIATE_TEST_SUITE_P(
    Names, YappSentNames,
    testing::Values(SentName{"AsciiLatin1", "mail.txt", SendCharset::Latin1, "mail.txt"},
                    SentName{"AsciiUtf8", "mail.txt", SendCharset::Utf8, "mail.txt"},
                    SentName{"AccentLatin1", "caf\xC3\xA9.txt", SendCharset::Latin1, "caf\xE9.txt"},
                    SentName{"AccentUtf8", "caf\xC3\xA9.txt", SendCharset::Utf8, "caf\xC3\xA9.txt"},
                    // Latin-1 cannot hold it: the file still goes, named in UTF-8.
                    SentName{"BeyondLatin1", "73 \xE2\x98\xBA.txt", SendCharset::Latin1, "73 \xE2\x98\xBA.txt"}),
    [](const testing::TestParamInfo<SentName>& info) { return info.param.label; });

TEST(YappNameText, APeersRefusalReadsAsItsText) {
    const std::string folder = test::FreshFolder("yapp-refusal");
    NativeFileSystem fs;
    ASSERT_TRUE(fs.write(folder + "/f", "abc"));
    YappSender tx(PrimaryYappPolicy(), fs, [] { return YappCharsets{CodePage::Latin1, SendCharset::Latin1}; });
    ASSERT_TRUE(tx.start(folder + "/f"));
    // Discards what the start reported, leaving only the refusal for the exact comparison.
    tx.takeEvents();
    // A refusal packet: type 15, length 0A, then ten bytes of reason. DF is read as ß through the
    // Latin-1 code page, while the control bytes 01 and 9B vanish from the text, which gives "zu
    // groß!".
    tx.onInfo(B({0x15, 0x0A, 'z', 'u', ' ', 'g', 'r', 'o', 0xDF, 0x01, '!', 0x9B}));
    EXPECT_EQ(Texts(tx.takeEvents()), "*** YAPP transfer refused by the other station: zu groß!\r\n");
}

}  // namespace
}  // namespace harbor
