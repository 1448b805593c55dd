#include "station/console/console_output.h"

#include "core/elapsed.h"
#include "core/text.h"
#include "setup/operator_settings.h"
#include "setup/text_settings.h"
#include "station/station.h"

namespace harbor {

namespace {

float FontSize(Station& st) {
    if (!(st.display.ConverseFontSize > 0.0f)) st.display.ConverseFontSize = kDefaultFontSize;
    return st.display.ConverseFontSize;
}

void ApplyTextAttributes(Station& st) {
    auto& box = st.converse;
    box.setSelColor(st.display.ConverseTextColor);
    box.setSelFontSize(FontSize(st));
}

// Output while the operator has an unfinished line: it goes above that line,
// on lines of its own, so the line stays whole and is sent whole.
void InsertAboveInput(Station& st, std::string_view text, const TextAttributes& attributes) {
    auto& box = st.converse;
    std::string block;
    if (!box.inputStartsLine()) block.append(kCrLf);
    block.append(text);
    if (block.empty() || block.back() != '\n') block.append(kCrLf);
    box.insertAboveInput(block, attributes);
}

}  // namespace

void PrintConverse(Station& st, std::string_view text) {
    auto& box = st.converse;
    if (!box.input().empty()) {
        // A bare line break or prompt means nothing above the operator's line.
        if (Trim(text).empty() || Trim(text) == "cmd:") return;
        InsertAboveInput(st, Trim(text), {st.display.ConverseTextColor, FontSize(st), true});
        return;
    }
    box.moveCaretToEnd();
    ApplyTextAttributes(st);
    // A response to a typed line starts on a line of its own, and so does
    // every "***" message (never glued to a "cmd:" prompt).
    const bool ownLine = st.input.EchoLineBreak || text.starts_with("***");
    if (ownLine && !text.starts_with(kCrLf) && !box.empty() && !box.endsWithLineBreak()) box.insertText(kCrLf);
    st.input.EchoLineBreak = false;
    box.insertText(text);
    box.moveCaretToEnd();
    ApplyTextAttributes(st);
    box.markInputStart();
}

void PrintReceived(Station& st, std::string_view text, std::string_view from) {
    auto& box = st.converse;
    struct Showing {
        Station& st;
        Showing(Station& s, bool station) : st(s) { st.ShowingReceivedText = station; }
        ~Showing() { st.ShowingReceivedText = false; }
    } showing(st, !from.empty());
    const float size = st.display.ConverseFontSize > 0.0f ? st.display.ConverseFontSize : kDefaultFontSize;
    auto& open = st.channels.pane(st.panes.ActiveChannel).openLine;
    if (!box.input().empty()) {
        InsertAboveInput(st, ReceivedLines(st, text, from, true), {st.display.ConverseReceiveColor, size, true});
        open.reset();
        return;
    }
    auto attributes = [&] {
        box.setSelColor(st.display.ConverseReceiveColor);
        box.setSelFontSize(size);
        box.setSelBold(true);
    };
    // A station's text starts on a new line, unless it goes on with the line
    // its previous frame left open (a long line cut into frames).
    const bool goesOn = !from.empty() && open && open->from == from && box.lastLine() == open->tail;
    box.moveCaretToEnd();
    attributes();
    if (!box.empty() && !box.endsWithLineBreak() && !goesOn) box.insertText(kCrLf);
    attributes();
    box.insertText(ReceivedLines(st, text, from, !goesOn));
    box.moveCaretToEnd();
    open.reset();
    if (!from.empty() && !box.endsWithLineBreak()) open = Pane::OpenLine{std::string(from), box.lastLine()};
    // What is typed next is the operator's alone, even after "Name?".
    box.markInputStart();
}

void PrintTncText(Station& st, std::string_view text) {
    if (text.empty()) return;
    auto& box = st.converse;
    st.input.EchoLineBreak = false;
    if (!box.input().empty()) {
        // Like a terminal on the TNC's line: its output goes before the
        // operator's unfinished line, which stays whole and unsent.
        box.insertAboveInput(text, {st.display.ConverseTextColor, FontSize(st), true});
        return;
    }
    box.moveCaretToEnd();
    ApplyTextAttributes(st);
    box.insertText(text);
    box.moveCaretToEnd();
    ApplyTextAttributes(st);
    box.markInputStart();
}

std::string StampLines(std::string_view text, std::string_view stamp, bool startsLine) {
    std::string out;
    out.reserve(text.size() + stamp.size());
    bool atStart = startsLine;
    for (char c : text) {
        if (atStart && c != '\r' && c != '\n') {
            out.append(stamp);
            atStart = false;
        }
        out.push_back(c);
        if (c == '\n') atStart = true;
    }
    return out;
}

std::string ReceivedLines(Station& st, std::string_view text, std::string_view from, bool startsLine) {
    if (!st.display.Timestamps || from.empty()) return std::string(text);
    return StampLines(text, TimeOfDay(st.Now()) + " ", startsLine);
}

bool SetTimestamps(Station& st, bool on) {
    st.display.Timestamps = on;
    return SaveTimestamps(st.io.store, on);
}

bool SetTextSettings(Station& st, CodePage fallback, SendCharset send) {
    st.text.fallback = fallback;
    st.text.send = send;
    return SaveTextSettings(st.io.store, st.text);
}

void PrintMonitor(Station& st, std::string_view line) { st.io.monitor.appendLine(line); }

void PrintMonitorFrame(Station& st, int port, std::string_view line) {
    if (st.ports.openCount() <= 1) {
        PrintMonitor(st, line);
        return;
    }
    std::string tagged = "[" + std::to_string(port) + "] ";
    PrintMonitor(st, tagged.append(line));
}

void ReportDroppedFrame(Station& st, std::size_t bytes, const std::exception& e) {
    PrintMonitor(st, "*** A received frame of " + std::to_string(bytes) + " bytes could not be handled: " + e.what());
}

void SetStatus(Station& st, std::string_view text) {
    bool mentionsDisconnect = FindNoCase(text, "disconnect") != std::string_view::npos;
    SetShown(st, ShownValue::Status, mentionsDisconnect ? std::string_view("Ready") : text);
}

void SetShown(Station& st, ShownValue which, std::string_view text) {
    std::string* value = nullptr;
    switch (which) {
    case ShownValue::Status:
        value = &st.shown.status;
        st.io.controls.field(FieldId::Status).setText(text);
        break;
    case ShownValue::SoundModem:
        value = &st.shown.soundModem;
        st.io.controls.field(FieldId::ModemStatus).setText(text);
        break;
    case ShownValue::Beacon:
        value = &st.shown.beacon;
        st.io.controls.button(ButtonId::Beacon).setCaption(text);
        break;
    }
    *value = std::string(text);
    if (st.shown.onChange) st.shown.onChange(which, *value);
}

}  // namespace harbor
