/*
 * Runs the receiving side of a YAPP transfer as a table-driven state machine. onInfo() cuts
 * incoming fields into packets and turns each into an input, and fire() looks up the row for the
 * current state and runs its action. Actions do not talk to the link or the window: they queue
 * packets in fields_ and notices in events_, which the caller drains afterwards. The partial file
 * is owned through writer_ and tempPath_ together, and an empty tempPath_ means there is nothing
 * to remove, which is what keeps a saved file out of discardFile()'s reach. An action that fails
 * goes through fail(), which picks CancelWait instead of the row's own next state.
 */
#include "yapp/yapp_receiver.h"

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "yapp/yapp_names.h"

namespace harbor {

namespace {

using S = YappReceiver::State;

constexpr std::uint64_t kMiB = 1ull << 20;
// Doubles as the tolerance in store(): a sender may overrun its announced size by this many bytes
// before the transfer is cancelled.
constexpr std::size_t kDataPacket = 256;
// A peer that keeps repeating EF gets this many AFs, then silence.
constexpr int kMaxRepeatedEof = 16;

// Whole multiples are shown in MiB, anything else in exact bytes: 2097152 gives "2 MiB", 1500000
// gives "1500000 bytes".
std::string LimitText(std::uint64_t bytes) {
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

// Pairs not listed are ignored: a packet that does not fit the state has no effect.
const YappReceiver::Row YappReceiver::kTable[] = {
    {S::Idle, Input::Si, &YappReceiver::startReceive, S::WaitHeader},
    {S::Finished, Input::Si, &YappReceiver::startReceive, S::WaitHeader},

    {S::WaitHeader, Input::Header, &YappReceiver::openFile, S::WaitData},
    {S::WaitHeader, Input::Si, &YappReceiver::repeatReady, S::WaitHeader},
    {S::WaitHeader, Input::PeerCancel, &YappReceiver::peerCancelled, S::Finished},
    {S::WaitHeader, Input::OperatorCancel, &YappReceiver::operatorCancelled, S::CancelWait},
    {S::WaitHeader, Input::LinkDown, &YappReceiver::interrupted, S::Finished},
    {S::WaitHeader, Input::Text, &YappReceiver::startIsText, S::Finished},
    {S::WaitHeader, Input::Quiet, &YappReceiver::timedOut, S::Finished},

    {S::WaitData, Input::Data, &YappReceiver::store, S::WaitData},
    {S::WaitData, Input::EndOfFile, &YappReceiver::endOfFile, S::WaitEot},
    // ET with no EF before it ends the file too.
    {S::WaitData, Input::EndOfTransmission, &YappReceiver::endWithoutEof, S::Finished},
    {S::WaitData, Input::Si, &YappReceiver::repeatReady, S::WaitData},
    {S::WaitData, Input::PeerCancel, &YappReceiver::peerCancelled, S::Finished},
    {S::WaitData, Input::OperatorCancel, &YappReceiver::operatorCancelled, S::CancelWait},
    {S::WaitData, Input::LinkDown, &YappReceiver::interrupted, S::Finished},
    {S::WaitData, Input::Text, &YappReceiver::dataIsText, S::Finished},
    {S::WaitData, Input::Quiet, &YappReceiver::timedOut, S::Finished},

    {S::WaitEot, Input::EndOfTransmission, &YappReceiver::complete, S::Finished},
    {S::WaitEot, Input::EndOfFile, &YappReceiver::repeatEndOfFile, S::WaitEot},
    // Interop: standard senders may send the next file's header instead of ET.
    {S::WaitEot, Input::Header, &YappReceiver::openFile, S::WaitData},
    {S::WaitEot, Input::Si, &YappReceiver::repeatReady, S::WaitEot},
    {S::WaitEot, Input::PeerCancel, &YappReceiver::peerCancelled, S::Finished},
    {S::WaitEot, Input::OperatorCancel, &YappReceiver::operatorCancelled, S::CancelWait},
    {S::WaitEot, Input::LinkDown, &YappReceiver::interrupted, S::Finished},
    // The file is saved already: only the ET is missing.
    {S::WaitEot, Input::Text, &YappReceiver::endIsText, S::Finished},
    {S::WaitEot, Input::Quiet, &YappReceiver::endTimedOut, S::Finished},

    {S::CancelWait, Input::CancelAck, &YappReceiver::quiet, S::Finished},
    {S::CancelWait, Input::PeerCancel, &YappReceiver::answerCancel, S::Finished},
    {S::CancelWait, Input::LinkDown, &YappReceiver::quiet, S::Finished},
    {S::CancelWait, Input::Quiet, &YappReceiver::quiet, S::Finished},
};

// The two callbacks are only stored here and are called for each header. `fs` is kept by reference
// and must outlive the receiver, whose destructor may still remove a file through it.
YappReceiver::YappReceiver(YappPolicy policy, FileSystem& fs, std::function<std::string()> receiveFolder,
                           std::function<YappCharsets()> charsets)
    : policy_(std::move(policy)),
      fs_(fs),
      receiveFolder_(std::move(receiveFolder)),
      charsets_(std::move(charsets)),
      machine_(kTable, S::Idle) {}

YappReceiver::~YappReceiver() { discardFile(); }

// The field must begin with ENQ 01. With siWholeField set it must also be exactly those two bytes,
// so text that merely begins with them starts nothing.
bool YappReceiver::StartsReceive(const YappPolicy& policy, ByteView field) {
    if (field.size() < 2 || field[0] != kYappEnq || field[1] != 0x01) return false;
    return !policy.siWholeField || field.size() == 2;
}

// CancelWait counts as active: the fields still arriving after our CN have to be swallowed here,
// not shown as text.
bool YappReceiver::active() const { return state() != S::Idle && state() != S::Finished; }

// `p` is null for inputs that come from no packet, such as LinkDown or Quiet, so only actions
// reached by packet inputs may read it.
void YappReceiver::fire(Input in, const YappPacket* p) { machine_.fire(*this, in, p); }

bool YappReceiver::onInfo(ByteView field) {
    if (!active()) {
        if (!StartsReceive(policy_, field)) return false;
        quiet_.heard();
        // The rest of an SI field is not read (the primary connection's rule).
        fire(Input::Si);
        return true;
    }
    // Any field counts as a sign of life, even one that completes no packet, so a slow sender does
    // not run into the silence limit.
    quiet_.heard();
    if (state() == S::CancelWait) return afterCancel(field);
    // Where a packet should begin, text: the station is talking, not sending a file.
    if (parser_.pending() == 0 && !field.empty() && !YappIsLead(field[0])) {
        // The false return hands the whole field back to the caller for display. The check needs
        // pending() == 0, because in the middle of a packet any byte may be file data.
        fire(Input::Text);
        return false;
    }
    // One field may hold several packets, and a packet may span several fields. The state is
    // tested again on each round because an action can end the receive halfway through the field.
    while (active()) {
        // Text behind a packet, where the next one should begin: the
        // station's own, shown after the notice that the receive ended.
        if (parser_.pending() == 0 && !field.empty() && !YappIsLead(field[0])) {
            fire(Input::Text);
            YappEvent e;
            e.kind = YappEvent::Kind::StationText;
            e.text = ToText(field);
            events_.push_back(std::move(e));
            break;
        }
        // No packet means the rest is incomplete; the parser keeps it until the next field.
        auto p = parser_.next(field);
        if (!p) break;
        switch (p->kind) {
        case YappKind::SI: fire(Input::Si, &*p); break;
        case YappKind::HD: fire(Input::Header, &*p); break;
        case YappKind::DT: fire(Input::Data, &*p); break;
        case YappKind::EF: fire(Input::EndOfFile, &*p); break;
        case YappKind::ET: fire(Input::EndOfTransmission, &*p); break;
        case YappKind::CN: fire(Input::PeerCancel, &*p); break;
        case YappKind::CA: fire(Input::CancelAck, &*p); break;
        default: break;
        }
    }
    // Reports the part of a data packet that has arrived so far. With 512 bytes stored, 100
    // pending and a size of 1000, the event says 612; the cap keeps an overrun from showing more
    // than the announced size.
    if (state() == S::WaitData && policy_.progressWithinPacket && size_ > 0 && parser_.pendingData() > 0) {
        YappEvent e;
        e.kind = YappEvent::Kind::Progress;
        e.bytes = std::min(size_, count_ + parser_.pendingData());
        e.size = size_;
        events_.push_back(std::move(e));
    }
    return true;
}

void YappReceiver::onLinkDown() { fire(Input::LinkDown); }

// Stopping the clock while idle makes the next receive start its own count instead of inheriting
// an old one.
void YappReceiver::tick(float now) {
    if (!active()) {
        quiet_.stop();
        return;
    }
    if (quiet_.expired(now)) fire(Input::Quiet);
}

std::optional<float> YappReceiver::deadline(float now) const {
    if (!active()) return std::nullopt;
    return quiet_.deadline(now);
}

// A second cancel does nothing, since CancelWait has no row for this input.
void YappReceiver::cancel() { fire(Input::OperatorCancel); }

bool YappReceiver::afterCancel(ByteView field) {
    // The sender starts again: what it had in flight of the old file is over.
    if (parser_.pending() == 0 && StartsReceive(policy_, field)) {
        // CancelWait has no row for Si, so the machine goes to Finished first, where the same
        // input starts a new receive.
        machine_.moveTo(S::Finished);
        fire(Input::Si);
        return true;
    }
    switch (YappReadAfterCancel(parser_, field, swallowed_)) {
    case YappAfterCancel::CancelAck: fire(Input::CancelAck); return true;
    case YappAfterCancel::Cancel: fire(Input::PeerCancel); return true;
    case YappAfterCancel::NotOurs: machine_.moveTo(S::Finished); return false;
    case YappAfterCancel::Swallow: break;
    }
    // A sender with a wide window may have the rest of its file on the way
    // (with each packet's two lead bytes).
    const std::uint64_t rest = size_ > count_ ? size_ - count_ : 0;
    // The allowance grows with what the sender still owed. For 6400 missing bytes in packets of 64
    // there are 100 packets with 200 lead bytes, and 6400 / 32 is 200. Past the limit the wait for
    // CA is given up, so later fields are ordinary text again.
    if (swallowed_ > kYappCancelSwallow + rest + rest / 32) machine_.moveTo(S::Finished);
    return true;
}

// The exchange leaves an empty queue behind, so each packet is handed out once.
std::vector<Bytes> YappReceiver::takeFields() { return std::exchange(fields_, {}); }

std::vector<YappEvent> YappReceiver::takeEvents() { return std::exchange(events_, {}); }

// ---- actions -------------------------------------------------------------------

void YappReceiver::startReceive(const YappPacket*) {
    // Everything of an earlier transfer goes before RR is sent. Half a packet left in the parser
    // would otherwise swallow the start of the new header.
    discardFile();
    parser_.clear();
    name_.clear();
    fileName_.clear();
    size_ = 0;
    count_ = 0;
    repeatedEof_ = 0;
    swallowed_ = 0;
    send(YappAckPacket(YappAckCode::RR));
}

void YappReceiver::repeatReady(const YappPacket*) {
    if (policy_.answerRepeatedSi) send(YappAckPacket(YappAckCode::RR));
}

// Also reached from WaitEot for a further file. The previous one is already renamed by then, so
// the discardFile() below does not touch it.
void YappReceiver::openFile(const YappPacket* p) {
    // Name and size are the first two zero-separated pieces; more are ignored.
    std::string body = ToText(p->body());
    auto zero = body.find('\0');
    std::string header = body.substr(0, zero);
    std::string sizeText;
    if (zero != std::string::npos) {
        // For "A.TXT", zero, "1234", zero: the first zero is at 5 and the second at 10, so 10 - 5
        // - 1 = 4 characters are taken from position 6. Without a second zero the size runs to the
        // end of the body.
        auto end = body.find('\0', zero + 1);
        sizeText = body.substr(zero + 1, end == std::string::npos ? std::string::npos : end - zero - 1);
    }
    // This also empties tempPath_, which the search for a temporary name below relies on to begin
    // at its first candidate.
    discardFile();
    const CodePage fallback = charsets_ ? charsets_().fallback : CodePage::Latin1;
    name_ = YappDisplayName(header, fallback);
    fileName_ = YappSafeFileName(header, fallback);
    size_ = YappParseSize(sizeText);
    count_ = 0;
    repeatedEof_ = 0;

    if (policy_.announceStart)
        text("*** YAPP receiving: " + YappQuoted(name_) + " (" + std::to_string(size_) + " bytes)\r\n");
    // Queued before the checks that can fail, so a Failed event follows the Started one it belongs
    // to.
    YappEvent started;
    started.kind = YappEvent::Kind::Started;
    started.direction = YappDirection(policy_, "Receiving");
    started.name = name_;
    started.size = size_;
    events_.push_back(std::move(started));

    // Checked before RF is sent, so a file announced as too large is turned down before its data
    // is asked for. A size of 0 passes here and is held to the limit by store().
    if (size_ > policy_.maxFileBytes) {
        fail("*** YAPP ERROR: " + YappQuoted(name_) + " is larger than " + LimitText(policy_.maxFileBytes) + ", cancelled\r\n",
             "file too large");
        return;
    }
    folder_ = receiveFolder_ ? receiveFolder_() : std::string();
    // Its reason is the one to give: the file cannot be opened in a folder that is not there.
    if (!fs_.createDirectories(folder_)) {
        fail(cannotWrite(fs_.lastError()), "cannot write");
        return;
    }
    // The file grows under a hidden name of its own; two channels may receive at once.
    for (int k = 1; tempPath_.empty() || fs_.isFile(tempPath_) || fs_.isDirectory(tempPath_); ++k)
        tempPath_ = YappJoin(folder_, YappPartName(k));
    writer_ = fs_.openWrite(tempPath_);
    if (!writer_) {
        // Nothing was opened under this name, so it is forgotten before fail() calls
        // discardFile(), which would otherwise try to remove it.
        tempPath_.clear();
        fail(cannotWrite(fs_.lastError()), "cannot write");
        return;
    }
    // RF invites the data, so it goes out only once there is an open file to put it in.
    send(YappAckPacket(YappAckCode::RF));
}

// Runs only in WaitData, where openFile() has left writer_ open.
void YappReceiver::store(const YappPacket* p) {
    ByteView data = p->body();
    const std::uint64_t total = count_ + data.size();
    // Tested on every packet, because the announced size may be 0 or lower than what really comes.
    if (total > policy_.maxFileBytes) {
        fail("*** YAPP ERROR: " + YappQuoted(name_) + " is larger than " + LimitText(policy_.maxFileBytes) + ", cancelled\r\n",
             "file too large");
        return;
    }
    // With 1000 bytes announced, a total of 1256 is still accepted and 1257 cancels the transfer.
    if (size_ > 0 && total > size_ + kDataPacket) {
        fail("*** YAPP ERROR: " + YappQuoted(name_) + " is larger than announced (" + std::to_string(total) + " of " +
                 std::to_string(size_) + " bytes), cancelled\r\n",
             "more data than announced");
        return;
    }
    // Bytes beyond the announced size are not kept (at most one packet's worth).
    std::uint64_t keep = data.size();
    // With 1000 announced and 900 counted, a packet of 256 keeps 100 bytes. The count then stands
    // at 1156, and a further packet would keep none.
    if (size_ > 0) keep = count_ >= size_ ? 0 : std::min<std::uint64_t>(keep, size_ - count_);
    if (keep > 0 && !writer_->write(ToText(data.first(static_cast<std::size_t>(keep))))) {
        fail(cannotWrite(fs_.lastError()), "cannot write");
        return;
    }
    // Counts the dropped bytes too, since the overrun check above needs the real total.
    count_ = total;
    YappEvent e;
    e.kind = YappEvent::Kind::Progress;
    e.bytes = size_ > 0 ? std::min(count_, size_) : count_;
    e.size = size_;
    events_.push_back(std::move(e));
}

void YappReceiver::endOfFile(const YappPacket*) {
    // AF tells the sender that the file has been taken, so it waits for the rename to succeed. On
    // failure saveFile() has already queued a CN.
    if (saveFile()) send(YappAckPacket(YappAckCode::AF));
}

void YappReceiver::endWithoutEof(const YappPacket* p) {
    // When saving fails, AT must not follow the CN, and the machine stays in the CancelWait that
    // fail() chose.
    if (saveFile()) complete(p);
}

void YappReceiver::repeatEndOfFile(const YappPacket*) {
    // The first EF was answered by endOfFile() and is not counted here. After the sixteenth repeat
    // the state stays WaitEot, so an ET still completes the transfer normally.
    if (++repeatedEof_ <= kMaxRepeatedEof) send(YappAckPacket(YappAckCode::AF));
}

void YappReceiver::complete(const YappPacket* p) {
    send(YappAckPacket(YappAckCode::AT));
    saved(p);
}

// Shared by the normal end and by the two ends where ET never came. In each of them saveFile() has
// already succeeded, so the transfer is reported as completed.
void YappReceiver::saved(const YappPacket*) {
    YappEvent e;
    e.kind = YappEvent::Kind::Completed;
    e.name = name_;
    e.bytes = count_;
    e.size = size_;
    events_.push_back(std::move(e));
    text("\r\n*** YAPP receive complete ***\r\n");
}

// In WaitEot this leaves the saved file in place, because tempPath_ is empty by then.
void YappReceiver::peerCancelled(const YappPacket*) {
    send(YappAckPacket(YappAckCode::CA));
    discardFile();
    raise(YappEvent::Kind::Cancelled);
    text("*** YAPP transfer cancelled\r\n");
    text("\r\ncmd:\r\n");
}

void YappReceiver::operatorCancelled(const YappPacket*) {
    send(YappCancelPacket("cancelled by operator"));
    discardFile();
    // The swallow limit in afterCancel() counts from our CN, so it starts at zero here.
    swallowed_ = 0;
    raise(YappEvent::Kind::Cancelled);
    text(policy_.operatorCancelText);
}

// Nothing is sent, as the link is gone. Before a header the name is still empty and is shown as
// "?".
void YappReceiver::interrupted(const YappPacket*) {
    discardFile();
    raise(YappEvent::Kind::Interrupted);
    text("*** YAPP transfer interrupted: " + YappQuoted(name_.empty() ? std::string("?") : name_) + " (" +
         std::to_string(count_) + " of " + std::to_string(size_) + " bytes)\r\n");
}

// Both sides cancelled at once: the sender's CN still gets its CA, and the wait for ours ends.
void YappReceiver::answerCancel(const YappPacket*) { send(YappAckPacket(YappAckCode::CA)); }

// An SI in a station's text, most likely: nothing to tell that station.
void YappReceiver::startIsText(const YappPacket*) { text("*** YAPP transfer ended: text came instead of a file\r\n"); }

void YappReceiver::dataIsText(const YappPacket*) {
    text("*** YAPP transfer ended: text came instead of file data, " + counted() + " not saved\r\n");
    // A sender that is still waiting for something stops.
    send(YappCancelPacket("text instead of data"));
    discardFile();
    raise(YappEvent::Kind::Failed);
}

// Text after the saved file takes the place of the ET, so no AT is sent.
void YappReceiver::endIsText(const YappPacket* p) { saved(p); }

void YappReceiver::timedOut(const YappPacket*) {
    text("*** YAPP transfer timed out: nothing heard for 60 s" + (name_.empty() ? "" : ", " + counted() + " not saved") +
         "\r\n");
    send(YappCancelPacket("nothing heard for 60 s"));
    discardFile();
    // Before the header there is no row to end and nothing to return from.
    if (!name_.empty()) raise(YappEvent::Kind::Failed);
}

// CN releases a sender that is still waiting, yet the result is a success because the file was
// saved at EF.
void YappReceiver::endTimedOut(const YappPacket* p) {
    text("*** YAPP transfer timed out: no end of transmission for 60 s\r\n");
    send(YappCancelPacket("nothing heard for 60 s"));
    saved(p);
}

// ---- helpers -------------------------------------------------------------------

// Closes the file and gives it its name; on any failure the transfer ends with CN.
bool YappReceiver::saveFile() {
    // Only a known size can show a gap. With size 0, whatever arrived is taken as the whole file.
    if (size_ > 0 && count_ < size_) {
        fail("*** YAPP ERROR: Incomplete file (" + std::to_string(count_) + "/" + std::to_string(size_) +
                 " bytes)\r\n",
             "incomplete file");
        return false;
    }
    // The result of closing matters, since buffered data may fail to reach the disk only now. The
    // file is closed before the rename because some platforms refuse to rename an open one.
    bool closed = writer_->close();
    writer_.reset();
    if (!closed) {
        fail(cannotWrite(fs_.lastError()), "cannot write");
        return false;
    }
    // The name is chosen at the end, so a file that appeared in the folder during the transfer is
    // taken into account.
    auto free = YappFreeName(fs_, folder_, fileName_);
    if (!free) {
        fail(cannotWrite("no free name"), "cannot write");
        return false;
    }
    const std::string path = YappJoin(folder_, *free);
    // On failure tempPath_ is still set, so fail() removes the partial file.
    if (!fs_.rename(tempPath_, path)) {
        fail("*** YAPP ERROR: cannot write " + YappQuoted(path) + ": " + fs_.lastError() + "\r\n", "cannot write");
        return false;
    }
    // From here on the file belongs to the user; with the path forgotten, no later discardFile()
    // can delete it.
    tempPath_.clear();
    if (*free != fileName_)
        text("*** YAPP " + YappQuoted(fileName_) + " already exists, saved as " + YappQuoted(*free) + "\r\n");
    text("*** YAPP saved to: " + YappQuoted(path) + "\r\n");
    return true;
}

// Callers build `message` first, so lastError() is read before discardFile() makes further file
// system calls. The move to CancelWait comes last and replaces the next state of the row being
// run.
void YappReceiver::fail(const std::string& message, std::string_view reason) {
    text(message);
    send(YappCancelPacket(reason));
    discardFile();
    swallowed_ = 0;
    raise(YappEvent::Kind::Failed);
    machine_.moveTo(S::CancelWait);
}

// The writer goes first, because an open file cannot be removed on every platform. Calling this
// again, or with no file, does nothing.
void YappReceiver::discardFile() {
    writer_.reset();
    if (!tempPath_.empty()) fs_.remove(tempPath_);
    tempPath_.clear();
}

std::string YappReceiver::cannotWrite(const std::string& reason) const {
    return "*** YAPP ERROR: cannot write " + YappQuoted(YappJoin(folder_, fileName_)) + ": " +
           (reason.empty() ? std::string("write failed") : reason) + "\r\n";
}

std::string YappReceiver::counted() const {
    return YappQuoted(name_) + " (" + std::to_string(count_) + " of " + std::to_string(size_) + " bytes)";
}

// Splits the packet into fields of at most maxField bytes and appends them, so answers leave in
// the order the actions made them.
void YappReceiver::send(const Bytes& packet) { YappAppendFields(fields_, packet, policy_.maxField); }

// The kind is left at the event's default, which stands for plain pane text.
void YappReceiver::text(std::string t) {
    YappEvent e;
    e.text = std::move(t);
    events_.push_back(std::move(e));
}

// Takes name and counts as they stand. discardFile() leaves them alone, so actions may call it
// before this.
void YappReceiver::raise(YappEvent::Kind kind) {
    YappEvent e;
    e.kind = kind;
    e.name = name_;
    e.bytes = count_;
    e.size = size_;
    events_.push_back(std::move(e));
}

}  // namespace harbor
