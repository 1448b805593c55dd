"""The console against a small KISS TCP peer: channel 1's notices are tagged
CH 1 while another pane is shown, and the TNC link going away or closed by
hand ends the links of every channel, so that a new call on pane 2
afterwards sends a SABM."""
import os
import socket
import sys
import time

from air_frames import SABM, DISC, UA, KissPeer, frame
from console_process import Checks, Console, station_home



def sent(peer, dest, control):
    """Whether the terminal sends `dest` a frame of this kind (P/F aside) within 5 s."""
    return peer.next(lambda f: f[0] == dest and f[3] & 0xEF == control & 0xEF) is not None


def main(exe):
    check = Checks()

    home = station_home("harbor-console-channels-")
    peer = KissPeer(answer_sabm=True)
    c = Console(exe, home, peer.port)
    try:
        c.type("/tcp")
        check(c.wait_for("*** TCP connected"), "the TNC link opens", c.out)
        c.type("/pane 2")
        c.type("C N0TWO")
        check(sent(peer, "N0TWO", SABM) and c.wait_for("*** Connected to N0TWO"), "a link on channel 2", c.out)
        peer.send(frame("N0CALL", "TEST-5", SABM))
        check(c.wait_for("CH 1: *** Connected to TEST-5"),
              "a caller on channel 1 while pane 2 is shown is told on CH 1", c.out)
        check("\n*** Connected to TEST-5" not in c.out, "and not as pane 2's own line", c.out)
        # A line cut over three frames on the hidden pane 1 is one console line.
        for ns, part in enumerate((b"part one ", b"part two ", b"end\r", b"c", b"md: not ours\r")):
            peer.send(frame("N0CALL", "TEST-5", ns << 1, part))
            time.sleep(0.05)
        check(c.wait_for("CH 1: part one part two end\n"), "a station's line cut into frames stays one line", c.out)
        check(c.wait_for("CH 1: \\cmd: not ours\n"), "and a prompt-like line begun in one frame is still marked",
              c.out)
        # The same on the shown pane, though a monitor line comes with each frame.
        c.type("/pane 1")
        for ns, part in ((5, b"shown one "), (6, b"shown two "), (7, b"shown end\r")):
            peer.send(frame("N0CALL", "TEST-5", ns << 1, part))
            time.sleep(0.05)
        check(c.wait_for("\nshown one shown two shown end\n"), "a line cut into frames on the shown pane stays one line",
              c.out)
        check(c.wait_for("MON: TEST-5 > N0CALL [I] shown end"), "and the monitor lines still come", c.out)
        c.type("/pane 2")

        peer.conn.shutdown(socket.SHUT_RDWR)   # the TNC goes away under both links
        check(c.wait_for("CH 1: *** Link to TEST-5 ended"), "channel 1's link ends in pane 1", c.out)
        check(c.wait_for("link to N0TWO ended"), "channel 2's link ends in pane 2", c.out)
        c.type("/tcp")   # the operator stops the reconnecting
        c.type("/tcp")
        check(c.wait_for("*** TCP connected", 12, times=2), "the TNC link opens again", c.out)
        c.type("C N0TWO")
        check(sent(peer, "N0TWO", SABM), "a new call on pane 2 sends a SABM", c.out)
        check(c.wait_for("*** Connected to N0TWO", times=2), "and the link comes up", c.out)

        # Closing the TNC link by hand with no link on channel 1: channel 2's link ends with a DISC.
        c.type("/tcp")
        check(sent(peer, "N0TWO", DISC), "the far station on channel 2 hears a DISC", c.out)
        check(c.wait_for("*** TCP disconnected - link to N0TWO ended"), "pane 2 says its link ended", c.out)
        c.type("/tcp")
        check(c.wait_for("*** TCP connected", 12, times=3), "the TNC link opens a third time", c.out)
        c.type("C N0TWO")
        check(sent(peer, "N0TWO", SABM), "a new call on pane 2 sends a SABM again", c.out)
        c.type("/quit")
        c.p.wait(timeout=10)
    finally:
        if c.p.poll() is None:
            c.p.kill()
    end_of_input(exe, home, check)
    quit_while_sending_a_file(exe, home, check)
    command_mode_on_a_busy_channel_1(exe, home, check)
    check.finish()


