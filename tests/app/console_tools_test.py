"""The console's /unproto, /heard and /timestamps, and the beacon's text,
destination and path from the per-user store, against a small KISS TCP peer
that records every frame the terminal sends."""
import os
import re
import sys

from air_frames import SABM, UI, KissPeer, header
from console_process import Checks, Console, station_home

def main(exe):
    check = Checks()

    home = station_home("harbor-console-tools-", "N0CALL-7")
    store_dir = os.path.join(home, "config", "HARBOR Terminal")
    os.makedirs(store_dir)
    ini = os.path.join(store_dir, "HARBOR Terminal.ini")
    # As an operator writes it by hand: a line break as \n, the path unquoted.
    with open(ini, "w") as f:
        f.write("[Beacon]\nText=Hello from the harbor\\nSecond line\nDestination=beacon\nPath=WIDE1-1, WIDE2-1\n")
    peer = KissPeer()
    c = Console(exe, home, peer.port)
    try:
        c.type("/unproto CQ hello")
        check(c.wait_for_match(re.escape("*** Open TCP or Serial first - unproto not sent")),
              "/unproto without a TNC link says so", c.out)
        c.type("/tcp")
        check(c.wait_for_match(re.escape("*** TCP connected")), "the TNC link opens", c.out)

        c.type("/unproto cq via relay,wide2-2 hello  world")
        f = peer.next(lambda f: f[3] & 0xEF == UI)
        check(f is not None and f[:3] == ("CQ", "N0CALL-7", ["RELAY", "WIDE2-2"]) and f[3] == UI
              and f[4] == b"hello  world\r" and c.wait_for_match("UNPROTO: sent to CQ via RELAY,WIDE2-2"),
              "/unproto sends a UI frame with PID F0, the text and CR, through the path", (f, c.out))
        c.type("/unproto CQ VIA RELAY,N0-CALL not this")
        check(c.wait_for_match(re.escape("*** Invalid callsign: N0-CALL")), "a bad call is named", c.out)
        c.type("/unproto TOOLONGCALL nor this")
        check(c.wait_for_match(re.escape("*** Invalid callsign: TOOLONGCALL")), "a bad destination is named", c.out)

        c.type("/beacon 1")
        f = peer.next(lambda f: f[3] & 0xEF == UI)
        check(f is not None and f[:3] == ("BEACON", "N0CALL-7", ["WIDE1-1", "WIDE2-1"])
              and f[4] == b"Hello from the harbor\r\nSecond line\r\n",
              "the beacon takes its text, destination and path from the store", (f, c.out))
        check(peer.frames.empty(), "and refused /unproto lines sent nothing", c.out)

        peer.send(header("CQ", "W1AW", command=True) + b"\x03\xf0first")
        peer.send(header("ID", "K1ABC-5", ["WIDE1-1", "WIDE2-1"], repeated=1) + b"\x03\xf0second")
        peer.send(header("CQ", "W1AW", ["RELAY"], repeated=1) + b"\x03\xf0third")
        check(c.wait_for_match("MON: W1AW > CQ \\[UI\\] third"), "the frames are heard", c.out)
        c.type("/heard")
        m = c.wait_for_match(r"HEARD: (W1AW .*)\n(?:.*\n)*?HEARD: (K1ABC-5 .*)\n")
        check(m is not None and re.fullmatch(r"W1AW +\d\d:\d\d:\d\d 2 frames via RELAY\*", m.group(1))
              and re.fullmatch(r"K1ABC-5 +\d\d:\d\d:\d\d 1 frame via WIDE1-1\*,WIDE2-1", m.group(2)),
              "/heard lists each station once, newest first, with time, frames and last path", c.out)

        c.type("/timestamps maybe")
        check(c.wait_for_match("BOX: Use /timestamps on or /timestamps off"), "/timestamps names its choices", c.out)
        c.type("/timestamps on")
        check(c.wait_for_match("TIMESTAMPS: on"), "/timestamps on", c.out)
        peer.send(header("N0CALL-7", "TEST-5", command=True) + bytes([SABM | 0x10]))
        check(c.wait_for_match(re.escape("*** Connected to TEST-5")), "a station connects", c.out)
        peer.send(header("N0CALL-7", "TEST-5", command=True) + b"\x00\xf0stamped line\r")
        check(c.wait_for_match(r"\n\d\d:\d\d stamped line\n"), "its lines start with the time", c.out)
        c.type("/timestamps off")
        peer.send(header("N0CALL-7", "TEST-5", command=True) + b"\x02\xf0plain line\r")
        check(c.wait_for_match(r"\nplain line\n"), "and no longer once timestamps are off", c.out)
        c.type("/timestamps on")
        check(c.wait_for_match("TIMESTAMPS: off\n(?:.*\n)*TIMESTAMPS: on") is not None, "on again", c.out)
        c.type("/quit")
        c.p.wait(timeout=10)
    finally:
        if c.p.poll() is None:
            c.p.kill()
    saved = open(ini, encoding="latin-1").read()
    check(re.search(r"\[Display\]\s*\nTimestamps=Yes", saved) is not None, "the choice is kept in the store", saved)
    check.finish()


if __name__ == "__main__":
    main(sys.argv[1])
