/*
 * Plays the remote end of an AX.25 link for tests, with delays and quirks set by the caller. hear
 * decodes a frame from the terminal, updates the modulo-8 sequence counters and queues the answers
 * in out_ with the time they are to leave; due hands over those whose time has come. Nothing moves
 * by itself: due also ends the busy state and sends the delayed RR, so it has to be called as the
 * clock advances, which ZooAir::run does while it carries frames both ways.
 */
#include "support/far_station.h"

#include <algorithm>

#include "support/frames.h"

namespace harbor::test {

namespace {

// Characters are shifted left by one bit and padded with spaces, and the SSID sits in bits 1 to 4
// of the seventh byte: 0xE4 gives 0x72, whose low four bits make the suffix -2. The caller makes
// sure that seven bytes are there.
std::string CallAt(ByteView f, std::size_t at) {
    std::string call;
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = static_cast<char>(f[at + i] >> 1);
        if (c != ' ') call.push_back(c);
    }
    const int ssid = (f[at + 6] >> 1) & 0x0F;
    if (ssid) call += "-" + std::to_string(ssid);
    return call;
}

constexpr std::size_t kPacLen = 128;

}  // namespace

struct FarStation::Parsed {
    bool ok = false;
    std::string dest, src;
    bool command = false;
    std::uint8_t control = 0;
    std::string info;
};

FarStation::FarStation(std::string call, std::string terminalCall, Quirks quirks)
    : call_(std::move(call)), terminal_(std::move(terminalCall)), q_(quirks) {}

void FarStation::at(float when, Bytes frame) { out_.emplace_back(when, std::move(frame)); }

// Reads vr_ when the frame is built, so an answer queued for later carries the N(R) of now.
Bytes FarStation::s(std::uint8_t base, bool pf, bool command) const {
    return SFrame(terminal_, call_, base, vr_, pf, command);
}

std::vector<Bytes> FarStation::due(float now) {
    if (busy_ && now >= busyUntil_) {
        busy_ = false;
        at(now, s(0x01, false, false));
    }
    // iFrames already includes the newest frame, so quickFrames = 3 gives the quick delay to the
    // first three.
    const float delay = iFrames <= q_.quickFrames ? q_.firstAckDelay : q_.ackDelay;
    // Counted from the newest frame, so one RR can answer a run of them; the small slack absorbs
    // float rounding in the clock.
    if (rrScheduled_ && now + 1e-4f >= lastIFrame_ + delay) {
        rrScheduled_ = false;
        at(now, s(0x01, false, false));
    }
    std::stable_sort(out_.begin(), out_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Bytes> ready;
    while (!out_.empty() && out_.front().first <= now + 1e-4f) {
        ready.push_back(std::move(out_.front().second));
        out_.erase(out_.begin());
    }
    return ready;
}

void FarStation::connect(float now) {
    if (q_.xidFirst) {
        xidPending_ = true;
        Bytes xid = UFrame(terminal_, call_, 0xBF, true);
        // Parameters: classes of procedures, half duplex, no more.
        for (int b : {0x82, 0x80, 0x00, 0x04, 0x02, 0x02, 0x00, 0x20}) xid.push_back(static_cast<std::uint8_t>(b));
        at(now, std::move(xid));
    } else {
        at(now, UFrame(terminal_, call_, 0x3F, true));
    }
}

void FarStation::send(float now, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); i += kPacLen) queue_.push_back(text.substr(i, kPacLen));
    sendWindow(now);
}

void FarStation::sendWindow(float now) {
    // At most 7, because with 8 outstanding an N(R) for all of them would equal one for none. Text
    // stays in queue_ while the link is down.
    while (connected && !queue_.empty() && unacked_.size() < 7) {
        at(now, IFrame(terminal_, call_, vs_, vr_, queue_.front()));
        rrScheduled_ = false;  // N(R) rides on the I frame
        unacked_.push_back(queue_.front());
        queue_.erase(queue_.begin());
        vs_ = (vs_ + 1) & 7;
    }
}

void FarStation::takeNr(int nr) {
    // The number of frames newly acknowledged, across the wrap: va_ 6 and N(R) 1 give 3. An N(R)
    // beyond what is outstanding is ignored.
    const int k = (nr - va_ + 8) & 7;
    if (k == 0 || k > static_cast<int>(unacked_.size())) return;
    unacked_.erase(unacked_.begin(), unacked_.begin() + k);
    va_ = nr;
}

