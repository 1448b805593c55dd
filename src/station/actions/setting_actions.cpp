/*
 * Shows or changes settings from typed words. The link and text handlers edit a copy of the
 * current settings, hand the whole copy to a setter, and then report from the Station, so the
 * answer shows what is held there and not what was asked for. A word that does not parse returns
 * before the setter is called and leaves the settings alone.
 */
#include "station/actions/setting_actions.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/code_pages.h"
#include "core/send_text.h"
#include "core/text.h"
#include "setup/operator_settings.h"
#include "setup/store_settings.h"
#include "setup/text_settings.h"
#include "station/actions/operator_actions.h"
#include "station/channel/links.h"
#include "station/channel/personal_mailbox.h"
#include "station/console/console_output.h"
#include "station/station.h"
#include "station/tools/beacon.h"

namespace harbor {

namespace {

// "WHAT VALUE": the word upper-cased, the rest trimmed.
std::pair<std::string, std::string> Setting(std::string_view args) {
    // For "maxframe  7" this gives "MAXFRAME" and "7". Without a space the value is empty, and it
    // is up to the value's parser to turn that down.
    const auto space = args.find(' ');
    return {Upper(args.substr(0, space)), space == std::string_view::npos ? std::string() : Trim(args.substr(space + 1))};
}

std::string LinkLine(const LinkSettings& s) {
    // pacLen is optional; while it is unset the text names the size for each group of channels
    // instead of one number.
    const std::string sizes = s.pacLen ? std::to_string(*s.pacLen) : "200 on channel 1, 256 on channels 2 to 5";
    // A window kept for 2.2 is not what a 2.0 link uses.
    const int maxFrame = s.version22 ? s.maxFrame : std::min(s.maxFrame, kMaxMaxFrame);
    return "MaxFrame " + std::to_string(maxFrame) + ", PacLen " + sizes + ", YAPP block " +
           std::to_string(s.yappBlockSize) + ", answer on free channels " + (s.answerOnFreeChannels ? "Yes" : "No") +
           (s.version22 ? ", AX.25 2.2" : "");
}

std::string TextLine(const TextSettings& s) {
    return "Send " + std::string(SendCharsetName(s.send)) + ", fallback " + std::string(CodePageName(s.fallback));
}

}  // namespace

void DetailAction(Station& st, std::string_view args, ActionReply& reply) {
    const std::string on = Upper(args);
    // Written straight to the Station with no setter call, and without an answer on success.
    if (on == "ON" || on == "OFF") st.MonitorDetail = on == "ON";
    else reply.box("Use /detail on or /detail off");
}

void MailboxEnableAction(Station& st, std::string_view args, ActionReply& reply) {
    const std::string on = Upper(args);
    // The order of these tests matters. The switch is stored before the callsign is looked at, so
    // "yes" without a valid callsign is kept and the box says what is still needed; only after
    // that is the callsign put into the answer.
    if (on != "YES" && on != "NO") reply.box("Use /mailbox-enable yes or /mailbox-enable no");
    else if (!SetMailboxEnabled(st, on == "YES")) reply.box("The mailbox setting could not be kept");
    else if (on == "YES" && st.mailbox.MailboxCallsign.empty()) reply.box("The mailbox answers once a valid callsign is set");
    else reply.info("MAILBOX", on == "YES" ? "on, answering " + st.mailbox.MailboxCallsign : std::string("off"));
}

void LinkAction(Station& st, std::string_view args, ActionReply& reply) {
    // Edits go to this copy, so a branch that returns early leaves the station's settings
    // unchanged.
    LinkSettings s = st.linkSettings;
    if (!args.empty()) {
        const auto [what, value] = Setting(args);
        // The version in force sets the range: 32 can be accepted after a switch to 2.2 but not
        // under 2.0. A value that does not parse falls through to the usage branches below, so
        // they must stay after this test.
        if (what == "MAXFRAME" && ParseMaxFrame(value, s.version22)) {
            s.maxFrame = *ParseMaxFrame(value, s.version22);
        } else if (what == "VERSION" && ParseLinkVersion(value)) {
            s.version22 = *ParseLinkVersion(value);
            // Back to 2.0, a wider window than 2.0 allows is closed to its widest.
            if (!s.version22) s.maxFrame = std::min(s.maxFrame, kMaxMaxFrame);
        } else if (what == "VERSION") {
            // Reached only when the version did not parse, since the branch above takes the good
            // values.
            reply.box("Use /link version 2.0 or /link version 2.2");
            return;
        } else if (what == "MAXFRAME" && s.version22) {
            // A separate message because the general usage line gives the 2.0 range of 1 to 7.
            reply.box("Use /link maxframe N (1 to 127 with version 2.2)");
            return;
        } else if (what == "PACLEN" && ParsePacLen(value)) {
            // The optional is assigned as it stands; the test in this branch has made sure it
            // holds a value.
            s.pacLen = ParsePacLen(value);
        } else if (what == "YAPPBLOCK" && ParseYappBlockSize(value)) {
            s.yappBlockSize = *ParseYappBlockSize(value);
        } else if (what == "ANSWER" && (Upper(value) == "YES" || Upper(value) == "NO")) {
            s.answerOnFreeChannels = Upper(value) == "YES";
        } else {
            reply.box("Use /link, /link maxframe N (1 to 7), /link paclen N (32 to 256), /link yappblock N "
                      "(1 to 256) or /link answer yes|no");
            return;
        }
        // A failure to keep the settings does not return, so the box is followed by the line with
        // the settings now held.
        if (!SetLinkSettings(st, s)) reply.box("The link settings could not be kept");
    }
    reply.info("LINK", LinkLine(st.linkSettings));
}

void TimestampsAction(Station& st, std::string_view args, ActionReply& reply) {
    const std::string on = Upper(args);
    if (on != "ON" && on != "OFF") reply.box("Use /timestamps on or /timestamps off");
    else if (!SetTimestamps(st, on == "ON")) reply.box("The timestamps setting could not be kept");
    else reply.info("TIMESTAMPS", on == "ON" ? "on" : "off");
}

void CharsetAction(Station& st, std::string_view args, ActionReply& reply) {
    // Starting from the current settings keeps the one not named: "send latin-1" leaves the
    // fallback as it was.
    TextSettings s = st.text;
    if (!args.empty()) {
        const auto [what, value] = Setting(args);
        if (what == "SEND" && SendCharsetNamed(value)) {
            s.send = *SendCharsetNamed(value);
        } else if (what == "FALLBACK" && CodePageNamed(value)) {
            s.fallback = *CodePageNamed(value);
        } else {
            reply.box("Use /charset, /charset send utf-8|latin-1 or /charset fallback latin-1|cp1252|cp437");
            return;
        }
        // The setter takes the fallback first and the sending charset second.
        if (!SetTextSettings(st, s.fallback, s.send)) reply.box("The text settings could not be kept");
    }
    reply.info("TEXT", TextLine(st.text));
}

void BeaconPortsAction(Station& st, std::string_view args, ActionReply& reply) {
    // Blank arguments skip the change and only show the list, so this command cannot set an empty
    // one.
    if (!Trim(args).empty()) {
        const auto ports = ParseBeaconPorts(args);
        if (!ports) {
            reply.box("Use /beacon-ports LIST: ports 1 to 8, each once, with commas (1,2)");
            return;
        }
        // As with the link settings, a failure is reported and the ports now held are still shown.
        if (!SetBeaconPorts(st, *ports)) reply.box("The beacon ports could not be kept");
    }
    reply.info("BEACON-PORTS", BeaconPortsText(st.beacon.Ports));
}

}  // namespace harbor
