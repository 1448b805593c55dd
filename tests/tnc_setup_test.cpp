/*
 * Checks the command sequence that switches a TNC into KISS mode over the serial port. A click
 * writes the first command and returns; the others follow from TncSetupStep as their pauses run
 * out, while the link timer goes on ticking. The fixture opens a fake port and notes each write
 * with its time, and runSequence plays the host that wakes the station. The tests cover the bytes
 * and pauses for each model, input that arrives meanwhile, refusals, port errors and the link
 * timer's own traffic.
 */
#include <gtest/gtest.h>

#include "setup/serial_settings.h"
#include "setup/settings_files.h"
#include "station/console/entries.h"
#include "station/transport/link_timer.h"
#include "station/transport/serial_link.h"
#include "station/transport/tnc_setup.h"
#include "support/test_station.h"

namespace harbor {
namespace {

class TncSetup : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        EditCallsignBox(t.st, "  n0call-7 ");
        SettingsFiles files(t.fs, t.st.ProgramFolder);
        // The port settings have to be on file before the click that opens the port.
        files.writeLine(kPortFile, "COM1");
        files.writeLine(kBaudFile, "9600");
        files.writeLine(kSerialModeFile, "NORMAL");
        CmdConnectSerialClick(t.st);
        ASSERT_TRUE(t.mp.serial.isOpen());
        t.mp.serial.written.clear();
        // The hook reads start and writes at the moment of each write, so a test can reset both
        // and begin a new measurement without installing it again.
        t.mp.serial.onWrite = [this](ByteView b) {
            writes.push_back({ToText(b), t.mp.clock.secondsSinceMidnight() - start});
        };
        start = t.mp.clock.secondsSinceMidnight();
    }
    // Runs as the window does: the host wakes the station when the sequence
    // is due, and the 100 ms link timer ticks meanwhile.
    void runSequence(float limit = 5.0f) {
        float nextTick = 0.1f, now = 0.0f;
        // The limit ends the loop if the sequence never finishes. A full run takes 0.5 + 0.5 + 1.5
        // = 2.5 s.
        while (now < limit && TncSetupRunning(t.st)) {
            // The due time is given as seconds from now, and is read only while a sequence runs.
            const float due = now + *TncSetupDue(t.st);
            // Whichever comes first sets the clock. During a 0.5 s pause the ticks go by until the
            // rest of the pause is shorter than the wait for the next tick; then the step runs at
            // its exact time.
            if (due < nextTick) {
                t.mp.clock.set(start + due);
                now = due;
                TncSetupStep(t.st);
            } else {
                t.mp.clock.set(start + nextTick);
                now = nextTick;
                nextTick += 0.1f;
                LinkTimerTick(t.st);
            }
            if (!TncSetupRunning(t.st)) done = now;
        }
    }
    struct Write {
        std::string bytes;
        float at;
    };
    test::TestStation t;
    std::vector<Write> writes;
    float start = 0.0f;
    // Stays negative until a sequence is seen to end in runSequence.
    float done = -1.0f;
};

