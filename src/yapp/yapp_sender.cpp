#include "yapp/yapp_sender.h"

#include <algorithm>
#include <utility>

#include "core/code_pages.h"
#include "core/send_text.h"
#include "core/station_text.h"
#include "core/text.h"
#include "core/utf8.h"
#include "yapp/yapp_names.h"

namespace harbor {

namespace {

using S = YappSender::State;

// The receiver's answers that begin `field`, one after another; `field` is
// left holding what follows them.
std::vector<YappPacket> AnswersAtStart(ByteView& field) {
    std::vector<YappPacket> answers;
    while (auto a = YappAnswerAt(field)) {
        answers.push_back(*a);
        field = field.subspan(a->raw.size());
    }
    return answers;
}

// "dir/a.txt" gives "a.txt"; a path without a slash is returned whole.
std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A peer's reason as pane text: its characters, controls (C0, DEL, C1) left out.
std::string Printable(ByteView bytes, CodePage fallback) {
    const std::string text = DecodeStationText(ToText(bytes), fallback);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto at = NextCodePoint(text, i);
        if (at.cp >= 0x20 && !(at.cp >= 0x7F && at.cp < 0xA0)) out.append(text, i, at.length);
        i += at.length;
    }
    return out;
}

}  // namespace

// Pairs not listed are ignored: a reply that does not fit the state has no effect.
const YappSender::Row YappSender::kTable[] = {
    {S::Idle, Input::Start, &YappSender::sendInit, S::TxSi},
    {S::Finished, Input::Start, &YappSender::sendInit, S::TxSi},

    {S::TxSi, Input::Ready, &YappSender::sendHeader, S::TxHeader},
    {S::TxSi, Input::PeerCancel, &YappSender::peerCancelled, S::Finished},
    {S::TxSi, Input::Refused, &YappSender::refused, S::Finished},
    {S::TxSi, Input::OperatorCancel, &YappSender::operatorCancelled, S::CancelWait},
    {S::TxSi, Input::LinkDown, &YappSender::interrupted, S::Finished},
    {S::TxSi, Input::Quiet, &YappSender::timedOut, S::Finished},

    {S::TxHeader, Input::ReceiveFile, &YappSender::beginData, S::TxData},
    // Interop: a receiver that answers the header with RR means RF.
    {S::TxHeader, Input::Ready, &YappSender::beginData, S::TxData},
    {S::TxHeader, Input::PeerCancel, &YappSender::peerCancelled, S::Finished},
    {S::TxHeader, Input::Refused, &YappSender::refused, S::Finished},
    {S::TxHeader, Input::OperatorCancel, &YappSender::operatorCancelled, S::CancelWait},
    {S::TxHeader, Input::LinkDown, &YappSender::interrupted, S::Finished},
    {S::TxHeader, Input::Quiet, &YappSender::timedOut, S::Finished},

    {S::TxData, Input::WindowOpen, &YappSender::sendPiece, S::TxData},
    {S::TxData, Input::Delivered, &YappSender::sendPiece, S::TxData},
    // An AF before all data went out ends the data phase at once.
    {S::TxData, Input::AckEof, &YappSender::sendEot, S::TxEot},
    {S::TxData, Input::PeerCancel, &YappSender::peerCancelled, S::Finished},
    {S::TxData, Input::Refused, &YappSender::refused, S::Finished},
    {S::TxData, Input::OperatorCancel, &YappSender::operatorCancelled, S::CancelWait},
    {S::TxData, Input::LinkDown, &YappSender::interrupted, S::Finished},
    {S::TxData, Input::Quiet, &YappSender::dataTimedOut, S::Finished},

    {S::TxEof, Input::WindowOpen, &YappSender::confirmLast, S::TxEof},
    {S::TxEof, Input::AckEof, &YappSender::sendEot, S::TxEot},
    {S::TxEof, Input::PeerCancel, &YappSender::peerCancelled, S::Finished},
    {S::TxEof, Input::Refused, &YappSender::refused, S::Finished},
    {S::TxEof, Input::OperatorCancel, &YappSender::operatorCancelled, S::CancelWait},
    {S::TxEof, Input::LinkDown, &YappSender::interrupted, S::Finished},
    {S::TxEof, Input::Quiet, &YappSender::dataTimedOut, S::Finished},

    {S::TxEot, Input::AckEot, &YappSender::complete, S::Finished},
    {S::TxEot, Input::PeerCancel, &YappSender::peerCancelled, S::Finished},
    {S::TxEot, Input::OperatorCancel, &YappSender::operatorCancelled, S::CancelWait},
    {S::TxEot, Input::LinkDown, &YappSender::interrupted, S::Finished},
    {S::TxEot, Input::Quiet, &YappSender::timedOut, S::Finished},

    {S::CancelWait, Input::CancelAck, &YappSender::quiet, S::Finished},
    {S::CancelWait, Input::PeerCancel, &YappSender::answerCancel, S::Finished},
    {S::CancelWait, Input::LinkDown, &YappSender::quiet, S::Finished},
    {S::CancelWait, Input::Quiet, &YappSender::quiet, S::Finished},
};

