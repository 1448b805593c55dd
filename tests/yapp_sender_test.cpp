// The sender driven by hand: the information fields it hands the link for
// each reply and each open window, its refusals and its ends.
#include <gtest/gtest.h>

#include "platform/native_file_system.h"
#include "support/frames.h"
#include "support/test_station.h"
#include "yapp/yapp_sender.h"

namespace harbor {
namespace {

using Kind = YappEvent::Kind;
using State = YappSender::State;

// Each int is cut to one byte by the cast, so packet codes and characters such as 'n' can stand in
// one list; a value above 255 would lose its high bits without notice.
Bytes B(std::initializer_list<int> v) {
    Bytes out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// A whole transfer meets the four in this order: 06 01 answers SI, 06 02 answers the header, 06 03
// answers the end of file and 06 04 answers the last packet.
const Bytes kRR = B({0x06, 0x01}), kRF = B({0x06, 0x02}), kAF = B({0x06, 0x03}), kAT = B({0x06, 0x04});

// A reader that fails after `good` bytes.
class ShortReadFileSystem : public NativeFileSystem {
public:
    // The default puts the failure out of reach. openRead copies the value into the reader, so a
    // test has to set it before the sender opens the file; a later change does not reach an open
    // reader.
    std::size_t good = SIZE_MAX;
    // A null from the real file system is passed on unwrapped, so a missing file is still seen as
    // missing and not as one that fails while it is read.
    std::unique_ptr<FileReader> openRead(const std::string& path) const override {
        auto inner = NativeFileSystem::openRead(path);
        if (!inner) return nullptr;
        return std::make_unique<Reader>(std::move(inner), good);
    }

private:
    struct Reader : FileReader {
        Reader(std::unique_ptr<FileReader> r, std::size_t g) : inner(std::move(r)), left(g) {}
        // The full size is reported although the reading will stop short, so the failure shows up
        // during the data phase and not when the header is built.
        std::uint64_t size() const override { return inner->size(); }
        // The call that uses up the budget still succeeds with fewer bytes; the one after it
        // fails. With 300 good bytes, reads of 256 return 256, then 44, then nothing with failed()
        // true.
        std::string read(std::size_t max) override {
            if (left == 0) {
                bad = true;
                return {};
            }
            std::string s = inner->read(std::min(max, left));
            // What came back is subtracted, not what was asked for, so a short read at the end of
            // the real file does not use up budget.
            left -= s.size();
            return s;
        }
        bool failed() const override { return bad; }
        std::unique_ptr<FileReader> inner;
        std::size_t left;
        // Set once and not cleared again: after the failing read, failed() stays true for the life
        // of the reader.
        bool bad = false;
    };
};

// Drives one sender by hand. The members are built in the order they are declared, so fs must stay
// above tx, whose constructor is given it. Tests also change fs.good after construction and count
// on the sender seeing it.
struct Tx {
    explicit Tx(YappPolicy policy = PrimaryYappPolicy()) : folder(test::FreshFolder("yapp-tx")), tx(std::move(policy), fs) {}

    // Byte i is i * 7 cut to eight bits, so the expected hex can be worked out: five bytes are 00
    // 07 0E 15 1C, and byte 256 is 1792, which is 00 again.
    std::string file(const std::string& name, std::size_t size) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7);
        EXPECT_TRUE(fs.write(folder + "/" + name, content));
        return folder + "/" + name;
    }
    // Drops onInfo's answer on whether the field was the transfer's; a test that needs it calls
    // tx.onInfo itself and then take().
    std::vector<std::string> reply(const Bytes& field) {
        tx.onInfo(field);
        return take();
    }
    // Plays the link telling the sender that its last frame was acknowledged, which is what lets
    // the next piece out and moves the progress on.
    std::vector<std::string> window() {
        tx.onWindowOpen();
        return take();
    }
    // Empties both queues of the sender. Fields come back as hex and are forgotten, while events
    // pile up in the events member, so a bare take() in a test throws away fields but still keeps
    // the texts.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        for (auto& f : tx.takeFields()) out.push_back(test::Hex(f));
        for (auto& e : tx.takeEvents()) events.push_back(e);
        return out;
    }
    // Sees just the events already collected by take(), and leaves out boxes and the far station's
    // own text, which are other kinds.
    std::string texts() const {
        std::string out;
        for (const auto& e : events)
            if (e.kind == Kind::Text) out += e.text;
        return out;
    }
    // Through the header to the data phase, the header acknowledged first.
    void toData(const std::string& path) {
        // On failure the assertion leaves this helper but not the test that called it. On success
        // the sender stands one answer short of sending data: SI and header are out and
        // acknowledged, and the caller's RF brings the first piece.
        ASSERT_TRUE(tx.start(path));
        take();
        window();
        reply(kRR);
        window();
    }

