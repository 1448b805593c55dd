"""The console's /book: the address book file's entries listed, a bad line
named once, and a connect by name that runs its steps against a small KISS
TCP peer playing a node."""
import os
import re
import sys

from air_frames import DISC, SABM, UA, KissPeer, header
from console_process import Checks, Console, station_home

DM = 0x1F

BOOK = """# written by hand
NODE = MB7NOD CHANNEL 3
    send C GB7BBS
    wait connected to 30
    send LM
FAR = G9XYZ VIA RELAY,WIDE2-1
BROKEN = NOT?CALL
"""


def main(exe):
    check = Checks()
    home = station_home("harbor-console-book-", "N0CALL")
    with open(os.path.join(home, "AddressBook.txt"), "w") as f:
        f.write(BOOK)
    peer = KissPeer()
    c = Console(exe, home, peer.port)
    try:
        c.type("/book")
        check(c.wait_for_match(r"BOOK: NODE = MB7NOD, channel 3, 3 steps\n(?:.*\n)*?BOOK: FAR = G9XYZ via RELAY,WIDE2-1, "
                               r"next free channel\n"), "/book lists the entries", c.out)
        check(c.wait_for("*** AddressBook.txt, line 7: Invalid callsign: NOT?CALL: BROKEN is left out"),
              "the bad line is named with its number", c.out)
        c.type("/book")
        check(c.wait_for("BOOK: NODE", times=2), "listed again", c.out)
        check(c.out.count("line 7:") == 1, "the bad line is named once", c.out)

        c.type("/book nobody")
        check(c.wait_for('*** No entry "nobody" in AddressBook.txt'), "an unknown name is said", c.out)
        c.type("/tcp")
        check(c.wait_for("*** TCP connected"), "the TNC link opens", c.out)

        c.type("/book far")
        f = peer.next(lambda f: f[3] & 0xEF == SABM & 0xEF)
        check(f is not None and f[:3] == ("G9XYZ", "N0CALL", ["RELAY", "WIDE2-1"]),
              "/book NAME connects by the entry's path", (f, c.out))
        peer.send(header("N0CALL", "G9XYZ", ["WIDE2-1", "RELAY"], repeated=2, command=False) + bytes([DM]))
        check(c.wait_for("*** Connection refused by G9XYZ"), "and that one refuses", c.out)

        c.type("/book node")
        f = peer.next(lambda f: f[0] == "MB7NOD" and f[3] & 0xEF == SABM & 0xEF)
        check(f is not None, "the node is called", c.out)
        peer.send(header("N0CALL", "MB7NOD", command=False) + bytes([UA]))
        f = peer.next(lambda f: f[0] == "MB7NOD" and f[3] & 1 == 0)
        check(f is not None and f[4] == b"C GB7BBS\r", "once up, the first step is sent", (f, c.out))
        # N(R) 1: the first line is acknowledged, so the next may go.
        peer.send(header("N0CALL", "MB7NOD") + b"\x20\xf0*** Connected to GB7BBS\r")
        f = peer.next(lambda f: f[0] == "MB7NOD" and f[3] & 1 == 0)
        check(f is not None and f[4] == b"LM\r", "after the wait, the next line", (f, c.out))
        check(c.wait_for("*** NODE: script done"), "the script ends on its channel's pane, shown", c.out)
        peer.send(header("N0CALL", "MB7NOD", command=False) + bytes([0x41]))   # RR 2: all arrived
        c.type("/quit")
        f = peer.next(lambda f: f[0] == "MB7NOD" and f[3] & 0xEF == DISC & 0xEF)
        check(f is not None, "leaving ends the link", c.out)
        peer.send(header("N0CALL", "MB7NOD", command=False) + bytes([UA]))
        check(c.p.wait(timeout=10) == 0, "the console ends", c.out)
    finally:
        if c.p.poll() is None:
            c.p.kill()
    check.finish()


if __name__ == "__main__":
    main(sys.argv[1])