YappSender::YappSender(YappPolicy policy, FileSystem& fs, std::function<YappCharsets()> charsets)
    : policy_(std::move(policy)), fs_(fs), charsets_(std::move(charsets)), machine_(kTable, S::Idle) {}

bool YappSender::active() const { return state() != S::Idle && state() != S::Finished; }

void YappSender::fire(Input in, const YappPacket* p) { machine_.fire(*this, in, p); }

bool YappSender::start(const std::string& path) {
    if (active()) {
        events_.push_back(YappRefusal(policy_,
                                      "*** Channel " + std::to_string(policy_.channel) +
                                          " already has an active YAPP transfer.\r\n",
                                      YappEvent::Icon::Information));
        return false;
    }
    if (!fs_.isFile(path)) {
        events_.push_back(YappRefusal(policy_, "*** File not found: " + YappQuoted(path) + "\r\n"));
        return false;
    }
    auto reader = fs_.openRead(path);
    if (!reader) {
        events_.push_back(YappRefusal(policy_, "*** YAPP ERROR: cannot read " + YappQuoted(path) + ": " + fs_.lastError() + "\r\n"));
        return false;
    }
    // Named to the far station in the characters the file system shows: in
    // the send charset when it holds them, else as UTF-8 (a file is never
    // refused for its name). The operator reads the name as it is on disk.
    const CodePage fallback = charsets_ ? charsets_().fallback : CodePage::Latin1;
    const SendCharset charset = charsets_ ? charsets_().send : SendCharset::Latin1;
    const std::string onDisk = BaseName(path);
    std::string name = IsValidUtf8(onDisk) ? onDisk : DecodeCodePage(onDisk, fallback);
    SendBytes encoded = EncodeForSend(onDisk, charset);
    std::string sent = Trim(encoded.refused ? onDisk : encoded.bytes);
    auto header = YappHeaderPacket(sent, reader->size());
    if (sent.empty() || !header) {
        // The header carries the name and size in at most 255 bytes.
        events_.push_back(YappRefusal(policy_, "*** File name too long for YAPP: " + YappQuoted(name) + "\r\n"));
        return false;
    }
    path_ = path;
    name_ = std::move(name);
    size_ = reader->size();
    reader_ = std::move(reader);
    header_ = std::move(*header);
    fire(Input::Start);
    return true;
}

bool YappSender::onInfo(ByteView field) {
    if (!active()) return false;
    if (state() == S::CancelWait) return afterCancel(field);
    ByteView rest = field;
    const std::vector<YappPacket> answers = AnswersAtStart(rest);
    if (!answers.empty() && rest.empty()) {
        for (const auto& a : answers)
            if (active()) answer(a);
        return true;
    }
    // A stack that joins what is written close together may put an answer
    // and text in one field; only the answer we wait for is taken from it.
    if (!answers.empty() && expects(answers.front())) {
        answer(answers.front());
        stationText(field.subspan(answers.front().raw.size()));
        return true;
    }
    if (field.size() > 2) {
        auto last = YappAnswerAt(field.last(2));
        if (last && last->kind != YappKind::CN && last->kind != YappKind::NR && expects(*last)) {
            stationText(field.first(field.size() - 2));
            answer(*last);
            return true;
        }
    }
    // The far station starting a send of its own as we start ours: neither
    // answers the other, and both give up after the silence.
    if (field.size() == 2 && field[0] == kYappEnq && field[1] == 0x01) return true;
    return false;
}

bool YappSender::isLateCancelAck(ByteView field) const {
    return state() == S::Finished && field.size() == 2 && field[0] == kYappAck &&
           field[1] == static_cast<std::uint8_t>(YappAckCode::CA);
}

void YappSender::answer(const YappPacket& p) {
    quiet_.heard();
    switch (p.kind) {
    case YappKind::RR: fire(Input::Ready, &p); break;
    case YappKind::RF: fire(Input::ReceiveFile, &p); break;
    case YappKind::AF: fire(Input::AckEof, &p); break;
    case YappKind::AT: fire(Input::AckEot, &p); break;
    case YappKind::CA: fire(Input::CancelAck, &p); break;
    case YappKind::CN: fire(Input::PeerCancel, &p); break;
    case YappKind::NR: fire(Input::Refused, &p); break;
    default: break;
    }
}

