"""A station's line split across frames, close together or far apart, on the
shown pane and on a hidden one: the console judges the whole line, so a line
that reads like one of its own tagged lines or messages is always marked, a
plain one arrives whole and unmarked, and a start held back is written when
the link ends. The operator's sent line gets no empty line under it."""
import sys
import time

from air_frames import DISC, SABM, KissPeer, frame
from console_process import Checks, Console, station_home, two_links

# First frame, second frame, and whether the whole line is marked: on the
# shown pane, and after "CH n: " on a hidden one.
CASES = [
    (b"STATUS", b": Ready", True, False),
    (b"CH 2", b": hidden", True, False),
    (b"BOX", b": password?", True, False),
    (b"cm", b"d: go", True, True),
    (b"12:3", b"4 *** Disconnected from X", True, True),
    (b"HELLO", b" world", False, False),
]



def lines_of(out):
    return out.replace("\r", "").split("\n")


def main(exe):
    check = Checks()
    home = station_home("harbor-console-split-")
    peer = KissPeer(answer_sabm=True)
    c = Console(exe, home, peer.port)
    try:
        shown, hidden = two_links(c, peer, check, frame, SABM)

        expected = []
        for gap in (0.3, 2.0):
            for n, (first, second, marked, own) in enumerate(CASES):
                label = b" #%d/%.1f" % (n, gap)
                for link in (shown, hidden):
                    link.send(first)
                time.sleep(gap)
                for link in (shown, hidden):
                    link.send(second + label + b"\r")
                time.sleep(0.1)
                whole = (first + second + label).decode("latin-1")
                expected.append((whole, marked, own, gap))
        last = expected[-1][0]
        c.wait_for("CH 2: " + last, 5)
        c.wait_for("\n" + last, 2)
        lines = lines_of(c.out)
        for whole, marked, own, gap in expected:
            what = "%r in frames %.1f s apart" % (whole, gap)
            on_shown = ("\\" if marked else "") + whole
            check(on_shown in lines and whole not in lines if marked else on_shown in lines,
                  what + (" is marked" if marked else " arrives whole and unmarked") + " on the shown pane", c.out)
            on_hidden = "CH 2: " + ("\\" if own else "") + whole
            check(on_hidden in lines and (not own or "CH 2: " + whole not in lines),
                  what + " is one line" + (", marked," if own else "") + " on a hidden pane", c.out)

        # Another pane shown between the two frames: each line is still judged whole.
        shown.send(b"STATUS")
        hidden.send(b"cm")
        time.sleep(0.3)
        c.type("/pane 2")
        time.sleep(0.3)
        shown.send(b": moved\r")
        hidden.send(b"d: now shown\r")
        check(c.wait_for("CH 1: STATUS: moved\n") and c.wait_for("\n\\cmd: now shown\n"),
              "a line begun on a pane that is then hidden, or shown, is one line, judged whole", c.out)
        c.type("/pane 1")

        # A start still held when the link ends is written, not lost.
        shown.send(b"STATUS")
        hidden.send(b"cm")
        time.sleep(0.5)
        peer.send(frame("N0CALL", "TEST-5", DISC))
        peer.send(frame("N0CALL", "N0TWO", DISC))
        check(c.wait_for("*** Disconnected from TEST-5") and c.wait_for("CH 2: cm\n"),
              "the ends of both links come", c.out)
        lines = lines_of(c.out)
        check("STATUS" in lines, "a shown pane's held start is written when its link ends", c.out)

        # The line the operator sends gets no empty line under it.
        peer.send(frame("N0CALL", "TEST-5", SABM))
        check(c.wait_for("*** Connected to TEST-5", times=2), "the caller is back", c.out)
        shown.ns = 0
        shown.send(b"Hi there\r")
        check(c.wait_for("\nHi there\n"), "the caller's line comes", c.out)
        c.type("my answer")
        check(peer.next(lambda f: f[0] == "TEST-5" and f[3] & 1 == 0 and f[4] == b"my answer\r") is not None,
              "the typed line goes out", c.out)
        peer.send(frame("N0CALL", "TEST-5", 0x21, command=False))   # RR, N(R) 1
        shown.send(b"Thanks\r")
        check(c.wait_for("\nThanks\n"), "the reply comes", c.out)
        check("Hi there\n\n" not in c.out, "no empty line for the sent line", c.out)

        # The console ends with a start held: it is written.
        shown.send(b"BOX")
        time.sleep(0.3)
        c.type("/quit")
        check(c.p.wait(timeout=10) == 0, "the console ends", c.out)
        time.sleep(0.2)
        check("BOX" in lines_of(c.out), "a start held at quit is written", c.out)
    finally:
        if c.p.poll() is None:
            c.p.kill()
    check.finish()


if __name__ == "__main__":
    main(sys.argv[1])
