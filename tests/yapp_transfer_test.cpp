// A sender and a receiver connected back to back in one process, and
// receivers fed the byte streams other senders produce. What is checked is
// what the world sees: the information fields, the files in a real folder,
// the texts for the panes.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "platform/native_file_system.h"
#include "support/frames.h"
#include "support/test_files.h"
#include "support/test_station.h"
#include "yapp/yapp_receiver.h"
#include "yapp/yapp_sender.h"
#include "yapp/yapp_session.h"

namespace harbor {
namespace {

using test::Content;

using Kind = YappEvent::Kind;

// The cast keeps the low eight bits of each int, which lets callers mix codes, sizes and
// characters; Hd passes a computed length through it.
Bytes B(std::initializer_list<int> v) {
    Bytes out;
    for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The mask turns a full block of 256 into length byte 00, as the protocol has it. More than 256
// bytes would get a length that does not match the data, so callers keep their blocks within that.
Bytes Dt(std::string_view data) {
    Bytes p{0x02, static_cast<std::uint8_t>(data.size() & 0xFF)};
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

// The length counts the name, the size in digits and a 00 after each: "f.bin" and "300" give 5 + 1
// + 3 + 1 = 10, so 01 0A and then the body. The body has to stay within 255 bytes.
Bytes Hd(std::string_view name, std::string_view size) {
    Bytes body(name.begin(), name.end());
    body.push_back(0);
    body.insert(body.end(), size.begin(), size.end());
    body.push_back(0);
    return Cat({B({0x01, static_cast<int>(body.size())}), body});
}

std::string Texts(const std::vector<YappEvent>& events) {
    std::string out;
    for (const auto& e : events)
        if (e.kind == Kind::Text) out += e.text;
    return out;
}

// Leaves out texts and progress, whose number depends on the file, so that what remains can be
// compared as a short fixed list such as Started, Completed.
std::vector<Kind> Kinds(const std::vector<YappEvent>& events) {
    std::vector<Kind> out;
    for (const auto& e : events)
        if (e.kind != Kind::Text && e.kind != Kind::Progress) out.push_back(e.kind);
    return out;
}

// A file that is listed but cannot be read appears as "?", so it still counts as a file and shows
// up as a difference in content.
std::map<std::string, std::string> Folder(const std::string& folder) {
    std::map<std::string, std::string> files;
    NativeFileSystem fs;
    for (const auto& name : fs.list(folder)) files[name] = fs.read(folder + "/" + name).value_or("?");
    return files;
}

struct PolicyCase {
    const char* name;
    YappPolicy policy;
};

void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.name; }

// Both policies go through the same tests, so bytes, files and answers must not depend on which of
// them is in use.
const PolicyCase kPolicies[] = {{"Primary", PrimaryYappPolicy()}, {"Channel3", ChannelYappPolicy(3)}};

// ---- back to back -----------------------------------------------------------------

struct Pair {
    // The receiver's folder callback keeps this object's address, so a Pair must stay where it was
    // built. The file system and the folders are declared above tx and rx because those are built
    // from them.
    explicit Pair(const YappPolicy& policy)
        : out(test::FreshFolder("yapp-out")),
          in(test::FreshFolder("yapp-in")),
          tx(policy, fs),
          rx(policy, fs, [this] { return in; }) {}

    void sendFile(const std::string& name, const std::string& content) {
        ASSERT_TRUE(fs.write(out + "/" + name, content));
        ASSERT_TRUE(tx.start(out + "/" + name));
    }

    // One round: the sender's fields cross and the link acknowledges them;
    // the receiver's answers cross back. The window may open before or after
    // the answers arrive (an answer's N(R) or a separate RR).
    bool round(bool windowFirst) {
        // Both queues are emptied before either side is fed, so an answer crosses one round after
        // the field that caused it. A start goes: round 1 SI, round 2 RR, round 3 header, round 4
        // RF, round 5 the first piece.
        auto fields = tx.takeFields();
        auto answers = rx.takeFields();
        // Two empty queues mean that neither side has anything left to say; this is how run()
        // ends.
        if (fields.empty() && answers.empty()) return false;
        if (tx.state() == YappSender::State::TxData || tx.state() == YappSender::State::TxEof)
            maxDataFields = std::max(maxDataFields, fields.size());
        for (auto& f : fields) {
            EXPECT_LE(f.size(), tx.policy().maxField);
            air.insert(air.end(), f.begin(), f.end());
            // During a transfer the receiver has to claim every field, even a fragment of a
            // packet; one it turned down would be shown as text.
            EXPECT_TRUE(rx.onInfo(f));
        }
        // The window opens only in a round in which the sender had a field out, since without one
        // there is nothing for the link to acknowledge.
        if (windowFirst && !fields.empty()) tx.onWindowOpen();
        for (auto& a : answers) {
            replies.insert(replies.end(), a.begin(), a.end());
            tx.onInfo(a);
        }
        if (!windowFirst && !fields.empty()) tx.onWindowOpen();
        // Events are drained at the end of every round, so a test that stops after some rounds and
        // calls takeEvents itself sees just what happened since.
        auto t = tx.takeEvents();
        auto r = rx.takeEvents();
        txEvents.insert(txEvents.end(), t.begin(), t.end());
        rxEvents.insert(rxEvents.end(), r.begin(), r.end());
        return true;
    }
    // The limit only stops an exchange that would never fall silent. The largest file here, 20000
    // bytes, needs 235 data pieces, far below it.
    void run(bool windowFirst) {
        for (int i = 0; i < 100000 && round(windowFirst); ++i) {
        }
    }

    NativeFileSystem fs;
    std::string out, in;
    YappSender tx;
    YappReceiver rx;
    // Both streams are joined without their field boundaries, so tests compare the bytes sent and
    // not how they were cut.
    Bytes air, replies;
    // The most fields handed out in one round of the data phase; more than one would mean that the
    // sender ran ahead of the link.
    std::size_t maxDataFields = 0;
    std::vector<YappEvent> txEvents, rxEvents;
};

struct SizeCase {
    PolicyCase policy;
    std::size_t size;
    bool windowFirst;
};

// The sizes sit around the edges: 0 has no data packet, 127 and 128 no longer fit one field with
// their two lead bytes, and from 255 to 258 the length byte turns to 00 and a second packet
// begins. With two policies and two orders this makes 36 cases.
std::vector<SizeCase> SizeCases() {
    std::vector<SizeCase> cases;
    for (const auto& p : kPolicies)
        for (std::size_t size : {0u, 1u, 127u, 128u, 255u, 256u, 257u, 258u, 20000u})
            for (bool first : {true, false}) cases.push_back({p, size, first});
    return cases;
}

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.policy.name << " " << c.size << (c.windowFirst ? " window first" : " answer first");
}

class YappBackToBack : public testing::TestWithParam<SizeCase> {};

TEST_P(YappBackToBack, FileArrivesIntactUnderItsName) {
    const auto& c = GetParam();
    Pair pair(c.policy.policy);
    const std::string content = Content(c.size, 1);
    pair.sendFile("mail.txt", content);
    pair.run(c.windowFirst);

    EXPECT_EQ(pair.tx.state(), YappSender::State::Finished);
    EXPECT_EQ(pair.rx.state(), YappReceiver::State::Finished);
    auto files = Folder(pair.in);
    // Exactly one file may be there, so a temporary or partial one left beside it would fail the
    // test.
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files.count("mail.txt"), 1u);
    EXPECT_TRUE(files["mail.txt"] == content) << "received file differs";

