// A fault while one received frame is handled costs that frame alone, and the
// monitor says so; the frames behind it are handled as usual.
#include <stdexcept>

#include <gtest/gtest.h>

#include "setup/settings_files.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

bool Shows(const test::TestStation& t, const std::string& part) {
    for (const auto& line : t.monitor())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(ReceiveFaults, AFrameWhoseHandlingFailsIsSaidAndTheNextStillCounts) {
    for (bool agw : {false, true}) {
        SCOPED_TRACE(agw ? "AGW" : "KISS");
        test::TestStation t;
        if (agw) t.mp.store.save(kStoreApp, "Tnc", "Protocol", "AGW");
        t.load();
        t.openTcp("N0ME");
        // The monitor fails on one line, as a full disk or a fault in any
        // handler would.
        t.mp.monitor.onLine = [](std::string_view line) {
            if (line.find("BOOM") != std::string_view::npos) throw std::runtime_error("cannot show it");
        };
        const Bytes boom = test::UiFrame("CQ", "N0BAD", "BOOM");
        t.receive(boom);
        t.receive(test::UiFrame("CQ", "N0GOOD", "after"));
        EXPECT_TRUE(Shows(t, "*** A received frame of " + std::to_string(boom.size()) +
                                 " bytes could not be handled: cannot show it"));
        EXPECT_TRUE(Shows(t, "N0GOOD > CQ [UI] after"));
    }
}

}  // namespace
}  // namespace harbor