    ShortReadFileSystem fs;
    std::string folder;
    YappSender tx;
    std::vector<YappEvent> events;
};

TEST(YappSender, HandshakeFieldsAreThePacketsOfThisSystem) {
    Tx t;
    ASSERT_TRUE(t.tx.start(t.file("mail.txt", 5)));
    EXPECT_EQ(t.take(), (std::vector<std::string>{"05 01"}));
    // The length byte 0B is 11: eight for the name, one for its 00, one for the digit 5 and one
    // for the closing 00.
    EXPECT_EQ(t.reply(kRR), (std::vector<std::string>{"01 0B 6D 61 69 6C 2E 74 78 74 00 35 00"}));
    // RF while the header is unacknowledged: the data waits for the window.
    EXPECT_TRUE(t.reply(kRF).empty());
    // Five data bytes and the end mark 03 01 share one field, so the state goes to TxEof straight
    // away and a further open window brings nothing.
    EXPECT_EQ(t.window(), (std::vector<std::string>{"02 05 00 07 0E 15 1C 03 01"}));
    EXPECT_EQ(t.tx.state(), State::TxEof);
    EXPECT_TRUE(t.window().empty());
    EXPECT_EQ(t.reply(kAF), (std::vector<std::string>{"04 01"}));
    // The final answer gets no reply of its own; it just finishes the transfer.
    EXPECT_TRUE(t.reply(kAT).empty());
    EXPECT_EQ(t.tx.state(), State::Finished);
    EXPECT_EQ(t.texts(), "*** YAPP sending: 'mail.txt' (5 bytes)\r\n"
                         "\r\n*** YAPP transfer complete ***\r\nPlease enter D or press Manual Disconnect.\r\n\r\ncmd:");
}

// The sizes count whole fields, with the two lead bytes of a data packet and the two bytes of the
// end mark where they are in the field.
struct PieceCase {
    std::size_t size;
    std::vector<std::size_t> pieces;  // field sizes of the data phase
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.size << " bytes"; }

class YappSenderPieces : public testing::TestWithParam<PieceCase> {};

// Plays a link that opens its window once per field and checks how packets are cut. The loop ends
// at the first window that brings nothing, which must be after the end mark has gone out.
TEST_P(YappSenderPieces, OnePiecePerOpenWindow) {
    Tx t;
    t.toData(t.file("f", GetParam().size));
    std::vector<std::size_t> pieces;
    // RF arrives after the header was acknowledged: the first piece goes at once.
    for (auto fields = t.reply(kRF); !fields.empty(); fields = t.window()) {
        ASSERT_EQ(fields.size(), 1u);
        // Hex text has two digits a byte and a space between bytes, 3n - 1 characters for n bytes,
        // so 14 characters give (14 + 1) / 3 = 5.
        pieces.push_back((fields[0].size() + 1) / 3);
    }
    EXPECT_EQ(pieces, GetParam().pieces);
    EXPECT_EQ(t.tx.state(), State::TxEof);
    // Other kinds of event may follow the progress, so the last one is looked for from the back.
    // An empty file is left out of the check, as it has no bytes to report.
    auto last = t.events.rbegin();
    while (last != t.events.rend() && last->kind != Kind::Progress) ++last;
    if (GetParam().size > 0) {
        ASSERT_NE(last, t.events.rend());
        EXPECT_EQ(last->bytes, GetParam().size);
    }
}

