"""Text beyond ASCII against a real far station: Dire Wolf B's data link on
its AGW port sends UTF-8, Latin-1 and a UTF-8 line its PACLEN cuts inside a
character; the terminal's console shows the characters, and what the
operator types goes on the air in the send charset or is refused."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

TERM, FAR = "N0CALL-1", "N0CALL-2"


def shown(term):
    # The console writes the locale's encoding: UTF-8 here.
    return term.text().encode("latin-1").decode("utf-8", "replace")


def type_utf8(term, text):
    term.proc.stdin.write(text.encode("utf-8") + b"\n")
    term.proc.stdin.flush()


def main(exe):
    peerlib.require("direwolf")
    os.environ["LC_ALL"] = "C.UTF-8"
    work = peerlib.workdir()
    checks = peerlib.Checks()
    a = b = term = agw = None
    try:
        a = peerlib.DireWolf(work, "A", kiss_port=8100, udp_in=7355, udp_out=7356, mycall="N0CALL", modem=9600)
        # PACLEN 32: the far station's long line reaches us in frames of 32 bytes.
        b = peerlib.DireWolf(work, "B", kiss_port=8101, udp_in=7356, udp_out=7355, agw_port=8001, mycall=FAR,
                             modem=9600, extra=("PACLEN 32",))
        time.sleep(1.0)
        agw = peerlib.Agw(8001)
        agw.send("X", FAR)
        reg = agw.wait("X", 5)
        checks.check(reg is not None and reg[3][:1] == b"\x01", "far station %s registered on B's AGW" % FAR)

        term = peerlib.Terminal(exe, os.path.join(work, "home"), TERM)
        term.open_tcp()
        term.send("C " + FAR)
        checks.check(term.wait_for("*** Connected to " + FAR, 60), "terminal connects to Dire Wolf")
        checks.check(agw.wait("C", 5) is not None, "Dire Wolf reports the connection")

        utf8 = "Grüße, café, 73 ☺"
        latin1 = "café, Grüße"
        # 31 ASCII bytes, then "☺": its three bytes straddle the 32-byte frames.
        cut = "x" * 31 + "☺ and more é after it"
        agw.send("D", FAR, TERM, (utf8 + "\r").encode("utf-8"))
        agw.send("D", FAR, TERM, (latin1 + "\r").encode("latin-1"))
        agw.send("D", FAR, TERM, (cut + "\r").encode("utf-8"))
        for text, what in ((utf8, "UTF-8"), (latin1, "Latin-1"), (cut, "UTF-8 cut across frames")):
            checks.check(peerlib.wait_until(lambda: text in shown(term), 30), "%s from Dire Wolf shows as %r" % (what, text))
        checks.check("\ufffd" not in peerlib.converse_only(shown(term)), "no character shown broken")
        # The monitor reads each frame by itself: the half of the cut
        # character is broken there, the frame's other characters are not.
        checks.check("MON: %s > %s [I] \ufffd and more é after it" % (FAR, TERM) in shown(term),
                     "the monitor shows the second frame's é, its broken half marked")

        type_utf8(term, "é € ☺ latin")
        checks.check(term.wait_for("cannot be sent in Latin-1", 10), "Latin-1: the line with € is refused and said")
        type_utf8(term, "é only")
        checks.check(peerlib.wait_until(lambda: b"\xe9 only\r" in agw.data(), 20), "Latin-1: é goes as E9")
        checks.check(b"latin" not in agw.data(), "the refused line never went")
        term.send("/charset send utf-8")
        type_utf8(term, "é € ☺ utf")
        want = "é € ☺ utf\r".encode("utf-8")
        checks.check(peerlib.wait_until(lambda: want in agw.data(), 20), "UTF-8: é € ☺ go as their UTF-8 bytes")

        term.send("/cmd")
        term.send("D")
        checks.check(term.wait_for("*** Disconnected from " + FAR, 30), "terminal disconnects")
    finally:
        peerlib.finish(checks, work, (term, a, b), agw, (("terminal", term, 6000), ("direwolf B", b, 4000)))
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1])
