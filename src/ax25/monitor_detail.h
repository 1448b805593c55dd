// The monitor's detailed form of a frame, for operators who want to see the
// protocol: time, path with the digipeaters used, frame name and numbers,
// poll/final and command/response, and whether we sent it.
#pragma once

#include <string>
#include <vector>

#include "ax25/link_frames.h"
#include "ax25/modulus.h"
#include "core/code_pages.h"
#include "core/send_text.h"
#include "core/text.h"

namespace harbor {

// How an information field reads: a heard station's as its text (UTF-8 or
// the fallback code page), one of ours as the send charset wrote it.
struct InfoDecoding {
    CodePage fallback = CodePage::Latin1;
    SendCharset send = SendCharset::Latin1;
};

// One line, or more when the information field holds line breaks (the
// following lines indented), as UTF-8 text. A frame does not say its
// modulus: I and S frames are read as the link that carries them runs,
// modulo 8 for a frame of no link of ours.
std::vector<std::string> DetailLines(const ReceivedFrame& f, bool sent, float secondsSinceMidnight,
                                     InfoDecoding decoding = {}, Modulus modulus = kModulo8);
// A frame of ours on its way out; nothing for a malformed frame.
std::vector<std::string> DetailLines(ByteView frame, bool sent, float secondsSinceMidnight,
                                     InfoDecoding decoding = {}, Modulus modulus = kModulo8);

}  // namespace harbor
