"""/quit with a line the far station never acknowledged: the console waits
for progress, then disconnects, and the characters not sent are told once,
whether the far station answers the DISC or not."""
import sys

from air_frames import DISC, SABM, UA, KissPeer, frame
from console_process import Checks, Console, station_home


def main(exe):
    check = Checks()
    home = station_home("harbor-console-quit-")
    peer = KissPeer(answer_sabm=True)
    c = Console(exe, home, peer.port)
    try:
        c.type("/tcp")
        check(c.wait_for("*** TCP connected"), "the TNC link opens", c.out)
        c.type("C N0TWO")
        check(c.wait_for("*** Connected to N0TWO"), "channel 1 is up", c.out)
        c.type("unacked line")
        c.type("/quit")
        disc = peer.next(lambda f: f[0] == "N0TWO" and f[3] & 0xEF == DISC & 0xEF, 90)
        if disc is not None:
            peer.send(frame("N0CALL", "N0TWO", UA, command=False))
        check(c.p.wait(timeout=30) == 0, "the console ends", c.out)
        check(c.out.count("characters not sent") == 1, "the characters not sent are told once", c.out)
    finally:
        if c.p.poll() is None:
            c.p.kill()
    check.finish()


if __name__ == "__main__":
    main(sys.argv[1])
