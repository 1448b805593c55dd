/*
 * Runs stations on in-memory services and joins them over a simulated channel. TestStation plays
 * the operator and the modem, turning AX.25 frames into the open link's wire format and back. In
 * StationPair and StationGroup, the onSend hook of a socket puts what was written into air_ with a
 * due time, and pump delivers it once the clock gets there. Time passes only in run, which
 * advances the clocks, ticks the link timers and pumps after each tick. A lone TestStation needs
 * load and then openTcp before it can exchange frames, which the two channel classes do in their
 * constructors.
 */
#include "support/test_station.h"

#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ax25/ax25_codec.h"
#include "setup/settings_files.h"
#include "station/console/entries.h"
#include "station/transport/link_timer.h"
#include "station/console/keyboard.h"
#include "station/channel/panes.h"
#include "station/screens/terminal_window.h"
#include "station/transport/tcp_link.h"

namespace harbor::test {

std::string FreshFolder(const std::string& name) {
    // Each folder gets a parent of its own: the settings files that lie
    // beside a program folder land there, and looking one up lists only it,
    // not the whole temporary folder. All are removed when the tests end.
    static std::vector<std::filesystem::path>& made = *new std::vector<std::filesystem::path>;
    // Registered once, by the first call. The list is on the heap and is not destroyed, so it
    // still exists when the exit handler runs.
    if (made.empty()) std::atexit([] {
        std::error_code ec;
        for (const auto& parent : made) std::filesystem::remove_all(parent, ec);
    });
    const auto parent = std::filesystem::path(testing::TempDir()) /
                        ("harbor-" + std::to_string(::getpid()) + "-" + std::to_string(made.size() + 1));
    made.push_back(parent);
    const auto dir = parent / name;
    // Clears what an earlier process with the same process id may have left under this name.
    std::filesystem::remove_all(parent);
    std::filesystem::create_directories(dir);
    return dir.string();
}

TestStation::TestStation(std::string folder) : st(mp.platform, std::move(folder)) {}

void TestStation::load() { TerminalLoad(st); }

void TestStation::openTcp(const std::string& call) {
    EditCallsignBox(st, call);
    CmdConnectTCPClick(st);
    mp.tcp.setState(TcpState::Connected);
    WskissConnect(st);
}

bool TestStation::linkUp(int channel) {
    // Counts on from ChannelPane1, so channel 3 is two values further; the channel buttons must
    // stay consecutive in ButtonId.
    auto id = static_cast<ButtonId>(static_cast<int>(ButtonId::ChannelPane1) + channel - 1);
    return mp.controls.button(id).backColor() == Rgb(0, 255, 0);
}

std::string TestStation::channelCaption(int channel) {
    auto id = static_cast<ButtonId>(static_cast<int>(ButtonId::ChannelPane1) + channel - 1);
    return mp.controls.button(id).caption();
}

std::string PaneText(TestStation& t, int pane) {
    // converse reads only the pane on show, so the wanted one is selected for the read and the
    // former one is put back.
    const int shown = t.st.panes.ActiveChannel;
    SelectPane(t.st, pane);
    std::string text = t.converse();
    SelectPane(t.st, shown);
    return text;
}

bool TestStation::overAgw() const { return st.ports[1].tcp.Protocol == TncProtocol::Agw; }

void TestStation::receive(const Bytes& ax25) {
    WskissDataArrival(st, overAgw() ? AgwRaw(ax25, st.ports[1].radioPortInUse) : Kiss(ax25));
}

std::vector<Bytes> TestStation::framesIn(const Bytes& written) const {
    if (!overAgw()) return Unkiss(written);
    std::vector<Bytes> frames;
    // Keeps only raw frames and cuts the zero byte in front of them; other AGW messages are no
    // traffic on the air.
    for (const auto& m : Unagw(written))
        if (m.kind == 'K' && !m.data.empty()) frames.emplace_back(m.data.begin() + 1, m.data.end());
    return frames;
}

std::vector<Bytes> TestStation::takeSent() {
    Bytes stream;
    // The chunks are joined before they are split into frames, so a frame written in several
    // pieces comes out whole.
    for (const auto& chunk : mp.tcp.sent) stream.insert(stream.end(), chunk.begin(), chunk.end());
    mp.tcp.sent.clear();
    return framesIn(stream);
}

void TestStation::type(const std::string& text) {
    typeOnly(text);
    int key = kKeyEnter;
    ConverseKeyPress(st, key);
}

void TestStation::typeOnly(const std::string& text) {
    mp.converse.moveCaretToEnd();
    mp.converse.insertText(text);
    ConverseInputEdited(st, mp.converse.input());
}

void TestStation::ctrlC() {
    int key = kKeyC;
    ConverseKeyDown(st, key, kShiftCtrl);
}

void TestStation::run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) {
        mp.clock.advance(0.1f);
        LinkTimerTick(st);
    }
}

