#include "ax25/primary_data.h"

#include <string>

#include "ax25/ax25_codec.h"
#include "ax25/primary_link.h"
#include "channels/panes.h"
#include "console/console_output.h"
#include "core/elapsed.h"
#include "kiss/kiss_transport.h"
#include "mailbox/personal_mailbox.h"
#include "station/station.h"

namespace harbor {

namespace {

Bytes BuildIFrame(const Station& st, int ns, std::string_view text, bool poll = false) {
    Bytes frame = PrimaryFrameHeader(st, true, 1 + text.size());
    std::size_t k = PrimaryControlOffset(st);
    frame[k] = static_cast<std::uint8_t>(((st.primary.NrLocal & 7) << 5) | ((ns & 7) << 1) | (poll ? kPfBit : 0));
    frame[k + 1] = kPidNoLayer3;
    std::copy(text.begin(), text.end(), frame.begin() + static_cast<long>(k + 2));
    return frame;
}

}  // namespace

bool IsPolledCommand(ByteView frame, std::uint8_t c) {
    return frame.size() > 6 && (frame[6] & 0x80) != 0 && PfOf(c);
}

int PrimaryAcceptNr(Station& st, int nr) {
    auto& p = st.primary;
    int k = (nr - p.LastAckNr + 8) & 7;
    if (k > p.Outstanding) k = 0;
    if (k > 0) {
        p.Outstanding = std::max(0, p.Outstanding - k);
        p.LastAckNr = nr & 7;
        p.PrimaryIFrameTries = 0;
        if (p.Outstanding == 0) {
            // The YAPP acknowledgement queue rides here once file transfer exists.
            st.yapp.YappAckPending = false;
        }
    }
    return k;
}

void SendRR_KISS(Station& st, bool pollFinal, bool response) {
    if (!st.primary.SessionActive) return;
    Bytes frame = PrimaryFrameHeader(st, !response, 0);
    frame[PrimaryControlOffset(st)] =
        static_cast<std::uint8_t>(((st.primary.NrLocal & 7) << 5) | 0x01 | (pollFinal ? kPfBit : 0));
    SendKissAx25(st, frame);
}

void PrimaryReceiveIFrame(Station& st, ByteView frame, std::uint8_t c, std::size_t k, int n) {
    auto& p = st.primary;
    // Interop: Dire Wolf polls with P = 1 and drops a link whose polls go
    // unanswered, so a polled frame is acknowledged by an RR response, F = 1.
    const bool polled = IsPolledCommand(frame, c);
    bool answered = false;
    auto acknowledge = [&] {
        SendRR_KISS(st, polled, polled);
        answered = true;
    };
    auto answerPoll = [&] {
        if (polled && !answered) SendRR_KISS(st, true, true);
    };

    PrimaryAcceptNr(st, NrOf(c));
    if (NsOf(c) != p.NrLocal) {
        acknowledge();
        return;
    }
    p.NrLocal = (NsOf(c) + 1) & 7;
    if (p.PersonalMailboxSession && st.mailbox.PersonalMailboxState == 3 && p.Outstanding == 0) {
        answerPoll();
        st.mailbox.PersonalMailboxState = 0;
        PrimarySendDisc(st);
        return;
    }
    ByteView info = frame.size() > k + 2 ? frame.subspan(k + 2) : ByteView{};
    if (st.yapp.YappMode == 2) {
        // File transfer owns the link; its handlers acknowledge.
        answerPoll();
        return;
    }
    std::uint8_t pid = frame.size() > k + 1 ? frame[k + 1] : 0;
    if (pid != kPidNoLayer3 && pid != kPidEscape) {
        answerPoll();
        return;
    }
    std::string text = ReceivedTextForDisplay(info);
    acknowledge();
    if (p.PersonalMailboxSession) {
        HandleMailboxLine(st, text);
        return;
    }
    if (n >= 1 && n <= 5) AddReceivedTextToChannel(st, n, text);
    else PrintReceived(st, text);
}

void PrimaryQueueText(Station& st, std::string_view text) {
    auto& p = st.primary;
    if (st.yapp.YappMode != 2 && p.SessionActive && !p.DisconnectPending) p.PrimarySendQueue.append(text);
}

void PrimaryFlushQueue(Station& st) {
    auto& p = st.primary;
    if (st.yapp.YappMode == 2) return;
    if (!p.SessionActive) {
        p.PrimarySendQueue.clear();
        return;
    }
    if (p.DisconnectPending || p.PrimarySendQueue.empty()) return;
    if (p.Outstanding < p.PrimaryWindow) {
        std::size_t take = std::min(kMaxIFrameText, p.PrimarySendQueue.size());
        std::string piece = p.PrimarySendQueue.substr(0, take);
        p.PrimarySendQueue.erase(0, take);
        PrimarySendIFrame(st, piece);
    }
}

void PrimarySendIFrame(Station& st, std::string_view text) {
    auto& p = st.primary;
    if (!p.SessionActive || p.DisconnectPending || text.empty()) return;
    if (p.Outstanding >= p.PrimaryWindow) {
        p.PrimarySendQueue.insert(0, text);
        return;
    }
    SendKissAx25(st, BuildIFrame(st, p.NsLocal, text));
    p.PrimaryLastSent = std::string(text);
    p.NsLocal = (p.NsLocal + 1) & 7;
    ++p.Outstanding;
    p.PrimaryIFrameTime = st.Now();
    p.PrimaryIFrameTries = 0;
}

void PrimaryHandleRej(Station& st, ByteView /*frame*/, std::uint8_t c) {
    auto& p = st.primary;
    int nr = NrOf(c);
    if (st.yapp.YappMode == 2) return;   // a transfer handles its own REJ
    // With a window of one, N(R) either names our outstanding frame (its text
    // goes again, ahead of anything queued) or acknowledges it (the queue goes
    // on). Resending the queue's next text under the rejected number would
    // lose the rejected text; resending an acknowledged one would repeat it.
    const bool rejectsOutstanding = p.Outstanding > 0 && nr == p.LastAckNr;
    if (!rejectsOutstanding && PrimaryAcceptNr(st, nr) == 0 && nr != p.LastAckNr) return;
    if (rejectsOutstanding && !p.PrimaryLastSent.empty()) p.PrimarySendQueue.insert(0, p.PrimaryLastSent);
    p.NsLocal = p.LastAckNr = nr;
    p.Outstanding = 0;
    PrimaryFlushQueue(st);
}

void HandleRR_KISS(Station& st, std::uint8_t c, ByteView /*frame*/) {
    auto& p = st.primary;
    PrimaryAcceptNr(st, NrOf(c));
    if (p.PersonalMailboxSession && st.mailbox.PersonalMailboxState == 3 && p.Outstanding == 0) {
        st.mailbox.PersonalMailboxState = 0;
        PrimarySendDisc(st);
    }
}

void PrimaryCheckIFrameTimeout(Station& st) {
    auto& p = st.primary;
    if (!p.SessionActive || p.DisconnectPending || p.Outstanding == 0 || p.PrimaryLastSent.empty()) return;
    // A YAPP acknowledgement has its own resend timer.
    if (st.yapp.YappAckPending) return;
    float t1 = st.input.ViaEnabled ? kIFrameT1Via : kIFrameT1;
    if (ElapsedSeconds(p.PrimaryIFrameTime, st.Now()) < t1) return;
    if (p.PrimaryIFrameTries >= kIFrameRetries) {
        std::string call = p.RemoteCallsign;
        PrimaryReset(st);
        PrintConverse(st, "\r\n*** Link failure - no acknowledgement from " + call + "\r\n");
        PrintConverse(st, "\r\ncmd:");
        SetStatus(st, "Ready");
        return;
    }
    ++p.PrimaryIFrameTries;
    p.PrimaryIFrameTime = st.Now();
    // Interop: a peer that has sent REJ (Dire Wolf) ignores a repeated I frame
    // unless it is polled; the poll makes it answer with its N(R).
    SendKissAx25(st, BuildIFrame(st, (p.NsLocal + 7) & 7, p.PrimaryLastSent, true));
}

}  // namespace harbor