// The answers that move the transfer on from where it waits.
bool YappSender::expects(const YappPacket& p) const {
    switch (state()) {
    case S::TxSi: return p.kind == YappKind::RR;
    case S::TxHeader: return p.kind == YappKind::RF || p.kind == YappKind::RR;
    case S::TxData:
    case S::TxEof: return p.kind == YappKind::AF;
    case S::TxEot: return p.kind == YappKind::AT;
    default: return false;
    }
}

void YappSender::stationText(ByteView bytes) {
    if (bytes.empty()) return;
    YappEvent e;
    e.kind = YappEvent::Kind::StationText;
    e.text = ToText(bytes);
    events_.push_back(std::move(e));
}

void YappSender::tick(float now) {
    if (!active()) {
        quiet_.stop();
        return;
    }
    if (quiet_.expired(now)) fire(Input::Quiet);
}

std::optional<float> YappSender::deadline(float now) const {
    if (!active()) return std::nullopt;
    return quiet_.deadline(now);
}

void YappSender::onWindowOpen() {
    inFlight_ = false;
    // Data the link delivered: a slow transfer is still a moving one.
    if (state() == S::TxData || state() == S::TxEof) quiet_.heard();
    fire(Input::WindowOpen);
}

void YappSender::onDelivered(std::size_t packets) {
    if (packets > 0 && !handed_.empty()) quiet_.heard();
    for (; packets > 0 && !handed_.empty(); --packets) {
        packetData_ = handed_.front();
        handed_.pop_front();
        confirmPacket();
    }
    fire(Input::Delivered);
}

void YappSender::onLinkDown() { fire(Input::LinkDown); }

void YappSender::onPeerBusy() {
    if (active()) quiet_.heard();
}

void YappSender::cancel() { fire(Input::OperatorCancel); }

// After our CN the receiver still answers what it had taken; its CA or its
// own CN ends the wait, and so does its text or a send of its own.
bool YappSender::afterCancel(ByteView field) {
    ByteView rest = field;
    const std::vector<YappPacket> answers = AnswersAtStart(rest);
    if (answers.empty() || !rest.empty()) {
        machine_.moveTo(S::Finished);
        return false;
    }
    for (const auto& a : answers) {
        if (a.kind == YappKind::CA) {
            fire(Input::CancelAck);
            return true;
        }
        if (a.kind == YappKind::CN) {
            fire(Input::PeerCancel);
            return true;
        }
    }
    swallowed_ += field.size();
    if (swallowed_ > kYappCancelSwallow) machine_.moveTo(S::Finished);
    return true;
}

std::vector<Bytes> YappSender::takeFields() { return std::exchange(fields_, {}); }

std::vector<YappEvent> YappSender::takeEvents() { return std::exchange(events_, {}); }

// ---- actions -------------------------------------------------------------------

void YappSender::sendInit(const YappPacket*) {
    quiet_.heard();
    sentFullBlock_ = false;
    packet_.clear();
    packetSent_ = packetData_ = 0;
    packetBusy_ = packetLast_ = false;
    packed_ = confirmed_ = 0;
    handed_.clear();
    swallowed_ = 0;
    if (policy_.announceStart)
        text("*** YAPP sending: " + YappQuoted(name_) + " (" + std::to_string(size_) + " bytes)\r\n");
    YappEvent e;
    e.kind = YappEvent::Kind::Started;
    e.direction = YappDirection(policy_, "Sending");
    e.name = name_;
    e.size = size_;
    events_.push_back(std::move(e));
    send(YappSendInit());
}

void YappSender::sendHeader(const YappPacket*) { send(header_); }

void YappSender::beginData(const YappPacket* p) {
    // The first piece waits for the window when the header is still unacknowledged.
    if (!inFlight_ || window_ > 0) sendPiece(p);
}