StationPair::StationPair(const std::string& callA, const std::string& callB, double loss, unsigned seed,
                         float latency, Wire wireA, Wire wireB)
    : latency_(latency), rng_(seed), lose_(loss) {
    // The air carries AX.25 frames: each side's modem speaks its own wire.
    for (auto [self, other, name] : {std::tuple{&a, &b, 'A'}, std::tuple{&b, &a, 'B'}}) {
        // Queues decoded frames instead of wire bytes, and receive encodes them again for the
        // other side, so a KISS station can talk to an AGW one.
        self->mp.tcp.onSend = [this, self, other, name](ByteView bytes) {
            for (auto& frame : self->framesIn(Bytes(bytes.begin(), bytes.end()))) {
                // Copies the frame before the next line moves it away.
                heard.emplace_back(name, frame);
                air_.push_back({name, other, std::move(frame), self->mp.clock.secondsSinceMidnight() + latency_});
            }
        };
    }
    if (wireA == Wire::Agw) a.mp.store.save(kStoreApp, "Tnc", "Protocol", "AGW");
    if (wireB == Wire::Agw) b.mp.store.save(kStoreApp, "Tnc", "Protocol", "AGW");
    a.load();
    b.load();
    // A frame's due time comes from its sender's clock but pump compares it with A's, so the two
    // clocks have to agree.
    b.mp.clock.set(a.mp.clock.secondsSinceMidnight());
    a.openTcp(callA);
    b.openTcp(callB);
    // Empties only the record of written bytes; frames that the hook queued while the link opened
    // stay in air_.
    a.mp.tcp.sent.clear();
    b.mp.tcp.sent.clear();
}

void StationPair::pump() {
    // receive can make a station send at once, which adds to air_ during the loop. With no latency
    // those frames are due in the same call, and the limit stops an endless exchange.
    for (int guard = 0; !air_.empty() && guard < 100000; ++guard) {
        if (air_.front().due > a.mp.clock.secondsSinceMidnight() + 1e-4f) return;
        InFlight next = std::move(air_.front());
        air_.pop_front();
        // The random draw comes first and is made for every frame, so setting drop does not shift
        // the draws of later ones.
        if (lose_(rng_) || (drop && drop(next.from, next.frame))) {
            ++dropped;
            continue;
        }
        ++delivered;
        next.to->receive(next.frame);
    }
}

std::vector<Bytes> StationPair::sentBy(char who, const std::function<bool(const Bytes&)>& which) const {
    std::vector<Bytes> out;
    for (const auto& [from, frame] : heard)
        if (from == who && which(frame)) out.push_back(frame);
    return out;
}

std::string ReceivedFrom(const TestStation& s, const std::string& marker) {
    std::string text;
    for (const auto& run : s.mp.converse.runs())
        if (run.attributes.bold && run.attributes.colour == s.st.display.ConverseReceiveColor) text += run.text;
    std::string out;
    // Line ends go before the search, so a marker that is broken over two lines is still found.
    // Without a match the result is empty.
    for (char c : text)
        if (c != '\r' && c != '\n') out.push_back(c);
    auto at = out.find(marker);
    return at == std::string::npos ? std::string() : out.substr(at);
}

