// Converse text (UTF-8) as the console writes it. CR LF and a lone CR end a
// line; control characters show as "<0xNN>", so a station cannot drive the
// operator's terminal, and a character is never written in halves; and a line that would begin like one of the console's own tagged
// lines ("STATUS: ", "CH 2: ", any upper-case word and ": ") or with a
// backslash gets a backslash in front. A station's line that begins like the
// terminal's own messages ("*** ...", "cmd:") gets one too, so a station's
// text never passes for the terminal's output.
//
// The decision is taken on the line as a whole, however many frames bring it
// and however far apart: only the first few characters, while they could
// still grow into a tag, are held, and a station's held start is never let go
// unjudged, neither by a flush nor by time. One that stays unfinished (a
// prompt) is let go marked, as the tag it could still become.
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
    // The terminal's own held line start, as it is (its text is its own). A
    // station's held start stays held.
    std::string releaseOwn();
    // Nothing more joins the line (the console ends): what is held is judged
    // as the whole line and written, without a line break.
    std::string endLine();
    // A station's held line start, taken out to go on elsewhere (its pane is
    // no longer the one shown); empty when none is held.
    std::string takeReceivedStart();
    // A station's held line start that waited long enough (a prompt such as
    // "CMD"), written with the backslash: the rest may still make it a tag.
    std::string releaseReceivedStart();
    bool holdsReceivedStart() const { return received_ && !held_.empty(); }
    bool atLineStart() const { return lineStart_ && held_.empty(); }
    // The console went on to a new line by itself (a tagged line): what
    // follows is looked at as a line start again, and a line break that
    // comes next was written already.
    void startLine();
    // While on, a line break at a line start is not written: the operator's
    // own typed line ended there, and the console does not show that line.
    void skipLineBreak(bool on) { skipBreak_ = on && atLineStart(); }

private:
    // One character, or one byte that is no UTF-8.
    void take(std::string_view ch, std::string& out);
    void lineEnd(std::string& out);
    // The held start, judged: `whole` when its line ends with it.
    std::string judgeHeld(bool whole);
    // The held start as it is.
    std::string writeHeld();
    std::string held_;
    // The start of a character whose rest comes with the next text.
    std::string cut_;
    bool received_ = false;
    bool lineStart_ = true;
    bool afterCr_ = false;
    bool skipBreak_ = false;
    // The line being written is, or the last one written was, the
    // terminal's own "***" notice: no empty line of its own follows one.
    bool noticeLine_ = false;
    bool afterNotice_ = false;
};

// A station's line that would read like one of the terminal's own messages
// ("*** ...", "cmd:") or like an escaped line (a backslash first). After a
// "CH n: " tag that is all that needs a backslash: a tag word cannot mislead there.
bool LooksLikeOwnMessage(std::string_view line);
// Whether more of a station's line could still turn a start like this into
// one that must be marked ("STATUS", "CH 2", "cm", "12:3"): the console holds
// such a start until its line shows.
bool MayYetBeATag(std::string_view start);

// UTF-8 text as the console shows it: its characters, but "<0xNN>" for a
// control character (C0 but TAB, DEL, C1 U+0080..U+009F; NN the code point)
// and for a byte that is no UTF-8. Line feeds are kept as they are when
// `keepLineFeeds`.
void AppendVisible(std::string& out, std::string_view text, bool keepLineFeeds = false);

}  // namespace harbor