TEST_F(TncSetup, EachModelGetsItsCommandsWithThePausesBetween) {
    struct Case {
        std::string model;
        std::string second, third, message;
    };
    // The blanks around the Kantronics name are ignored and missing from the message. The TH-D7
    // has a message of its own, which says only that the sequence was sent.
    const std::vector<Case> cases = {
        {"Kenwood TM-D700", "KISS ON", "RESTART", "*** Kenwood TM-D700 switched to KISS mode"},
        {" Kantronics KPC Series ", "INTFACE KISS", "RESET", "*** Kantronics KPC Series switched to KISS mode"},
        {"MFJ-1270C / 1274C", "KISS ON", "RESTART", "*** MFJ-1270C / 1274C switched to KISS mode"},
        {"Kenwood TH-D7 Portable", "KISS ON", "RESTART", "*** TH-D7 KISS setup sequence sent"},
    };
    for (const auto& c : cases) {
        writes.clear();
        start = t.mp.clock.secondsSinceMidnight();
        CmdsetkissClick(t.st, c.model, true);
        // The click returns after the first command; the pauses run later.
        ASSERT_EQ(writes.size(), 1u) << c.model;
        EXPECT_EQ(t.mp.serial.threshold, 0);
        runSequence();
        ASSERT_EQ(writes.size(), 3u) << c.model;
        EXPECT_EQ(writes[0].bytes, "MYCALL N0CALL-7\r");
        EXPECT_EQ(writes[1].bytes, c.second + "\r");
        EXPECT_EQ(writes[2].bytes, c.third + "\r");
        // Together with the next check this allows 0.50 to 0.55 s: a pause may run slightly late
        // but never short.
        EXPECT_NEAR(writes[1].at - writes[0].at, 0.5f, 0.05f) << c.model;
        EXPECT_GE(writes[1].at - writes[0].at, 0.5f);
        EXPECT_NEAR(writes[2].at - writes[1].at, 0.5f, 0.05f) << c.model;
        EXPECT_GE(writes[2].at - writes[1].at, 0.5f);
        EXPECT_NEAR(done - writes[2].at, 1.5f, 0.15f) << c.model;
        EXPECT_GE(done - writes[2].at, 1.5f);
        EXPECT_TRUE(t.converse().ends_with("\r\n" + c.message + "\r\n\r\ncmd:")) << c.model;
        EXPECT_EQ(t.mp.serial.threshold, 1);
        EXPECT_TRUE(t.mp.messages.shown.empty());
        t.mp.clock.advance(1.0f);
    }
}

TEST_F(TncSetup, WhatTheTncSaysMeanwhileIsThrownAway) {
    CmdsetkissClick(t.st, "Kenwood TM-D700", true);
    // Taken after the click, so the exact comparison below leaves room for nothing but the final
    // message.
    const std::string before = t.converse();
    t.mp.serial.input = ToBytes("\r\nMYCALL was NOCALL\r\ncmd:");
    SerialReceiveEvent(t.st);
    t.run(0.4);
    // A complete, valid frame this time. It would give a monitor line if the input were kept and
    // read after the sequence.
    t.mp.serial.input = test::Kiss(test::UiFrame("CQ", "N0CALL-3", "not now"));
    runSequence();
    t.run(0.5);
    EXPECT_EQ(t.converse(), before + "\r\n*** Kenwood TM-D700 switched to KISS mode\r\n\r\ncmd:");
    EXPECT_TRUE(t.monitor().empty());
}