std::string Pattern(std::size_t n, char seed) {
    std::string s;
    // Steps of 7 through 26 letters visit all of them before repeating. Seed 'A' is 65, so the
    // text starts with N (65 % 26 = 13), U (72 % 26 = 20) and B (79 % 26 = 1).
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + (seed + i * 7) % 26));
    return s;
}

void StationPair::run(float seconds) {
    pump();
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) {
        // Both clocks move before either timer runs, so due times from A and B stay comparable
        // within the step.
        a.mp.clock.advance(0.1f);
        b.mp.clock.advance(0.1f);
        LinkTimerTick(a.st);
        pump();
        LinkTimerTick(b.st);
        pump();
    }
}

StationGroup::StationGroup(const std::vector<std::string>& calls, double loss, unsigned seed, float latency)
    : latency_(latency), rng_(seed), lose_(loss) {
    for (std::size_t i = 0; i < calls.size(); ++i) stations_.push_back(std::make_unique<TestStation>());
    for (auto& s : stations_) {
        TestStation* self = s.get();
        self->mp.tcp.onSend = [this, self](ByteView bytes) {
            air_.push_back({self, Bytes(bytes.begin(), bytes.end()), self->mp.clock.secondsSinceMidnight() + latency_});
        };
        self->load();
        self->mp.clock.set(stations_[0]->mp.clock.secondsSinceMidnight());
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
        stations_[i]->openTcp(calls[i]);
        stations_[i]->mp.tcp.sent.clear();
    }
}

void StationGroup::pump() {
    for (int guard = 0; !air_.empty() && guard < 200000; ++guard) {
        // The first station's clock moves first in each step, so it is never behind.
        if (air_.front().due > stations_[0]->mp.clock.secondsSinceMidnight() + 1e-4f) return;
        InFlight next = std::move(air_.front());
        air_.pop_front();
        // Recorded before any loss is drawn, so heard also has frames that reach nobody.
        for (const auto& frame : Unkiss(next.bytes)) heard.push_back(frame);
        repeat(next.bytes, next.due + latency_);
        for (auto& s : stations_) {
            // A digipeater's repeat has a null sender, so it goes to all stations, the one that
            // first sent the frame included.
            if (s.get() == next.from) continue;
            // One draw for each receiver, so a frame can reach some stations and miss others.
            if (lose_(rng_)) {
                ++dropped;
                continue;
            }
            WskissDataArrival(s->st, next.bytes);
        }
    }
}

void StationGroup::repeat(const Bytes& kiss, float due) {
    for (const auto& frame : Unkiss(kiss)) {
        // Starts behind the destination and source, at the first digipeater address. With a path
        // of two calls where the first has repeated, offset 14 is skipped and the call at 21 is
        // next.
        for (std::size_t at = 14; at + 7 <= frame.size(); at += 7) {
            if (frame[at - 1] & 0x01) break;            // the address field ended before
            if (frame[at + 6] & 0x80) continue;         // repeated already
            const std::string next = Ax25DecodeCall(frame, at);
            for (const auto& call : digipeaters_) {
                // The digipeater's own reception can fail too, and then it sends no repeat.
                if (next != call || lose_(rng_)) continue;
                Bytes out = frame;
                // Sets the H bit, which makes the next pass skip this address; without it the
                // repeat would be repeated again and again.
                out[at + 6] |= 0x80;
                air_.push_back({nullptr, Kiss(out), due});
            }
            break;
        }
    }
}

void StationGroup::run(float seconds) {
    pump();
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) {
        for (auto& s : stations_) {
            s->mp.clock.advance(0.1f);
            LinkTimerTick(s->st);
            // Delivers after each station's tick, so without latency the stations later in the
            // list have those frames before their own timers run.
            pump();
        }
    }
}

}  // namespace harbor::test
