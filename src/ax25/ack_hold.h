// When received I frames are acknowledged: T2 after the first one not yet
// acknowledged.
//
// At 1200 bd a 256-byte frame takes 1.8 s of air, far longer than T2, so a
// far station's window of full frames would get an RR after each frame; the
// TNC holds them all until the channel is clear, and then sends them one
// after another. Once the far station is seen sending windows of the same
// size back to back, the RR waits for the rest of its window instead: for the
// next frame's air time, while the window is not yet full. Windows of one
// or two frames gain little from this and are not looked for.
//
// Until then a far station is taken to send windows of our own MaxFrame: an
// operator sets that to what the stations worked use. A wait for more of
// such a window that does not come says otherwise.
//
// A wide MaxFrame (AX.25 2.2) is a poor guess: a far station's program
// often keeps fewer frames outstanding than the link allows, and waiting
// for the rest of a window that never comes runs into its T1. So until one
// of its bursts has been seen, the 4th, 8th, 16th... frame of a burst is
// acknowledged at once as well. The TNC holds those RRs until the channel
// is clear and sends them together; the last is current whenever the far
// window is a power of two (Dire Wolf's 4 and 32, the 8 of common YAPP
// senders), and the burst's length then becomes the guess.
#pragma once

#include <cstddef>

namespace harbor {

class AckHold {
public:
    // An I frame that waits for our acknowledgement: its information field
    // and its whole size on the air.
    void frame(float now, std::size_t info, float wireBytes, bool inSequence = true);
    bool due() const { return pending_ > 0; }
    // Frames received since our N(R) last went out.
    int pending() const { return pending_; }
    // Seconds from since() until the acknowledgement goes out.
    float wait(float t2) const;
    // The first frame not yet acknowledged.
    float since() const { return firstAt_; }
    // Our N(R) went out, in an RR or riding on an I frame.
    void sent() {
        pending_ = 0;
        gap_ = false;
    }
    // The wait ran out before sent(): call ahead of it.
    void ranOut();
    // Our own MaxFrame, the window expected of a far station not yet seen.
    void expect(int window);
    // The widest window the link's sequence numbers allow: 7 modulo 8, 127 modulo 128.
    void allowWindowsUpTo(int most);
    // A new link: nothing is known of the far station.
    void reset() {
        const int configured = configured_;
        *this = AckHold{};
        expect(configured);
    }

private:
    void burstEnded();
    bool holding() const;
    bool probing() const;

    bool heard_ = false;
    float firstAt_ = 0.0f;
    float newestAt_ = 0.0f;
    float newestWire_ = 0.0f;
    bool newestFull_ = false;
    int pending_ = 0;
    std::size_t largest_ = 0;
    // The least gap seen between two frames, per byte of the later one: the
    // air time of frames sent back to back, once any were.
    float quickest_ = 0.0f;
    // Frames in the burst now arriving, and in the one before it.
    int burst_ = 0;
    int lastBurst_ = 0;
    // Frames the far station sends before it waits for us; 0 while unknown.
    int window_ = 0;
    // What it is taken to be until known; 0: nothing is assumed.
    int expected_ = 0;
    int configured_ = 0;
    // expected_ was taken from a burst of the far station's, not our MaxFrame.
    bool learned_ = false;
    int mostInWindow_ = 7;
    // A frame came out of sequence since our N(R) last went out: the rest
    // of the window cannot complete it, so nothing is waited for.
    bool gap_ = false;
};

}  // namespace harbor