TEST_F(TncSetup, RefusalsWriteNothing) {
    struct Case {
        std::string name, model;
        bool selected;
        std::function<void()> arrange;
        std::string box;
    };
    const std::vector<Case> cases = {
        {"port closed", "Kenwood TM-D700", true, [&] { t.mp.serial.close(); }, "Open the serial port first."},
        {"nothing selected", "Kenwood TM-D700", false, [] {}, "Select a TNC first."},
        {"no callsign", "Kenwood TM-D700", true, [&] { EditCallsignBox(t.st, ""); },
         "Enter your callsign first."},
        {"letter case differs", "kenwood tm-d700", true, [] {}, "Unknown TNC type."},
    };
    for (const auto& c : cases) {
        // The serial button is a toggle. Without this, the click in SetUp would close the port
        // that is already open and its check would fail.
        ForceSerialDisconnect(t.st);
        SetUp();
        t.mp.messages.shown.clear();
        // Has to come after SetUp, which would otherwise undo the closed port or the empty
        // callsign.
        c.arrange();
        CmdsetkissClick(t.st, c.model, c.selected);
        ASSERT_EQ(t.mp.messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(t.mp.messages.shown[0].text, c.box) << c.name;
        EXPECT_EQ(t.mp.messages.shown[0].icon, BoxIcon::Warning) << c.name;
        EXPECT_TRUE(t.mp.serial.written.empty()) << c.name;
        EXPECT_FALSE(TncSetupRunning(t.st)) << c.name;
        EXPECT_EQ(t.mp.serial.threshold, 1) << c.name;
    }
}

TEST_F(TncSetup, APortThatFailsStopsTheSequenceWithItsError) {
    CmdsetkissClick(t.st, "Kantronics KPC Series", true);
    // Set after the click, so MYCALL has gone out and the second command is the one that fails.
    // RESTART must then not be tried.
    t.mp.serial.writeError = SerialError{12, "Input/output error"};
    runSequence();
    EXPECT_EQ(writes.size(), 1u);
    ASSERT_EQ(t.mp.messages.shown.size(), 1u);
    EXPECT_EQ(t.mp.messages.shown[0].text, "Unable to set TNC into KISS mode.\r\n\r\nError 12: Input/output error");
    EXPECT_EQ(t.mp.messages.shown[0].icon, BoxIcon::Critical);
    EXPECT_EQ(t.mp.serial.threshold, 1);
    EXPECT_EQ(t.converse().find("switched to KISS mode"), std::string::npos);

    // The port lost in a pause: the rest is skipped as well.
    t.mp.serial.writeError.reset();
    t.mp.messages.shown.clear();
    writes.clear();
    CmdsetkissClick(t.st, "Kenwood TM-D700", true);
    // The loss falls in the first pause. The single box below is the sequence's own, so the loss
    // itself shows none.
    SerialPortLost(t.st, "No such device");
    t.mp.serial.error = SerialError{13, "The port is not open"};
    runSequence();
    EXPECT_EQ(writes.size(), 1u);
    ASSERT_EQ(t.mp.messages.shown.size(), 1u);
    EXPECT_EQ(t.mp.messages.shown[0].text, "Unable to set TNC into KISS mode.\r\n\r\nError 13: The port is not open");
}

TEST_F(TncSetup, ASecondClickWhileOneRunsIsRefused) {
    CmdsetkissClick(t.st, "Kenwood TM-D700", true);
    // Still within the first 0.5 s pause, so just one command has been written.
    t.run(0.3);
    CmdsetkissClick(t.st, "Kantronics KPC Series", true);
    ASSERT_EQ(t.mp.messages.shown.size(), 1u);
    EXPECT_EQ(t.mp.messages.shown[0].text, "The TNC set-up is still running.");
    runSequence();
    // The refused click leaves the running sequence alone: its commands are complete and none from
    // the Kantronics set is mixed in.
    EXPECT_EQ(ToText(t.mp.serial.written), "MYCALL N0CALL-7\rKISS ON\rRESTART\r");
}

TEST_F(TncSetup, TheLinkTimerHoldsItsWorkWhileTheSequenceRuns) {
    // A connect attempt's SABM is not resent during the 2.5 s.
    SettingsFiles(t.fs, t.st.ProgramFolder).writeLine(kSerialModeFile, "KISS");
    CmdConnectSerialClick(t.st);   // close
    CmdConnectSerialClick(t.st);   // open in KISS mode
    // Nobody answers this call, so the link timer has a SABM to repeat.
    t.type("C N0CALL-2");
    t.mp.serial.written.clear();
    writes.clear();
    start = t.mp.clock.secondsSinceMidnight();
    CmdsetkissClick(t.st, "Kenwood TM-D700", true);
    runSequence();
    // KISS frames begin with the delimiter 0xC0 and the set-up commands with a letter, so the
    // first byte tells them apart.
    for (const auto& w : writes) EXPECT_NE(w.bytes.front(), '\xC0') << "a frame during the sequence";
    t.run(4.0);
    EXPECT_EQ(writes.back().bytes.front(), '\xC0');   // resent afterwards
}

}  // namespace
}  // namespace harbor