// Sends one field per call. A 258-byte packet with maxField 128 goes out as 128, 128 and 2 bytes
// over three calls.
void YappSender::sendPiece(const YappPacket* p) {
    if (window_ > 0) {
        sendPackets(p);
        return;
    }
    // Being called again after the last piece means that piece was acknowledged, so the packet is
    // confirmed now and the next one is built.
    if (packetBusy_ && packetSent_ == packet_.size()) confirmPacket();
    // False means the file could not be read; fail() has then queued the CN and moved the state.
    if (!packetBusy_ && !nextPacket()) return;
    std::size_t n = std::min(policy_.maxField, packet_.size() - packetSent_);
    fields_.emplace_back(packet_.begin() + static_cast<std::ptrdiff_t>(packetSent_),
                         packet_.begin() + static_cast<std::ptrdiff_t>(packetSent_ + n));
    packetSent_ += n;
    inFlight_ = true;
    // There is no more data to send, so later window openings must reach confirmLast() and not
    // this method.
    if (packetLast_ && packetSent_ == packet_.size()) machine_.moveTo(S::TxEof);
}

// Whole packets, the link cuts them into frames; the last carries the end-of-file mark.
void YappSender::sendPackets(const YappPacket*) {
    // With window_ 4, four packets go out and the loop stops; once two are delivered, two more
    // follow. When reached through beginData(), the machine must already be in TxData while the
    // action runs, or the loop would send nothing. Moving to TxEof ends it.
    while (state() == S::TxData && handed_.size() < window_) {
        if (!nextPacket()) return;
        fields_.push_back(packet_);
        // packet_ is reused for the next packet, so its data length is remembered here for the
        // later confirmation.
        handed_.push_back(packetData_);
        packetSent_ = packet_.size();
        // The packet has been handed over whole, so finishPacket() has nothing to complete if the
        // operator cancels.
        packetBusy_ = false;
        inFlight_ = true;
        if (packetLast_) machine_.moveTo(S::TxEof);
    }
}

void YappSender::confirmLast(const YappPacket*) {
    // confirmPacket() clears packetBusy_, so the last packet is not counted twice when both the
    // window opening and the AF arrive.
    if (packetBusy_ && packetSent_ == packet_.size()) confirmPacket();
}

// The AF can arrive before the link has reported the last deliveries. Both ways of sending are
// settled here so that confirmed_ is up to date before the transfer completes.
void YappSender::sendEot(const YappPacket* p) {
    // AF: the receiver has the whole file.
    confirmLast(p);
    onDeliveredAll();
    send(YappEndOfTransmission());
}

void YappSender::complete(const YappPacket*) {
    reader_.reset();
    raise(YappEvent::Kind::Completed);
    text(policy_.sendCompleteText);
}

void YappSender::peerCancelled(const YappPacket*) {
    send(YappAckPacket(YappAckCode::CA));
    // The file is closed as soon as no more data will be read; the other endings do the same.
    reader_.reset();
    raise(YappEvent::Kind::Cancelled);
    text("*** YAPP cancelled\r\n");
    text("\r\ncmd:");
}

void YappSender::refused(const YappPacket* p) {
    reader_.reset();
    std::string reason = Printable(p->body(), charsets_ ? charsets_().fallback : CodePage::Latin1);
    raise(YappEvent::Kind::Failed);
    text("*** YAPP transfer refused by the other station" + (reason.empty() ? "" : ": " + reason) + "\r\n");
}

void YappSender::operatorCancelled(const YappPacket*) {
    // Must come before the CN, which would otherwise be read as the rest of a half-sent data
    // packet.
    finishPacket();
    send(YappCancelPacket("cancelled by operator"));
    reader_.reset();
    swallowed_ = 0;
    raise(YappEvent::Kind::Cancelled);
    text(policy_.operatorCancelText);
}

void YappSender::interrupted(const YappPacket*) {
    reader_.reset();
    // Reports confirmed_, not what was sent: data still on its way when the link fell may not have
    // arrived.
    raise(YappEvent::Kind::Interrupted);
    text("*** YAPP transfer interrupted: " + YappQuoted(name_) + " (" + std::to_string(confirmed_) + " of " +
         std::to_string(size_) + " bytes)\r\n");
}

void YappSender::answerCancel(const YappPacket*) { send(YappAckPacket(YappAckCode::CA)); }

// Nobody answers: a station without YAPP, or a receiver that lost track.
// The CN tells one that is still there; waiting for its CA would hold the
// link, and the text typed meanwhile, for nothing.
void YappSender::timedOut(const YappPacket*) { giveUp(false); }

// Silence after data packets of 256 bytes: the receiver may have taken them for empty ones.
void YappSender::dataTimedOut(const YappPacket*) { giveUp(sentFullBlock_); }

void YappSender::giveUp(bool blockHint) {
    text("*** YAPP transfer timed out: no answer for 60 s, " + YappQuoted(name_) + " (" + std::to_string(confirmed_) +
         " of " + std::to_string(size_) + " bytes delivered)\r\n");
    if (blockHint)
        text("*** Some receivers read a data packet of 256 bytes (length byte 0) as empty: try a smaller "
             "[Yapp] BlockSize, e.g. /link yappblock 250\r\n");
    finishPacket();
    send(YappCancelPacket("no answer for 60 s"));
    reader_.reset();
    raise(YappEvent::Kind::Failed);
}

