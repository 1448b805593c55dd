// Where the link cuts text between frames: anywhere for one byte a
// character, only between characters for UTF-8, so that a far station that
// reads each frame by itself never gets half of one.
#include <gtest/gtest.h>

#include "ax25/link.h"
#include "core/utf8.h"
#include "support/frames.h"

namespace harbor {
namespace {

using test::SFrame;
using test::UFrame;

constexpr std::uint8_t kRR = 0x01, kREJ = 0x09;

struct CutCase {
    const char* name;
    std::size_t pacLen;
    int maxFrame;
};

class TextCut_ : public testing::TestWithParam<CutCase> {
protected:
    TextCut_() : link(Policy()) {}
    static LinkPolicy Policy() {
        LinkPolicy p = ChannelLinkPolicy();
        p.pacLen = GetParam().pacLen;
        p.maxFrame = GetParam().maxFrame;
        return p;
    }
    void feed(const Bytes& frame) {
        held = frame;
        auto f = DecodeFrame(held);
        ASSERT_TRUE(f.has_value());
        if (ClassifyControl(f->control) == FrameKind::UA) link.onUa(now, *f);
        else link.onSFrame(now, *f);
    }
    void up() {
        ASSERT_TRUE(link.connect(now, "PEER", "ME"));
        feed(UFrame("ME", "PEER", 0x73, false));
        link.takeFrames();
        link.takeEvents();
    }
    // The information fields sent, each frame acknowledged as it comes; the
    // first burst is rejected once, so its frames are cut a second time.
    std::vector<std::string> infos() {
        std::vector<std::string> out;
        bool rejected = false;
        for (int guard = 0; guard < 200 && (link.unsent() > 0 || !rejected); ++guard) {
            const auto frames = link.takeFrames();
            if (!rejected) {
                rejected = true;
                feed(SFrame("ME", "PEER", kREJ, link.VA(), false, false));
                continue;
            }
            for (const auto& f : frames) {
                auto d = DecodeFrame(f);
                out.emplace_back(f.begin() + static_cast<long>(d->k) + 2, f.end());
            }
            feed(SFrame("ME", "PEER", kRR, link.VS(), false, false));
        }
        return out;
    }
    Link link;
    float now = 1000.0f;
    Bytes held;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.append(s);
    return out;
}

TEST_P(TextCut_, Utf8TextIsCutOnlyBetweenCharacters) {
    const std::size_t n = GetParam().pacLen;
    // Odd starts put every cut inside a 2-, 3- or 4-byte character.
    for (const std::string& text : {"a" + Repeat("é", 400), "ab" + Repeat("☺", 300), "a" + Repeat("😀 x", 200),
                                    Repeat("zé☺😀", 90) + "\r"}) {
        up();
        link.send(now, text.substr(0, text.size() / 2), TextCut::Utf8);
        link.send(now, text.substr(text.size() / 2), TextCut::Utf8);
        const auto sent = infos();
        EXPECT_GE(sent.size(), 3u);
        std::string carried;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_LE(sent[i].size(), n);
            if (i + 1 < sent.size()) {
                EXPECT_GE(sent[i].size() + 3, n) << "short by less than a character";
            }
            EXPECT_TRUE(IsValidUtf8(sent[i])) << test::Hex(ToBytes(sent[i]));
            carried += sent[i];
        }
        EXPECT_EQ(carried, text);
        link.reset();
    }
}

TEST_P(TextCut_, OneByteACharacterFillsEveryFrame) {
    const std::size_t n = GetParam().pacLen;
    // The same bytes read as Latin-1 ("Ã©..."): cut at PacLen as ever.
    const std::string text = "a" + Repeat("é", 400);
    up();
    link.send(now, text);
    std::string carried;
    for (const auto& info : infos()) {
        if (carried.size() + info.size() < text.size()) {
            EXPECT_EQ(info.size(), n);
        }
        carried += info;
    }
    EXPECT_EQ(carried, text);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextCut_,
                         testing::Values(CutCase{"Primary", 200, 1}, CutCase{"Channel", 256, 1},
                                         CutCase{"Small", 32, 4}, CutCase{"Odd", 33, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace harbor
