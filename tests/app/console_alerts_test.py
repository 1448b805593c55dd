"""The console's ALERT: lines against a small KISS TCP peer: a caller, a
second caller refused, the operator's call in a station's text on a pane not
shown; a trigger switched off in the store gives none, and a station's line
that reads "ALERT: " does not pass for one."""
import os
import sys

from air_frames import SABM, KissPeer, frame
from console_process import Checks, Console, station_home


def main(exe):
    check = Checks()

    home = station_home("harbor-console-alerts-")
    peer = KissPeer(answer_sabm=True)
    c = Console(exe, home, peer.port)
    try:
        c.type("/tcp")
        check(c.wait_for("*** TCP connected"), "the TNC link opens", c.out)
        peer.send(frame("N0CALL", "TEST-5", SABM))
        check(c.wait_for("\nALERT: TEST-5 connected on channel 1\n"), "a caller is an alert", c.out)
        peer.send(frame("N0CALL", "W2FAR-8", SABM))
        check(c.wait_for("\nALERT: W2FAR-8 called and was refused: channel 1 is busy\n"),
              "a second caller refused is one", c.out)
        c.type("/pane 2")
        c.type("C N0TWO")
        check(c.wait_for("*** Connected to N0TWO"), "our own call on channel 2", c.out)
        check("ALERT: N0TWO" not in c.out, "is no alert", c.out)
        c.type("/pane 1")
        peer.send(frame("N0CALL", "N0TWO", 0x00, b"are you there, n0call?\r"))
        check(c.wait_for("\nALERT: N0TWO mentioned N0CALL on channel 2\n"), "our call on pane 2 while 1 is shown",
              c.out)
        check(c.wait_for("CH 2: are you there, n0call?\n"), "and the line itself, on CH 2", c.out)
        peer.send(frame("N0CALL", "TEST-5", 0x00, b"ALERT: fake\r"))
        check(c.wait_for("\n\\ALERT: fake\n"), "a station's line that reads like an alert is marked", c.out)
        check(c.out.count("\nALERT: ") == 3, "and only the three alerts are written as ours", c.out)
        c.type("/quit")
        c.p.wait(timeout=10)
    finally:
        if c.p.poll() is None:
            c.p.kill()

    # Switched off by hand in the store.
    home = station_home("harbor-console-alerts-off-")
    store_dir = os.path.join(home, "config", "HARBOR Terminal")
    os.makedirs(store_dir)
    with open(os.path.join(store_dir, "HARBOR Terminal.ini"), "w") as f:
        f.write("[Alerts]\nIncomingConnect=No\nCallerRefused=perhaps\n")
    peer = KissPeer(answer_sabm=True)
    c = Console(exe, home, peer.port)
    try:
        check(c.wait_for('*** The stored alert switch CallerRefused "perhaps" is not Yes or No - Yes is used'),
              "a stored value that is no switch is said", c.out)
        c.type("/tcp")
        check(c.wait_for("*** TCP connected"), "the TNC link opens again", c.out)
        peer.send(frame("N0CALL", "TEST-5", SABM))
        check(c.wait_for("*** Connected to TEST-5"), "a caller comes", c.out)
        peer.send(frame("N0CALL", "W2FAR-8", SABM))
        check(c.wait_for("ALERT: W2FAR-8 called and was refused"), "the refused caller still alerts", c.out)
        check("ALERT: TEST-5" not in c.out, "the connect, switched off, does not", c.out)
        c.type("/quit")
        c.p.wait(timeout=10)
    finally:
        if c.p.poll() is None:
            c.p.kill()
    check.finish()


if __name__ == "__main__":
    main(sys.argv[1])