void FarStation::hear(float now, ByteView frame) {
    heard.emplace_back(now, Bytes(frame.begin(), frame.end()));
    Parsed p;
    std::size_t k = 0;
    while (k + 7 <= frame.size()) {
        const bool last = frame[k + 6] & 0x01;
        k += 7;
        if (last) break;
    }
    if (k < 14 || k >= frame.size()) return;
    p.dest = CallAt(frame, 0);
    p.src = CallAt(frame, 7);
    if (p.dest != call_ || p.src != terminal_) return;
    p.command = (frame[6] & 0x80) != 0 && (frame[13] & 0x80) == 0;
    p.control = frame[k];
    const bool pf = (p.control & 0x10) != 0;
    if (frame.size() > k + 2) p.info.assign(frame.begin() + static_cast<long>(k) + 2, frame.end());

    if ((p.control & 0x01) == 0) {  // I
        // Counts repeats and lost frames too, so lostIFrames = {2} drops the second frame sent,
        // while its retransmission has a higher number and can get through.
        ++sentIFrames_;
        if (std::find(q_.lostIFrames.begin(), q_.lostIFrames.end(), sentIFrames_) != q_.lostIFrames.end()) return;
        if (q_.busyFrom > 0 && sentIFrames_ == q_.busyFrom) {
            busy_ = true;
            busyUntil_ = now + q_.busySeconds;
        }
        if (busy_) {
            // Leaves vr_ alone, so the terminal has to send the refused frame again.
            at(now + q_.turn, s(0x05, pf, false));
            return;
        }
        ++iFrames;
        if (pf) ++polls;
        takeNr(p.control >> 5);
        const int ns = (p.control >> 1) & 7;
        if (ns == vr_) {
            vr_ = (vr_ + 1) & 7;
            if (q_.yapp) yappField(now, p.info);
            else text += p.info;
        } else {
            // Any N(S) other than vr_ lands here, so frames after a gap count as well as
            // duplicates.
            ++repeats;
        }
        if (pf) {
            at(now + q_.turn, s(0x01, !q_.pollAnswerF0, false));
        } else {
            // Also set for a frame out of sequence: the RR then repeats the old N(R), which shows
            // the terminal where the gap is.
            rrScheduled_ = true;
            lastIFrame_ = now;
        }
        sendWindow(now);
        return;
    }
    if ((p.control & 0x03) == 0x01) {  // S
        const int base = p.control & 0x0F;
        if (p.command && pf) ++polls;
        if (base == 0x09) ++rejects;
        takeNr(p.control >> 5);
        // takeNr has dropped what was acknowledged, so the rest starts at va_. With frames 0 to 3
        // outstanding, a REJ with N(R) 2 puts 2 and 3 back ahead of unsent text and numbers them
        // from 2 again.
        if (base == 0x09) {
            // Goes back to N(R) and sends again what it had sent after it.
            std::vector<std::string> again = std::move(unacked_);
            unacked_.clear();
            vs_ = va_;
            queue_.insert(queue_.begin(), again.begin(), again.end());
        }
        if (p.command && pf) at(now + q_.turn, s(busy_ ? 0x05 : 0x01, !q_.pollAnswerF0, false));
        sendWindow(now);
        return;
    }
    // The mask clears the P/F bit, so 0x2F and 0x3F both match SABM.
    switch (p.control & 0xEF) {
    case 0x2F:  // SABM
        connected = true;
        vs_ = vr_ = va_ = 0;
        at(now + q_.turn, UFrame(terminal_, call_, static_cast<std::uint8_t>(0x63 | (p.control & 0x10)), false));
        break;
    case 0x63:  // UA
        connected = true;
        break;
    case 0x0F:  // DM
    case 0x87:  // FRMR
        if (xidPending_) {
            xidPending_ = false;
            at(now + q_.turn, UFrame(terminal_, call_, 0x3F, true));
        } else {
            connected = false;
        }
        break;
    case 0x43:  // DISC
        connected = false;
        at(now + q_.turn, UFrame(terminal_, call_, static_cast<std::uint8_t>(0x63 | (p.control & 0x10)), false));
        break;
    default:
        break;
    }
}

// A YAPP receiver: answers SI, HD, EF, ET and CN. Packets are cut by their
// own length bytes, wherever frames split them.
void FarStation::yappField(float now, const std::string& info) {
    yappBuf_.insert(yappBuf_.end(), info.begin(), info.end());
    for (;;) {
        if (yappState_ == 3 || yappBuf_.size() < 2) return;
        const std::uint8_t lead = yappBuf_[0], len = yappBuf_[1];
        std::size_t whole = 2;
        std::size_t body = 0;
        if (lead == 0x01 || lead == 0x02 || lead == 0x18 || lead == 0x15) {
            // A length byte of 0 in a data packet means 256 bytes, so 02 00 starts a packet of
            // 258; with the quirk it ends after 2.
            body = len == 0 && lead == 0x02 && !q_.yappZeroIsEmpty ? 256 : len;
            whole = 2 + body;
        }
        if (yappBuf_.size() < whole) return;
        Bytes packet(yappBuf_.begin(), yappBuf_.begin() + static_cast<long>(whole));
        yappBuf_.erase(yappBuf_.begin(), yappBuf_.begin() + static_cast<long>(whole));
        switch (lead) {
        case 0x05:
            yappState_ = 1;
            send(now, std::string("\x06\x01", 2));
            break;
        case 0x01:
            yappState_ = 2;
            file.clear();
            send(now, std::string("\x06\x02", 2));
            break;
        case 0x02:
            if (body == 0) {
                // Taken as an empty packet: the rest is not YAPP to it any more.
                yappFailed = true;
                yappState_ = 3;
                send(now, "Unexpected message during YAPP Transfer\r");
                return;
            }
            file.insert(file.end(), packet.begin() + 2, packet.end());
            break;
        case 0x03:
            send(now, std::string("\x06\x03", 2));
            break;
        case 0x04:
            yappDone = true;
            yappState_ = 0;
            send(now, std::string("\x06\x04", 2));
            break;
        case 0x18:
            yappState_ = 0;
            send(now, std::string("\x06\x05", 2));
            break;
        default:
            break;
        }
    }
}

float ZooAir::now() const { return t.mp.clock.secondsSinceMidnight(); }

void ZooAir::run(float seconds) {
    for (float done = 0; done < seconds - 1e-4f; done += 0.1f) {
        t.run(0.1f);
        for (const auto& frame : t.takeSent()) f.hear(now(), frame);
        // Lets both sides answer within one tick, until the far station has nothing due; the limit
        // ends an exchange that would go on without delay.
        for (int guard = 0; guard < 100; ++guard) {
            auto ready = f.due(now());
            if (ready.empty()) break;
            for (const auto& frame : ready) t.receive(frame);
            for (const auto& frame : t.takeSent()) f.hear(now(), frame);
        }
    }
}

}  // namespace harbor::test
