// A station on in-memory platform services, and two of them on one channel.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "station/station.h"
#include "support/frames.h"

namespace harbor::test {

// What a station speaks to its sound modem.
enum class Wire { Kiss, Agw };

// A fresh empty folder under the test temp dir.
std::string FreshFolder(const std::string& name);

struct TestStation {
    explicit TestStation(std::string folder = FreshFolder("station"));

    NativeFileSystem fs;
    MemoryPlatform mp{fs};
    Station st;

    void load();
    // Types the callsign, presses the TCP button and lets the socket connect.
    void openTcp(const std::string& call);
    // A frame from the modem, over KISS or AGW as the open link speaks.
    void receive(const Bytes& ax25);
    // Frames sent since the last take, as AX.25.
    std::vector<Bytes> takeSent();
    // The AX.25 frames in bytes the station wrote to its socket.
    std::vector<Bytes> framesIn(const Bytes& written) const;
    bool overAgw() const;
    // Types text at the end of the converse box and presses ENTER.
    void type(const std::string& text);
    // Types at the end of the converse box, as the box reports it, without ENTER.
    void typeOnly(const std::string& text);
    void ctrlC();
    // Advances the clock in 100 ms ticks, running the link timer each time.
    void run(float seconds);
    std::string converse() const { return mp.converse.text(); }
    std::string status() { return mp.controls.field(FieldId::Status).text(); }
    // What the operator sees of a link: its channel button green with the call.
    bool linkUp(int channel = 1);
    std::string channelCaption(int channel = 1);
    // The status line of a connect attempt.
    bool connecting() { return status().starts_with("Connecting to"); }
    const std::deque<std::string>& monitor() const { return mp.monitor.lines(); }
};

// The text of a pane as the operator sees it there; the shown pane stays shown.
std::string PaneText(TestStation& t, int pane);

// What a station's converse pane received from the far station, from
// `marker` on, without line ends and the link's own messages.
std::string ReceivedFrom(const TestStation& s, const std::string& marker);

// n letters from a seed, so lost, doubled or reordered text shows.
std::string Pattern(std::size_t n, char seed);

// Two stations on one simulated channel, with seeded loss and a fixed
// latency in virtual time.
class StationPair {
public:
    StationPair(const std::string& callA, const std::string& callB, double loss = 0.0, unsigned seed = 1,
                float latency = 0.0f, Wire wireA = Wire::Kiss, Wire wireB = Wire::Kiss);
    TestStation a;
    TestStation b;
    // Delivers, in order, everything in flight that is due, until nothing due is left.
    void pump();
    // Runs both stations' link timers for the given time, delivering frames.
    void run(float seconds);
    int delivered = 0;
    int dropped = 0;
    // Every frame put on the air, with its sender ('A' or 'B').
    std::vector<std::pair<char, Bytes>> heard;
    // Frames that never arrive, besides the seeded loss.
    std::function<bool(char from, const Bytes& frame)> drop;
    // The frames `who` put on the air that `which` picks.
    std::vector<Bytes> sentBy(char who, const std::function<bool(const Bytes&)>& which) const;

private:
    struct InFlight {
        char from;
        TestStation* to;
        Bytes frame;
        float due;
    };
    float latency_;
    std::deque<InFlight> air_;
    std::mt19937 rng_;
    std::bernoulli_distribution lose_;
};

// Several stations on one simulated radio channel: every frame sent is heard
// by all the others after the latency, each copy lost on its own with the
// given chance.
class StationGroup {
public:
    StationGroup(const std::vector<std::string>& calls, double loss = 0.0, unsigned seed = 1, float latency = 0.0f);
    TestStation& operator[](std::size_t i) { return *stations_[i]; }
    // A digipeater on the channel: it repeats, once, each frame whose next
    // unrepeated address is its call.
    void addDigipeater(const std::string& call) { digipeaters_.push_back(call); }
    // Every frame put on the air, as AX.25, digipeaters' repeats included.
    std::vector<Bytes> heard;
    void pump();
    void run(float seconds);
    int dropped = 0;

private:
    struct InFlight {
        TestStation* from;
        Bytes bytes;
        float due;
    };
    float latency_;
    void repeat(const Bytes& kiss, float due);
    std::vector<std::unique_ptr<TestStation>> stations_;
    std::vector<std::string> digipeaters_;
    std::deque<InFlight> air_;
    std::mt19937 rng_;
    std::bernoulli_distribution lose_;
};

}  // namespace harbor::test
