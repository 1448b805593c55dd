// A far station as other AX.25 stacks behave on the air, for the peer zoo:
// it hears the terminal's frames and answers after delays of its own, with
// the quirks that real stacks have. Written from AX.25 2.0, independently
// of the code under test, and driven by the caller's clock.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "support/test_station.h"

namespace harbor::test {

struct Quirks {
    // An RR this long after the newest I frame received (its T2).
    float ackDelay = 0.3f;
    // Until it takes a frame out of this many, it answers after
    // `firstAckDelay` instead: a quick start, then slower (a channel that
    // got busy, a TNC that holds our frames).
    int quickFrames = 0;
    float firstAckDelay = 0.1f;
    // Time to answer a poll, a SABM or a DISC.
    float turn = 0.05f;
    // Answers a poll with F = 0 (aioax25).
    bool pollAnswerF0 = false;
    // Opens with XID and waits for an answer before SABM (AX.25 2.2).
    bool xidFirst = false;
    // Reads a YAPP data packet whose length byte is 0 as empty, says so
    // in text and stops answering the transfer (QtTermTCP).
    bool yappZeroIsEmpty = false;
    // Takes a YAPP transfer at all; without, its packets are only text.
    bool yapp = false;
    // The terminal's I frames that never reach it, counted from 1 in the
    // order sent. What comes after a lost one is dropped without a word:
    // no REJ, as many AX.25 2.0 stacks do.
    std::vector<int> lostIFrames;
    // Busy (RNR) for `busySeconds` from the terminal's I frame number
    // `busyFrom` (counted as lostIFrames are), which it does not take: its
    // buffer is full. Polls meanwhile get RNR; then an RR says it is ready.
    int busyFrom = 0;
    float busySeconds = 0.0f;
};

class FarStation {
public:
    FarStation(std::string call, std::string terminalCall, Quirks quirks = {});

    // A frame the terminal sent, heard at `now`.
    void hear(float now, ByteView frame);
    // Frames this station puts on the air by `now`, in order.
    std::vector<Bytes> due(float now);

    void connect(float now);
    // Sends text in I frames of up to 128 bytes, up to 7 outstanding.
    void send(float now, const std::string& text);

    bool connected = false;
    // Text taken in sequence from the terminal's I frames (F0 PID).
    std::string text;
    // Every I frame heard, and those whose N(S) had already been taken.
    int iFrames = 0;
    int repeats = 0;
    // Polls heard (I or S commands with P = 1), REJs heard.
    int polls = 0;
    int rejects = 0;
    // Every frame the terminal sent, with its time.
    std::vector<std::pair<float, Bytes>> heard;
    // YAPP: the file as received, and whether it said the transfer went wrong.
    Bytes file;
    bool yappFailed = false;
    bool yappDone = false;

private:
    struct Parsed;
    void at(float when, Bytes frame);
    Bytes s(std::uint8_t base, bool pf, bool command) const;
    void takeNr(int nr);
    void sendWindow(float now);
    void yappField(float now, const std::string& info);

    std::string call_;
    std::string terminal_;
    Quirks q_;
    int vs_ = 0, vr_ = 0, va_ = 0;
    int sentIFrames_ = 0;
    std::vector<std::string> unacked_;
    std::vector<std::string> queue_;
    bool rrScheduled_ = false;
    float lastIFrame_ = 0.0f;
    bool xidPending_ = false;
    float busyUntil_ = -1.0f;
    bool busy_ = false;
    std::vector<std::pair<float, Bytes>> out_;
    // YAPP receive state: 0 idle, 1 init taken, 2 header taken, 3 dead.
    int yappState_ = 0;
    Bytes yappBuf_;
};

// A terminal and a far station on one clean channel, frames delivered on
// the terminal's 100 ms ticks.
struct ZooAir {
    ZooAir(TestStation& terminal, FarStation& far) : t(terminal), f(far) {}
    TestStation& t;
    FarStation& f;
    float now() const;
    void run(float seconds);
};

}  // namespace harbor::test
