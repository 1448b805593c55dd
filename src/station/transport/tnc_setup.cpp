/*
 * Walks a TNC through three text commands without blocking. CmdsetkissClick checks its
 * preconditions, fills the port's set-up record and writes the first command; TncSetupStep then
 * writes one more each time a pause has passed, and after the third pause resets the KISS buffer
 * and prints the result. The record is the state they share, so calling TncSetupStep early or with
 * nothing running changes nothing. A failed write or a closed port ends the run in Fail, which
 * also brings receiving back.
 */
#include "station/transport/tnc_setup.h"

#include <algorithm>

#include "core/callsign.h"
#include "core/elapsed.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/station_callsign.h"

namespace harbor {

namespace {

// The clock reads seconds in single precision: a step waits one more tick of
// it so that no pause comes out shorter than the table's.
constexpr float kClockResolution = 1.0f / 128.0f;

float PauseAfter(const TncSetupRun& run) {
    // Written counts the commands already sent, so it must be at least 1 here: after the first
    // command entry 0 is used, after the third entry 2.
    return kTncSetupPauses[static_cast<std::size_t>(run.Written - 1)] + kClockResolution;
}

struct Sequence {
    std::string_view second;
    std::string_view third;
};

std::optional<Sequence> SequenceFor(std::string_view model) {
    if (model == "Kantronics KPC Series") return Sequence{"INTFACE KISS", "RESET"};
    if (model == "Kenwood TM-D700" || model == "MFJ-1270C / 1274C" || model == "Kenwood TH-D7 Portable")
        return Sequence{"KISS ON", "RESTART"};
    return std::nullopt;
}

std::string MessageFor(std::string_view model) {
    if (model == "Kenwood TH-D7 Portable") return "*** TH-D7 KISS setup sequence sent";
    return "*** " + std::string(model) + " switched to KISS mode";
}

void Warn(Station& st, std::string_view text) {
    st.io.messages.show(text, kAppTitle, BoxIcon::Warning);
}

// Receiving comes back on whatever happened to the port.
void ResumeReceiving(Station& st) {
    st.ports[1].serial.setup.Running = false;
    st.ports[1].device.setReceiveThreshold(1);
}

void Fail(Station& st, const SerialError& error) {
    ResumeReceiving(st);
    st.io.messages.show("Unable to set TNC into KISS mode.\r\n\r\nError " + std::to_string(error.number) + ": " +
                            error.description,
                        kAppTitle, BoxIcon::Critical);
}

// Writes the next command; false (after saying why) when the port cannot take it.
bool WriteNext(Station& st) {
    auto& run = st.ports[1].serial.setup;
    auto& port = st.ports[1].device;
    // Written is still the index of the command to send and moves on only after success; a closed
    // port is caught before the write is tried.
    if (!port.isOpen() || !port.write(ToBytes(run.Commands[static_cast<std::size_t>(run.Written)] + "\r"))) {
        Fail(st, port.lastError());
        return false;
    }
    ++run.Written;
    run.WrittenAt = st.Now();
    return true;
}

}  // namespace

const std::vector<std::string>& TncModels() {
    static const std::vector<std::string> models = {"Kenwood TM-D700", "Kantronics KPC Series", "MFJ-1270C / 1274C",
                                                    "Kenwood TH-D7 Portable"};
    return models;
}

void CmdsetkissClick(Station& st, std::string_view modelText, bool selected) {
    auto& port = st.ports[1].device;
    if (!port.isOpen()) {
        Warn(st, "Open the serial port first.");
        return;
    }
    if (!selected) {
        Warn(st, "Select a TNC first.");
        return;
    }
    // A second sequence inside the first would interleave their commands.
    if (st.ports[1].serial.setup.Running) {
        Warn(st, "The TNC set-up is still running.");
        return;
    }
    const std::string model = Trim(modelText);
    // Comes before the receive threshold and the run are touched, so a refusal needs no undoing.
    if (auto refused = TakeStationCallsign(st)) {
        Warn(st, *refused);
        return;
    }

    // From here the receive threshold is 0, so each way out has to pass through ResumeReceiving,
    // or the port would stay that way.
    port.setReceiveThreshold(0);
    port.clearBuffers();
    const auto sequence = SequenceFor(model);
    if (!sequence) {
        Warn(st, "Unknown TNC type.");
        ResumeReceiving(st);
        return;
    }
    auto& run = st.ports[1].serial.setup;
    // A fresh record puts Written back to 0, so WriteNext starts with MYCALL; Running is set
    // before the write because a failed one clears it again.
    run = TncSetupRun{};
    run.Running = true;
    run.Commands = {"MYCALL " + st.StationCallsign, std::string(sequence->second), std::string(sequence->third)};
    run.Message = MessageFor(model);
    WriteNext(st);
}

bool TncSetupRunning(const Station& st) { return st.ports[1].serial.setup.Running; }

std::optional<float> TncSetupDue(const Station& st) {
    const auto& run = st.ports[1].serial.setup;
    if (!run.Running) return std::nullopt;
    // A pause already over gives 0, not a negative wait.
    return std::max(0.0f, PauseAfter(run) - ElapsedSeconds(run.WrittenAt, st.Now()));
}

void TncSetupStep(Station& st) {
    auto& run = st.ports[1].serial.setup;
    if (!run.Running) return;
    if (ElapsedSeconds(run.WrittenAt, st.Now()) < PauseAfter(run)) return;
    auto& port = st.ports[1].device;
    if (!port.isOpen()) {
        Fail(st, port.lastError());
        return;
    }
    // What the TNC answered is not looked at.
    port.clearInput();
    // Written is 3 only once the last command is out, and its own pause has passed by now as well.
    if (run.Written < 3) {
        WriteNext(st);
        return;
    }
    KissResetBuffer(st.ports[1].kiss);
    ResumeReceiving(st);
    PrintConverse(st, "\r\n" + run.Message + "\r\n");
    PrintConverse(st, "\r\ncmd:");
}

}  // namespace harbor
