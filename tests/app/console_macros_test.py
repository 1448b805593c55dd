"""The console's /macro N and /macros: the texts from the per-user store, their
fields filled in, lines typed on the shown pane and "/" lines run as console
commands, against a small KISS TCP peer that records every frame sent."""
import os
import re
import sys

from air_frames import SABM, frame, KissPeer
from console_process import Checks, Console, ended, station_home


def main(exe):
    check = Checks()
    home = station_home("harbor-console-macros-", "N0CALL")
    store_dir = os.path.join(home, "config", "HARBOR Terminal")
    os.makedirs(store_dir)
    ini = os.path.join(store_dir, "HARBOR Terminal.ini")
    with open(ini, "w") as f:
        f.write("[Macros]\n"
                "F1=Hello {CALL} de {MYCALL}\\nQTH on channel {CHANNEL}\n"
                "ShiftF2=/pane 2\\nC K2XYZ\n"
                "F6=/quit\\nnot typed\n"
                "F7=//EX\n")
    peer = KissPeer()
    c = Console(exe, home, peer.port)
    try:
        c.type("/macros")
        m = c.wait_for_match(r"MACRO: F1 (.*)\n(?:.*\n)*?MACRO: F6 (.*)\n(?:.*\n)*?MACRO: F7 (.*)\n"
                             r"(?:.*\n)*?MACRO: Shift\+F2 (.*)\n")
        check(m is not None and m.group(1) == "Hello {CALL} de {MYCALL}\\nQTH on channel {CHANNEL}"
              and m.group(2) == "/quit\\nnot typed" and m.group(3) == "//EX" and m.group(4) == "/pane 2\\nC K2XYZ",
              "/macros lists each macro set on one line, F keys then Shift", c.out)
        check("MACRO: F2" not in c.out, "an empty one is left out", c.out)

        c.type("/tcp")
        check(c.wait_for("*** TCP connected"), "the TNC link opens", c.out)
        peer.send(frame("N0CALL", "TEST-5", SABM | 0x10))
        check(c.wait_for("*** Connected to TEST-5"), "a station connects on channel 1", c.out)
        c.type("/macro 1")
        f = peer.next(lambda f: f[3] & 1 == 0)
        check(f is not None and f[:2] == ("TEST-5", "N0CALL")
              and f[4] == b"Hello TEST-5 de N0CALL\rQTH on channel 1\r",
              "/macro 1 types its lines to the far station, fields filled in", (f, c.out))
        check(c.wait_for("\nHello TEST-5 de N0CALL\nQTH on channel 1\n"), "and the console shows them typed", c.out)
        peer.send(frame("N0CALL", "TEST-5", 0x01 | (1 << 5), command=False))

        c.type("/macro S2")
        f = peer.next(lambda f: f[3] & 0xEF == SABM & 0xEF)
        check(f is not None and f[:2] == ("K2XYZ", "N0CALL"), "/macro S2 shows pane 2 and calls from there", (f, c.out))

        c.type("/macro 5")
        check(c.wait_for("*** Macro F5 is empty"), "an empty macro says so", c.out)
        c.type("/macro 13")
        check(c.wait_for("BOX: Use /macro N: 1 to 12 for F1 to F12, S1 to S12 with Shift"), "a bad number is named",
              c.out)
        c.type("/macro 6")
        check(c.wait_for("BOX: A macro does not run /quit") and c.wait_for("*** Macro F6 stopped at line 1 of 2"),
              "a macro's /quit does not end the console", c.out)
        c.type("/pane 1")
        c.type("/macro 7")
        f = peer.next(lambda f: f[3] & 1 == 0 and f[0] == "TEST-5", seconds=8)
        check(f is not None and f[4] == b"/EX\r", "// types a line starting with /", (f, c.out))
        peer.send(frame("N0CALL", "TEST-5", 0x01 | (2 << 5), command=False))
        check(c.out.count("not typed") == 1 and not any(f[4] == b"not typed\r" for f in list(peer.frames.queue)),
              "nor is the line after it typed (it shows in the /macros list only)", c.out)
        ended(c, check)
    finally:
        if c.p.poll() is None:
            c.p.kill()
    check.finish()


if __name__ == "__main__":
    main(sys.argv[1])