def caller_connected(exe, home, check, what):
    """A fresh console on a fresh KISS peer, with TEST-5 connected to it on channel 1."""
    peer = KissPeer(answer_sabm=True)
    c = Console(exe, home, peer.port)
    c.type("/tcp")
    check(c.wait_for("*** TCP connected"), "the TNC link opens " + what, c.out)
    peer.send(frame("N0CALL", "TEST-5", SABM))
    check(c.wait_for("*** Connected to TEST-5"), "a caller is connected " + what, c.out)
    return peer, c


def quit_while_sending_a_file(exe, home, check):
    """/quit does not wait for a file being sent: the far station hears DISC at once."""
    path = os.path.join(home, "big.bin")
    with open(path, "wb") as f:
        f.write(b"x" * 60000)
    peer, c = caller_connected(exe, home, check, "for the file")
    try:
        c.type("/send " + path)
        start = peer.next(lambda f: f[3] & 1 == 0 and f[4].startswith(b"\x05\x01"))
        check(start is not None, "the transfer starts (never acknowledged here)", c.out)
        c.type("/quit")
        check(sent(peer, "TEST-5", DISC), "/quit sends DISC without waiting for the file", c.out)
        peer.send(frame("N0CALL", "TEST-5", UA, command=False))
        check(c.p.wait(timeout=5) == 0, "and the console ends", c.out)
    finally:
        if c.p.poll() is None:
            c.p.kill()


def end_of_input(exe, home, check):
    """Input that ends while a line is unacknowledged: the line is not lost, and the far station hears DISC."""
    peer, c = caller_connected(exe, home, check, "for the last session")
    try:
        c.p.stdin.write(b"last words")   # no line break before the end
        c.p.stdin.close()
        line = peer.next(lambda f: f[1] == "N0CALL" and f[3] & 1 == 0)
        check(line is not None and line[4] == b"last words\r", "the line typed before the end goes out", c.out)
        check(peer.next(lambda f: f[3] & 0xEF == DISC, 1.5) is None, "no DISC while it is unacknowledged", c.out)
        peer.send(frame("N0CALL", "TEST-5", 0x21, command=False))   # RR, N(R) 1
        check(sent(peer, "TEST-5", DISC), "once it is, the caller hears DISC", c.out)
        peer.send(frame("N0CALL", "TEST-5", UA, command=False))
        check(c.p.wait(timeout=5) == 0, "and the console ends", c.out)
    finally:
        if c.p.poll() is None:
            c.p.kill()


def command_mode_on_a_busy_channel_1(exe, home, check):
    """/cmd then a line that is no command: it goes to the caller as text. A second caller
    is refused, and pane 1 says so (tagged while pane 2 is shown) and the monitor too."""
    peer, c = caller_connected(exe, home, check, "for command mode")
    try:
        c.type("/cmd")
        c.type("did you get it")
        line = peer.next(lambda f: f[0] == "TEST-5" and f[3] & 1 == 0)
        check(line is not None and line[4] == b"did you get it\r", "the line goes to the caller as text", c.out)
        check(c.wait_for("*** Not a local command: sent to TEST-5 as text"), "and the pane says so", c.out)
        c.type("/pane 2")
        peer.send(frame("N0CALL", "W2FAR-8", SABM))
        check(sent(peer, "W2FAR-8", 0x1F), "the second caller hears DM", c.out)
        check(c.wait_for("CH 1: *** W2FAR-8 called and was refused: channel 1 is busy"),
              "pane 1 says who was refused and why", c.out)
        check(c.wait_for("MON: *** W2FAR-8 called and was refused: channel 1 is busy"), "and so does the monitor",
              c.out)
        peer.send(frame("N0CALL", "TEST-5", 0x21, command=False))   # RR, N(R) 1
        c.type("/quit")
        check(sent(peer, "TEST-5", DISC), "/quit releases the caller", c.out)
        peer.send(frame("N0CALL", "TEST-5", UA, command=False))
        check(c.p.wait(timeout=5) == 0, "and the console ends", c.out)
    finally:
        if c.p.poll() is None:
            c.p.kill()


if __name__ == "__main__":
    main(sys.argv[1])