// A full packet is 258 bytes: 128 + 128 + 2. The end mark joins the last piece if it fits: 256
// bytes end in 2 + 2 = 4, while 126 bytes fill a field of 128 and leave the mark one of its own.
// Two packets do not share a field, so 257 bytes give a 2 and then a 5.
INSTANTIATE_TEST_SUITE_P(Sizes, YappSenderPieces,
                         testing::Values(PieceCase{0, {2}}, PieceCase{1, {5}}, PieceCase{126, {128, 2}},
                                         PieceCase{256, {128, 128, 4}}, PieceCase{257, {128, 128, 2, 5}},
                                         PieceCase{300, {128, 128, 2, 48}}));

TEST(YappSender, TheLastPacketCarriesTheEndOfFileMark) {
    Tx t;
    t.toData(t.file("f", 257));
    std::vector<std::string> fields = t.reply(kRF);
    for (auto more = t.window(); !more.empty(); more = t.window()) fields.insert(fields.end(), more.begin(), more.end());
    ASSERT_EQ(fields.size(), 4u);
    // The first five characters are the first two bytes. A length byte of 00 stands for a full 256
    // bytes, not for an empty packet.
    EXPECT_EQ(fields[0].substr(0, 5), "02 00");
    EXPECT_EQ(fields[3], "02 01 00 03 01");  // byte 256 of i*7 is 0x00
}

TEST(YappSender, ReceiverAnswersThatStillStartTheDataOrEndIt) {
    Tx t;
    ASSERT_TRUE(t.tx.start(t.file("f", 1000)));
    t.take();
    t.reply(kRR);
    // The header has to be acknowledged before the second RR, otherwise the data would wait for
    // the window and the reply below would be empty.
    t.window();
    // RR in answer to the header starts the data as RF would.
    ASSERT_EQ(t.reply(kRR).size(), 1u);
    // Of 1000 bytes only the first piece is out, so the sender is still in its data phase when the
    // early AF comes.
    EXPECT_EQ(t.tx.state(), State::TxData);
    // An AF before all data went out ends the data phase at once.
    EXPECT_EQ(t.reply(kAF), (std::vector<std::string>{"04 01"}));
    EXPECT_EQ(t.tx.state(), State::TxEot);
    // Answers that do not fit the state are ignored.
    EXPECT_TRUE(t.reply(kRF).empty());
    EXPECT_TRUE(t.window().empty());
    EXPECT_EQ(t.tx.state(), State::TxEot);
}

// Progress moves by whole packets, not by pieces: 600 bytes are packets of 256, 256 and 88, hence
// 256, 512 and 600. The last step is reported by a window that brings no field, and AF adds no
// further step.
TEST(YappSender, ProgressFollowsWhatTheLinkDelivered) {
    Tx t;
    t.toData(t.file("f", 600));
    for (auto f = t.reply(kRF); !f.empty(); f = t.window()) {
    }
    t.reply(kAF);
    std::vector<std::uint64_t> progress;
    for (const auto& e : t.events)
        if (e.kind == Kind::Progress) progress.push_back(e.bytes);
    EXPECT_EQ(progress, (std::vector<std::uint64_t>{256, 512, 600}));
}

// ---- what is the receiver's and what is the far station's text ---------------------

