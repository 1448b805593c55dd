// Converse text as the console writes it. CR LF and a lone CR end a line;
// control bytes show as "<0xNN>", so a station cannot drive the operator's
// terminal; and a line that would begin like one of the console's own tagged
// lines ("STATUS: ", "CH 2: ", any upper-case word and ": ") or with a
// backslash gets a backslash in front. A station's line that begins like the
// terminal's own messages ("*** ...", "cmd:") gets one too, so a station's
// text never passes for the terminal's output.
#pragma once

#include <string>
#include <string_view>

namespace harbor {

class ConverseStream {
public:
    // What can be written now; the start of a line that may still turn into
    // a tag is held back.
    // `received`: the text came from a station.
    std::string feed(std::string_view converse, bool received = false);
    // The held start of a line, as it is (text that follows a held start
    // comes from the terminal itself, never from a station).
    std::string release();
    bool atLineStart() const { return lineStart_ && held_.empty(); }
    // The console went on to a new line by itself (a tagged line): what
    // follows is looked at as a line start again.
    void startLine() {
        held_.clear();
        lineStart_ = true;
    }

private:
    void take(char c, std::string& out);
    std::string held_;
    bool heldReceived_ = false;
    bool lineStart_ = true;
    bool afterCr_ = false;
};

// A station's line that would read like one of the terminal's own messages
// ("*** ...", "cmd:") or like an escaped line (a backslash first). After a
// "CH n: " tag that is all that needs a backslash: a tag word cannot mislead there.
bool LooksLikeOwnMessage(std::string_view line);

// A byte as the console shows it: itself, or "<0xNN>" for a control byte
// other than TAB.
void AppendVisible(std::string& out, char c);
// The same for a whole text, plain runs copied at once; line feeds are kept
// as they are when `keepLineFeeds`.
void AppendVisibleText(std::string& out, std::string_view text, bool keepLineFeeds = false);

}  // namespace harbor