    // The link never holds more than one data piece of ours.
    EXPECT_LE(pair.maxDataFields, 1u);
    // One answer per phase, however many data packets there were, and the same for an empty file.
    EXPECT_EQ(test::Hex(pair.replies), "06 01 06 02 06 03 06 04");
    // Compared as a whole list, so an event that came twice or a missing end fails as well.
    EXPECT_EQ(Kinds(pair.txEvents), (std::vector<Kind>{Kind::Started, Kind::Completed}));
    EXPECT_EQ(Kinds(pair.rxEvents), (std::vector<Kind>{Kind::Started, Kind::Completed}));
    EXPECT_NE(Texts(pair.rxEvents).find("*** YAPP saved to: '" + pair.in + "/mail.txt'\r\n"), std::string::npos);
    EXPECT_NE(Texts(pair.rxEvents).find("\r\n*** YAPP receive complete ***\r\n"), std::string::npos);
    if (c.size > 0) {
        EXPECT_EQ(pair.txEvents.back().kind, Kind::Text);
        // Searched from the back, because the completion and its text come after the last
        // progress.
        auto progress = std::find_if(pair.txEvents.rbegin(), pair.txEvents.rend(),
                                     [](const YappEvent& e) { return e.kind == Kind::Progress; });
        ASSERT_NE(progress, pair.txEvents.rend());
        EXPECT_EQ(progress->bytes, c.size);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, YappBackToBack, testing::ValuesIn(SizeCases()),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             // The name is put together from policy, size and order to be unique,
                             // and from letters, digits and underscores alone, since googletest
                             // rejects other characters.
                             return std::string(info.param.policy.name) + "_" + std::to_string(info.param.size) +
                                    (info.param.windowFirst ? "_WindowFirst" : "_AnswerFirst");
                         });

class YappPolicies : public testing::TestWithParam<PolicyCase> {};

INSTANTIATE_TEST_SUITE_P(Both, YappPolicies, testing::ValuesIn(kPolicies),
                         [](const testing::TestParamInfo<PolicyCase>& info) { return info.param.name; });

TEST_P(YappPolicies, ThreeHundredBytesCrossAsThePacketsOfThisSystem) {
    Pair pair(GetParam().policy);
    const std::string content = Content(300, 1);
    // The header for this file is 12 bytes, so the whole stream is 2 + 12 + 258 + 46 + 4 = 322
    // bytes.
    pair.sendFile("f.bin", content);
    pair.run(false);
    // SI, header, a 258-byte packet in 128 + 128 + 2, the last 44 bytes with 03 01, ET.
    Bytes expected = Cat({B({0x05, 0x01}), Hd("f.bin", "300"), B({0x02, 0x00}), ToBytes(content.substr(0, 256)),
                          B({0x02, 44}), ToBytes(content.substr(256)), B({0x03, 0x01, 0x04, 0x01})});
    EXPECT_EQ(test::Hex(pair.air), test::Hex(expected));
}

// ---- other senders' streams -------------------------------------------------------

// A standard sender: data packets of 250 and 128 bytes, EF as a packet of its own.
Bytes StandardStream(const std::string& content, std::size_t block) {
    // SI is not included; callers put it in front as a field of its own. Content that is empty
    // would give a header followed directly by the end marks, and a block may not be larger than
    // 256.
    Bytes s = Hd("std.bin", std::to_string(content.size()));
    for (std::size_t at = 0; at < content.size(); at += block)
        s = Cat({s, Dt(std::string_view(content).substr(at, block))});
    return Cat({s, B({0x03, 0x01, 0x04, 0x01})});
}

struct FeedResult {
    std::string replies;
    std::map<std::string, std::string> files;
    std::string texts;
};

// Plays a sender that does not wait: the fields go in one after another whatever the receiver
// answers, and its answers are only collected. Each field must be claimed, so the list may not run
// on after the transfer has ended.
FeedResult Feed(const YappPolicy& policy, const std::vector<Bytes>& fields) {
    NativeFileSystem fs;
    std::string folder = test::FreshFolder("yapp-feed");
    YappReceiver rx(policy, fs, [&] { return folder; });
    Bytes replies;
    std::vector<YappEvent> events;
    for (const auto& f : fields) {
        EXPECT_TRUE(rx.onInfo(f));
        for (auto& r : rx.takeFields()) replies.insert(replies.end(), r.begin(), r.end());
        for (auto& e : rx.takeEvents()) events.push_back(e);
    }
    // The files are read into the result before the folder is removed below.
    FeedResult result{test::Hex(replies), Folder(folder), Texts(events)};
    // Called hundreds of times per test: leave no folders behind.
    std::filesystem::remove_all(folder);
    return result;
}

// Cuts a stream into fields of `size` bytes, as a sender's PACLEN does.
std::vector<Bytes> Cut(const Bytes& stream, std::size_t size) {
    std::vector<Bytes> fields;
    // The last field takes what is left and may be shorter. A size of 0 would never advance, so it
    // must be at least 1.
    for (std::size_t at = 0; at < stream.size(); at += size)
        fields.emplace_back(stream.begin() + static_cast<long>(at),
                            stream.begin() + static_cast<long>(std::min(stream.size(), at + size)));
    return fields;
}

TEST_P(YappPolicies, StandardSenderWithSeparateEndOfFile) {
    const std::string content = Content(250 * 3 + 128, 1);  // 250, 250, 250, 128
    for (std::size_t block : {250u, 128u}) {
        // A field of 7 bytes cuts even the 14-byte header in two, while 1000 holds the whole rest
        // of the stream, 904 or 910 bytes, in one field. The receiver then has to work through
        // header, data and both end marks in a single call and still give its answers in order.
        for (std::size_t paclen : {256u, 128u, 7u, 1000u}) {
            std::vector<Bytes> fields{B({0x05, 0x01})};
            for (auto& f : Cut(StandardStream(content, block), paclen)) fields.push_back(f);
            auto r = Feed(GetParam().policy, fields);
            EXPECT_EQ(r.replies, "06 01 06 02 06 03 06 04") << block << "/" << paclen;
            ASSERT_EQ(r.files.count("std.bin"), 1u) << block << "/" << paclen;
            EXPECT_TRUE(r.files["std.bin"] == content) << block << "/" << paclen;
        }
    }
}

TEST_P(YappPolicies, SplitAtEveryByteBoundary) {
    // The stream of a 300-byte transfer after SI, cut once at every position.
    Pair pair(GetParam().policy);
    const std::string content = Content(300, 1);
    pair.sendFile("cut.txt", content);
    pair.run(true);
    // Skips the two bytes of SI, which is fed on its own. What remains is 14 bytes of header, 258
    // and 46 of data packets and 4 of end marks, 322 in all, so the loop below tries 321 cuts.
    const Bytes stream(pair.air.begin() + 2, pair.air.end());
    for (std::size_t k = 1; k < stream.size(); ++k) {
        auto r = Feed(GetParam().policy, {B({0x05, 0x01}), Bytes(stream.begin(), stream.begin() + static_cast<long>(k)),
                                          Bytes(stream.begin() + static_cast<long>(k), stream.end())});
        // An assertion and not an expectation, so the first bad cut ends the test instead of
        // filling the log with hundreds of alike failures.
        ASSERT_EQ(r.replies, "06 01 06 02 06 03 06 04") << "cut at " << k;
        ASSERT_TRUE(r.files["cut.txt"] == content) << "cut at " << k;
    }
    // And one byte per field.
    std::vector<Bytes> bytes{B({0x05, 0x01})};
    // With one byte per field no packet arrives whole, so the receiver has to keep its place
    // within a packet from one call to the next.
    for (auto& f : Cut(stream, 1)) bytes.push_back(f);
    auto r = Feed(GetParam().policy, bytes);
    EXPECT_EQ(r.replies, "06 01 06 02 06 03 06 04");
    EXPECT_TRUE(r.files["cut.txt"] == content);
}

// ---- cancel and link loss ---------------------------------------------------------

TEST_P(YappPolicies, OperatorCancelsTheSender) {
    Pair pair(GetParam().policy);
    pair.sendFile("big.bin", Content(5000, 1));
    // Six rounds are SI, RR, header, RF and two pieces: 256 bytes of the first 258-byte packet
    // have crossed and its last two are still to come.
    for (int i = 0; i < 6; ++i) pair.round(false);
    ASSERT_EQ(pair.tx.state(), YappSender::State::TxData);
    pair.tx.cancel();
    // Goes on after the cancel so that CN can reach the receiver and its answer can come back;
    // without this the sender would not get to Finished.
    pair.run(false);

    EXPECT_EQ(pair.tx.state(), YappSender::State::Finished);
    EXPECT_EQ(pair.rx.state(), YappReceiver::State::Finished);
    EXPECT_TRUE(Folder(pair.in).empty()) << "no partial file is left";
    EXPECT_NE(Texts(pair.txEvents).find(GetParam().policy.operatorCancelText), std::string::npos);
    EXPECT_NE(Texts(pair.rxEvents).find("*** YAPP transfer cancelled\r\n\r\ncmd:\r\n"), std::string::npos);
    EXPECT_EQ(Kinds(pair.rxEvents).back(), Kind::Cancelled);
    // The receiver's CA was the sender's, not text for the pane.
    EXPECT_EQ(test::Hex(pair.replies).substr(test::Hex(pair.replies).size() - 5), "06 05");
}

// A data packet goes out in pieces; a cancel between two of them still
// reaches the receiver as a cancel, and leaves no file there.
TEST_P(YappPolicies, OperatorCancelBetweenThePiecesOfAPacket) {
    // For this file the header is 2 + 7 + 1 + 4 + 1 = 15 bytes, so the data begins after 17 bytes
    // on the air.
    const std::size_t lead = 2 + Hd("big.bin", "5000").size();  // SI and header
    // Data bytes on the air when the cancel comes; the sender has handed out
    // one piece more: one or two pieces of the first packet, all of it, the
    // first piece of the last one (short of its end mark).
    for (std::size_t cut : {0u, 128u, 256u, 19u * 258u}) {
        // 19 * 258 is every full packet of the file: 19 * 256 = 4864 of the 5000 bytes, which
        // leaves 136 for the last one.
        Pair pair(GetParam().policy);
        pair.sendFile("big.bin", Content(5000, 1));
        // The byte count alone is not enough: with a cut of 0 it is reached when the header has
        // crossed, and RF must still arrive to bring the sender into its data phase.
        while ((pair.air.size() < lead + cut || pair.tx.state() != YappSender::State::TxData) && pair.round(false)) {
        }
        // The count must be met exactly. Going past it would mean that the pieces are cut
        // elsewhere and that the cancel no longer falls where the case wants it.
        ASSERT_EQ(pair.air.size(), lead + cut);
        ASSERT_EQ(pair.tx.state(), YappSender::State::TxData);
        pair.tx.cancel();
        pair.run(false);

        EXPECT_EQ(pair.tx.state(), YappSender::State::Finished) << cut;
        EXPECT_EQ(pair.rx.state(), YappReceiver::State::Finished) << cut;
        EXPECT_TRUE(Folder(pair.in).empty()) << cut;
        EXPECT_NE(Texts(pair.rxEvents).find("*** YAPP transfer cancelled\r\n"), std::string::npos) << cut;
        EXPECT_EQ(Kinds(pair.rxEvents).back(), Kind::Cancelled) << cut;
    }
}

TEST_P(YappPolicies, OperatorCancelsTheReceiver) {
    Pair pair(GetParam().policy);
    pair.sendFile("big.bin", Content(5000, 1));
    for (int i = 0; i < 6; ++i) pair.round(true);
    // Here the cancel travels against the data: the receiver sends it while the sender still has
    // pieces to go, and each side words it differently, as its own operator's act or as the other
    // station's.
    pair.rx.cancel();
    pair.run(true);

    EXPECT_EQ(pair.tx.state(), YappSender::State::Finished);
    EXPECT_EQ(pair.rx.state(), YappReceiver::State::Finished);
    EXPECT_TRUE(Folder(pair.in).empty());
    EXPECT_NE(Texts(pair.rxEvents).find(GetParam().policy.operatorCancelText), std::string::npos);
    EXPECT_NE(Texts(pair.txEvents).find("*** YAPP cancelled\r\n\r\ncmd:"), std::string::npos);
    EXPECT_EQ(Kinds(pair.txEvents).back(), Kind::Cancelled);
}

TEST_P(YappPolicies, LinkLossIsReportedOnBothSidesAndLeavesNoFile) {
    Pair pair(GetParam().policy);
    pair.sendFile("lost.txt", Content(1000, 1));
    // SI, RR, header, RF, then three pieces of the first packet and one of the second.
    for (int i = 0; i < 8; ++i) pair.round(false);
    // Both ends are told on their own and no further round is run, so nothing can cross between
    // them any more.
    pair.tx.onLinkDown();
    pair.rx.onLinkDown();
    // Eight rounds delivered the first packet and one piece of the second. Both sides count whole
    // packets only, so the bytes of the unfinished one are in neither figure.
    EXPECT_EQ(Texts(pair.tx.takeEvents()), "*** YAPP transfer interrupted: 'lost.txt' (256 of 1000 bytes)\r\n");
    EXPECT_EQ(Texts(pair.rx.takeEvents()), "*** YAPP transfer interrupted: 'lost.txt' (256 of 1000 bytes)\r\n");
    EXPECT_FALSE(pair.tx.active());
    EXPECT_FALSE(pair.rx.active());
    EXPECT_TRUE(Folder(pair.in).empty());
}

// ---- sessions ---------------------------------------------------------------------

TEST_P(YappPolicies, SessionsCarryFilesBothWaysOnOneLink) {
    NativeFileSystem fs;
    std::string aFolder = test::FreshFolder("yapp-a"), bFolder = test::FreshFolder("yapp-b");
    // The callback names the folder in which this side saves what it receives; the file to send is
    // given by its full path.
    YappSession a(GetParam().policy, fs, [&] { return aFolder; });
    YappSession b(GetParam().policy, fs, [&] { return bFolder; });
    // Takes from both sides before feeding either, as Pair's round does, and opens the window only
    // for a side that had sent something. It returns as soon as both are quiet.
    auto exchange = [&] {
        for (int i = 0; i < 1000; ++i) {
            auto fa = a.takeFields(), fb = b.takeFields();
            if (fa.empty() && fb.empty()) return;
            for (auto& f : fa) EXPECT_TRUE(b.onInfo(f));
            for (auto& f : fb) EXPECT_TRUE(a.onInfo(f));
            if (!fa.empty()) a.onWindowOpen();
            if (!fb.empty()) b.onWindowOpen();
        }
    };
    ASSERT_TRUE(fs.write(aFolder + "/one.txt", "from a"));
    ASSERT_TRUE(fs.write(bFolder + "/two.txt", "from b"));
    ASSERT_TRUE(a.startSend(aFolder + "/one.txt"));
    // A second start while this one runs is refused, on either side.
    EXPECT_FALSE(a.startSend(aFolder + "/one.txt"));
    exchange();
    EXPECT_FALSE(a.active());
    EXPECT_EQ(fs.read(bFolder + "/one.txt").value_or(""), "from a");
    // The same two sessions now swap roles, so the first transfer must have left both ready to
    // send and to receive again.
    ASSERT_TRUE(b.startSend(bFolder + "/two.txt"));
    exchange();
    EXPECT_EQ(fs.read(aFolder + "/two.txt").value_or(""), "from b");
    // Text after the transfer is the pane's again.
    EXPECT_FALSE(a.onInfo(ToBytes("hello\r")));
}

}  // namespace
}  // namespace harbor