// A sender waiting for RR, or in its data phase, is given one field. Only
// well-formed answers are the transfer's; text, even text that begins with a
// control byte, is the far station's and stays whole and in order.
struct FieldCase {
    const char* name;
    // False leaves the sender in TxSi, right after its start; true takes it through the header and
    // RF, with 1000 bytes so that one piece does not end the data phase.
    bool inData;
    Bytes field;
    bool taken;              // onInfo's answer
    std::string stationText;  // what comes back as the station's text
    State after;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// A literal passed as text ends at its first 00 byte, so packets that contain a zero have to come
// through B instead.
Bytes Cat(std::string_view text, const Bytes& tail) {
    Bytes out = ToBytes(text);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

class YappSenderFields : public testing::TestWithParam<FieldCase> {};

TEST_P(YappSenderFields, TakesOnlyAnswers) {
    const FieldCase& c = GetParam();
    Tx t;
    if (c.inData) {
        t.toData(t.file("f", 1000));
        t.reply(kRF);
    } else {
        ASSERT_TRUE(t.tx.start(t.file("f", 1000)));
    }
    t.take();
    // Drops the events of the set-up, so that what is compared below comes from the one field
    // under test.
    t.events.clear();
    EXPECT_EQ(t.tx.onInfo(c.field), c.taken);
    t.take();
    std::string shown;
    for (const auto& e : t.events)
        if (e.kind == Kind::StationText) shown += e.text;
    EXPECT_EQ(shown, c.stationText);
    EXPECT_EQ(t.tx.state(), c.after);
}

// The taken flag and the text go together: false with no text means that the whole field stays
// with the caller, true with text means that the sender kept the answer and gave the rest back as
// an event.
INSTANTIATE_TEST_SUITE_P(
    Fields, YappSenderFields,
    testing::Values(
        FieldCase{"RR", false, kRR, true, "", State::TxHeader},
        FieldCase{"Text", false, ToBytes("hello, what is this? I have no YAPP\r"), false, "", State::TxSi},
        FieldCase{"TextInData", true, ToBytes("line 1\rline 2\r"), false, "", State::TxData},
        // Control bytes at the start of text do not make it a packet.
        FieldCase{"AckByteThenText", false, Cat("\x06", ToBytes("ok\r")), false, "", State::TxSi},
        FieldCase{"AckWithUnknownCode", false, B({0x06, 0x09}), false, "", State::TxSi},
        FieldCase{"DataLeadInText", true, Cat("\x02\x05", ToBytes("hello world\r")), false, "", State::TxData},
        // A stack that joined an answer and text in one field.
        FieldCase{"RRThenText", false, Cat("\x06\x01", ToBytes("ready\r")), true, "ready\r", State::TxHeader},
        FieldCase{"TextThenAF", true, Cat("got it\r", kAF), true, "got it\r", State::TxEot},
        // An answer not waited for does not split text.
        FieldCase{"TextThenAT", true, Cat("got it\r", kAT), false, "", State::TxData},
        FieldCase{"CancelWithReason", true, B({0x18, 0x03, 'n', 'o', '!'}), true, "", State::Finished},
        // The far station starting a send of its own is not text.
        FieldCase{"TheirSi", false, B({0x05, 0x01}), true, "", State::TxSi}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// ---- silence -----------------------------------------------------------------------

// The clock runs through tick(now): 60 s with no answer ends the send with CN.
TEST(YappSender, SixtySecondsWithoutAnAnswerEndTheSend) {
    Tx t;
    ASSERT_TRUE(t.tx.start(t.file("f", 1000)));
    t.take();
    // The clock starts at 100 and not at 0, so the limit has to run from the first tick; counted
    // from zero, it would have passed before the first loop began.
    float now = 100.0f;
    for (; now < 159.0f; now += 0.5f) t.tx.tick(now);
    EXPECT_TRUE(t.take().empty());
    EXPECT_EQ(t.tx.state(), State::TxSi);
    ASSERT_TRUE(t.tx.deadline(now));
    // The deadline is the time left, not a time of day: at 159 about one second of the sixty
    // remains.
    EXPECT_LE(*t.tx.deadline(now), 2.0f);
    for (; now < 162.0f; now += 0.5f) t.tx.tick(now);
    const auto fields = t.take();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].substr(0, 2), "18");
    // Silence finishes the send at once. There is no wait for an answer to the CN, and no deadline
    // is left to wake up for.
    EXPECT_EQ(t.tx.state(), State::Finished);
    EXPECT_FALSE(t.tx.deadline(now));
    EXPECT_NE(t.texts().find("*** YAPP transfer timed out: no answer for 60 s, 'f' (0 of 1000 bytes delivered)\r\n"),
              std::string::npos)
        << t.texts();
    EXPECT_EQ(t.texts().find("BlockSize"), std::string::npos) << "no data went out";
}

// Data the link delivers is progress: a slow transfer that moves goes on.
TEST(YappSender, DeliveredDataKeepsASlowSendGoing) {
    // 5000 bytes are 59 pieces: three for each of 19 full packets and two for the last 136 bytes.
    // The first goes with RF and each other one after 10 s, so the send takes about 580 s without
    // running into the 60 s limit.
    Tx t;
    t.toData(t.file("f", 5000));
    t.reply(kRF);
    float now = 0.0f;
    for (int i = 0; i < 200 && t.tx.state() == State::TxData; ++i) {
        for (float end = now + 10.0f; now < end; now += 0.5f) t.tx.tick(now);
        t.window();
    }
    EXPECT_EQ(t.tx.state(), State::TxEof) << t.texts();
    EXPECT_EQ(t.texts().find("timed out"), std::string::npos);
}

// ---- refusals ---------------------------------------------------------------------

TEST(YappSender, RefusalsInThePaneOnChannelOneInBoxesOnChannels) {
    for (const auto& policy : {PrimaryYappPolicy(), ChannelYappPolicy(3)}) {
        Tx t(policy);
        const std::string missing = t.folder + "/missing.txt";
        // 255 is the most that the header's one length byte can hold. A name of 252 with a
        // one-digit size just fits, as 252 + 1 + 2 = 255; one character more does not.
        const std::string longName = std::string(253, 'n');
        const std::string okName = std::string(252, 'n');
        EXPECT_FALSE(t.tx.start(missing));
        EXPECT_FALSE(t.tx.start(t.file(longName, 1)));  // 253 + "1" + 2 = 256 header bytes
        t.take();
        EXPECT_TRUE(t.take().empty()) << "a refusal sends nothing";
        EXPECT_EQ(t.tx.state(), State::Idle);
        EXPECT_TRUE(t.tx.start(t.file(okName, 1)));
        t.take();
        EXPECT_FALSE(t.tx.start(t.file("second", 1)));
        t.take();

        std::vector<std::pair<Kind, std::string>> seen;
        for (const auto& e : t.events)
            if (e.kind == Kind::Text || e.kind == Kind::Box) seen.emplace_back(e.kind, e.text);
        // Channel 1 also announces the send that succeeds, which makes four entries there against
        // three on the other channel. The last refusal is therefore read from the back and not by
        // index.
        ASSERT_GE(seen.size(), 3u);
        if (policy.channel == 1) {
            EXPECT_EQ(seen[0], std::make_pair(Kind::Text, "*** File not found: '" + missing + "'\r\n"));
            EXPECT_EQ(seen[1], std::make_pair(Kind::Text, "*** File name too long for YAPP: '" + longName + "'\r\n"));
            EXPECT_EQ(seen.back(),
                      std::make_pair(Kind::Text, std::string("*** Channel 1 already has an active YAPP transfer.\r\n")));
        } else {
            EXPECT_EQ(seen[0], std::make_pair(Kind::Box, "File not found: '" + missing + "'"));
            EXPECT_EQ(seen[1], std::make_pair(Kind::Box, "File name too long for YAPP: '" + longName + "'"));
            EXPECT_EQ(seen.back(),
                      std::make_pair(Kind::Box, std::string("Channel 3 already has an active YAPP transfer.")));
            EXPECT_EQ(t.events.back().icon, YappEvent::Icon::Information);
        }
    }
}

// ---- ends -------------------------------------------------------------------------

TEST(YappSender, ChannelsAnnounceNothingAndEndWithoutThePrompt) {
    Tx t(ChannelYappPolicy(5));
    t.toData(t.file("c.txt", 3));
    t.reply(kRF);
    t.window();
    t.reply(kAF);
    t.reply(kAT);
    // The whole text is compared, so an announcement at the start or a prompt at the end would
    // fail here.
    EXPECT_EQ(t.texts(), "\r\n*** YAPP transfer complete ***\r\n");
    EXPECT_EQ(t.events.front().direction, "Sending - Channel 5");
    EXPECT_EQ(t.events.back().kind, Kind::Text);
}

TEST(YappSender, TheReceiverCancelsOrRefuses) {
    // A CN ends with its field, whatever its second byte says of a reason.
    for (const Bytes& cn : {B({0x18, 0x00}), B({0x18, 0x01}), B({0x18, 0x09, 'n', 'o'})}) {
        // Each CN ends its transfer, so each needs a sender of its own.
        Tx cancelled;
        cancelled.toData(cancelled.file("f", 1000));
        EXPECT_EQ(cancelled.reply(cn), (std::vector<std::string>{"06 05"})) << test::Hex(cn);
        EXPECT_NE(cancelled.texts().find("*** YAPP cancelled\r\n\r\ncmd:"), std::string::npos);
        EXPECT_EQ(cancelled.tx.state(), State::Finished);
    }

    Tx refused;
    ASSERT_TRUE(refused.tx.start(refused.file("f", 10)));
    refused.take();
    // The 07 is the length of the reason "no room", which the pane then shows. Unlike a CN, a
    // refusal gets no answer.
    EXPECT_TRUE(refused.reply(B({0x15, 0x07, 'n', 'o', ' ', 'r', 'o', 'o', 'm'})).empty());
    EXPECT_NE(refused.texts().find("*** YAPP transfer refused by the other station: no room\r\n"), std::string::npos);
    EXPECT_EQ(refused.tx.state(), State::Finished);
}

TEST(YappSender, AFileThatCannotBeReadEndsTheTransferWithCancel) {
    Tx t;
    // Set before toData opens the file. 300 bytes cover the first packet of 256 and leave the
    // second one short.
    t.fs.good = 300;
    const std::string path = t.file("f", 1000);
    t.toData(path);
    std::vector<std::string> fields = t.reply(kRF);
    for (auto more = t.window(); !more.empty(); more = t.window()) fields.insert(fields.end(), more.begin(), more.end());
    EXPECT_EQ(fields.back().substr(0, 2), "18");
    EXPECT_NE(t.texts().find("*** YAPP ERROR: cannot read '" + path + "': read failed\r\n"), std::string::npos);
    // Here the sender waits for the receiver to answer its cancel, while a timeout goes straight
    // to Finished.
    EXPECT_EQ(t.tx.state(), State::CancelWait);
}

TEST(YappSender, LinkDownBeforeAnyDataIsReported) {
    Tx t;
    ASSERT_TRUE(t.tx.start(t.file("early.txt", 42)));
    t.tx.onLinkDown();
    t.take();
    EXPECT_NE(t.texts().find("*** YAPP transfer interrupted: 'early.txt' (0 of 42 bytes)\r\n"), std::string::npos);
    EXPECT_FALSE(t.tx.active());
    // Once the link is down the sender claims nothing more, so a later field is left to the caller
    // as text.
    EXPECT_FALSE(t.tx.onInfo(ToBytes("text")));
}

}  // namespace
}  // namespace harbor