// ---- helpers -------------------------------------------------------------------

// Builds the next data packet from the file: 02 L data, with 03 01 behind the
// last one (an empty file has only the 03 01).
bool YappSender::nextPacket() {
    const std::uint64_t remaining = size_ - packed_;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, blockSize_));
    packet_.clear();
    if (n > 0) {
        packet_.push_back(kYappStx);
        packet_.push_back(static_cast<std::uint8_t>(n & 0xFF));
        while (packet_.size() < n + 2) {
            std::string piece = reader_->read(n + 2 - packet_.size());
            if (piece.empty()) break;
            packet_.insert(packet_.end(), piece.begin(), piece.end());
        }
        if (packet_.size() < n + 2) {
            fail("*** YAPP ERROR: cannot read " + YappQuoted(path_) + ": " +
                     (reader_->failed() ? std::string("read failed") : "the file became shorter") + "\r\n",
                 "cannot read file");
            return false;
        }
    }
    packetLast_ = remaining <= blockSize_;
    if (packetLast_) {
        Bytes eof = YappEndOfFile();
        packet_.insert(packet_.end(), eof.begin(), eof.end());
    }
    packed_ += n;
    packetData_ = n;
    if (n == 256) sentFullBlock_ = true;
    packetSent_ = 0;
    packetBusy_ = true;
    return true;
}

// The receiver reads a data packet to its length: one cut short would take
// the bytes that follow (our CN) for its data. Its data goes out first; an
// end-of-file mark not begun stays back, so the file is not finished.
void YappSender::finishPacket() {
    // Nothing to do when no packet is under way, none of it has gone out, or all of it has.
    if (!packetBusy_ || packetSent_ == 0 || packetSent_ >= packet_.size()) return;
    // The two extra bytes are the lead bytes. For a last packet of 260 bytes with 256 of data,
    // dataEnd is 258: if 128 bytes are out, 130 more are sent and the 2-byte mark is held back.
    const std::size_t dataEnd = packetData_ > 0 ? packetData_ + 2 : 0;
    const std::size_t end = packetSent_ < dataEnd ? dataEnd : packet_.size();
    if (end > packetSent_)
        YappAppendFields(fields_, ByteView(packet_).subspan(packetSent_, end - packetSent_), policy_.maxField);
    // Marked as dealt with but not confirmed, so these bytes do not enter confirmed_.
    packetSent_ = packet_.size();
    packetBusy_ = false;
}

// The AF covers the packets still in the queue, even if the link has not reported them. Each one
// with data gives its own Progress event.
void YappSender::onDeliveredAll() {
    while (!handed_.empty()) {
        packetData_ = handed_.front();
        handed_.pop_front();
        confirmPacket();
    }
}

void YappSender::confirmPacket() {
    packetBusy_ = false;
    confirmed_ += packetData_;
    // A packet with only the end-of-file mark, as for an empty file, moves no data and gives no
    // progress.
    if (packetData_ == 0) return;
    YappEvent e;
    e.kind = YappEvent::Kind::Progress;
    e.bytes = confirmed_;
    e.size = size_;
    events_.push_back(std::move(e));
}

void YappSender::fail(const std::string& message, std::string_view reason) {
    text(message);
    send(YappCancelPacket(reason));
    reader_.reset();
    // Starts the count that afterCancel() checks against its limit.
    swallowed_ = 0;
    raise(YappEvent::Kind::Failed);
    // Moved by hand, since the row that led here names TxData. sendPackets() and sendPiece()
    // return right after this.
    machine_.moveTo(S::CancelWait);
}

void YappSender::send(const Bytes& packet) {
    YappAppendFields(fields_, packet, policy_.maxField);
    // Control packets occupy the link as well, which is why beginData() may have to wait for the
    // header's acknowledgement.
    inFlight_ = true;
}

void YappSender::text(std::string t) {
    YappEvent e;
    e.text = std::move(t);
    events_.push_back(std::move(e));
}

// Reports confirmed_ as the byte count, so a Completed event needs the confirmations in sendEot()
// to have run before it.
void YappSender::raise(YappEvent::Kind kind) {
    YappEvent e;
    e.kind = kind;
    e.name = name_;
    e.bytes = confirmed_;
    e.size = size_;
    events_.push_back(std::move(e));
}

}  // namespace harbor
