// A YAPP send with the link's window: whole data packets go to the link, more
// of them than MaxFrame frames hold, so the link sends full frames; the file
// arrives exactly, lossy air or not.
#include <filesystem>

#include <gtest/gtest.h>

#include "station/channel/file_transfer.h"
#include "station/channel/links.h"
#include "station/channel/panes.h"
#include "support/test_files.h"
#include "support/test_station.h"

namespace harbor {
namespace {

using test::Content;
using test::Read;
using test::SendFolderFile;

struct Sent {
    int iFrames = 0;
    int shortFrames = 0;  // data frames below 256 bytes of information
    int most = 0;         // I frames outstanding as the wire shows them
    int transmissions = 0;  // steps in which the sender sent I frames
};

Sent SendFile(int maxFrame, double loss, const std::string& data) {
    test::StationPair p("N0AAA", "N0BBB", loss, 9, 0.2f);
    for (auto* s : {&p.a, &p.b}) EXPECT_TRUE(SetLinkSettings(s->st, {maxFrame, 256}));
    SelectPane(p.a.st, 2);
    p.a.type("C N0BBB");
    p.run(30.0f);
    EXPECT_TRUE(p.a.linkUp(2));
    const std::string path = SendFolderFile("file.bin", data);
    p.a.takeSent();
    p.b.takeSent();
    SendFileOnShownChannel(p.a.st, path);
    Sent out;
    int va = 0, vs = 0;
    const std::string received = p.b.st.ProgramFolder + "/Received/file.bin";
    for (int step = 0; step < 20000 && !std::filesystem::exists(received); ++step) {
        p.run(0.1f);
        for (const auto& f : p.b.takeSent())
            if ((f[14] & 3) != 3 && ((f[14] >> 5) - va + 8) % 8 <= (vs - va + 8) % 8) va = f[14] >> 5;
        bool any = false;
        for (const auto& f : p.a.takeSent()) {
            if ((f[14] & 1) != 0) continue;
            any = true;
            ++out.iFrames;
            if (f.size() - 16 < 256 && f.size() > 16 + 4) ++out.shortFrames;
            const int ns = (f[14] >> 1) & 7;
            if ((ns + 1 - va + 8) % 8 > (vs - va + 8) % 8) vs = (ns + 1) % 8;
            out.most = std::max(out.most, (vs - va + 8) % 8);
        }
        out.transmissions += any ? 1 : 0;
    }
    p.run(60.0f);
    EXPECT_EQ(Read(received), data);
    SelectPane(p.a.st, 2);
    EXPECT_NE(p.a.converse().find("*** YAPP transfer complete ***"), std::string::npos) << p.a.converse();
    return out;
}

TEST(YappWindow, FullFramesUpToTheWindowAndTheFileArrivesExactly) {
    const std::string data = Content(10000, 1);
    Sent one, four;
    for (int k : {1, 4, 7}) {
        for (double loss : {0.0, 0.1}) {
            SCOPED_TRACE("MaxFrame " + std::to_string(k) + (loss > 0 ? ", lossy" : ", clean"));
            const Sent s = SendFile(k, loss, data);
            if (loss == 0.0) {
                EXPECT_LE(s.most, k);
                EXPECT_LE(s.shortFrames, 3) << "data frames are full but at the ends";
                if (k > 1) {
                    EXPECT_EQ(s.most, k) << "the window is used";
                }
                if (k == 1) one = s;
                if (k == 4) four = s;
            }
        }
    }
    std::printf("YAPP 10,000 bytes out, clean: MaxFrame 1 %d I frames in %d transmissions; MaxFrame 4 %d I frames in %d "
                "transmissions\n",
                one.iFrames, one.transmissions, four.iFrames, four.transmissions);
    EXPECT_LT(four.transmissions, one.transmissions);
}

}  // namespace
}  // namespace harbor
