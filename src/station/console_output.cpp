/*
 * Writes to the converse box, the monitor and the status field. Each converse write moves the
 * caret to the end before it sets attributes and inserts, so text is appended wherever the
 * operator had left the caret.
 */
#include "station/console_output.h"

#include "core/text.h"
#include "station/station.h"

namespace harbor {

namespace {

void ApplyTextAttributes(Station& st) {
    auto& box = st.io.converse;
    box.setSelColor(st.display.ConverseTextColor);
    // Written as a negated test so that NaN is replaced as well as zero and negative sizes. The
    // default is stored back, whereas PrintReceived only falls back for its own call.
    if (!(st.display.ConverseFontSize > 0.0f)) st.display.ConverseFontSize = kDefaultFontSize;
    box.setSelFontSize(st.display.ConverseFontSize);
}

}  // namespace

void PrintConverse(Station& st, std::string_view text) {
    auto& box = st.io.converse;
    box.moveCaretToEnd();
    ApplyTextAttributes(st);
    box.insertText(text);
    box.moveCaretToEnd();
    ApplyTextAttributes(st);
}

void PrintReceived(Station& st, std::string_view text) {
    auto& box = st.io.converse;
    float size = st.display.ConverseFontSize > 0.0f ? st.display.ConverseFontSize : kDefaultFontSize;
    auto attributes = [&] {
        box.setSelColor(st.display.ConverseReceiveColor);
        box.setSelFontSize(size);
        box.setSelBold(true);
    };
    box.moveCaretToEnd();
    attributes();
    if (!box.empty() && !box.endsWithLineBreak()) box.insertText(kCrLf);
    // Set again, so the text has the receive attributes whatever inserting the line break left in
    // force.
    attributes();
    box.insertText(text);
    box.moveCaretToEnd();
}

void PrintMonitor(Station& st, std::string_view line) { st.io.monitor.appendLine(line); }

void SetStatus(Station& st, std::string_view text) {
    bool mentionsDisconnect = FindNoCase(text, "disconnect") != std::string_view::npos;
    st.io.controls.field(FieldId::TxtStatus).setText(mentionsDisconnect ? std::string_view("Ready") : text);
}

}  // namespace harbor
