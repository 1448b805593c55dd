"""The terminal's own AX.25 link against Dire Wolf's: two Dire Wolfs on a
simulated channel, the terminal on A's KISS port, the far station N0CALL-2
run by Dire Wolf B's data link through its AGW port."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

TERM, FAR = "N0CALL-1", "N0CALL-2"


def main(exe, loss=0.0, window=False):
    peerlib.require("direwolf")
    air = {"AIR_DROP": str(loss), "AIR_SEED": "11"}
    scale = 1 if loss == 0 or window else 0.4
    work = peerlib.workdir()
    checks = peerlib.Checks()
    a = b = term = agw = None
    try:
        # The clean run only checks the link's behaviour: 9600 bd keeps it short.
        # The lossy run keeps 1200 bd, where resends and polls meet real air time.
        # With the window (MaxFrame 4, PacLen 256 on both sides) the lossy run is at 9600 bd too.
        modem = 9600 if loss == 0 or window else 1200
        a = peerlib.DireWolf(work, "A", kiss_port=8100, udp_in=7355, udp_out=7356, mycall="N0CALL", air_env=air,
                             modem=modem)
        b = peerlib.DireWolf(work, "B", kiss_port=8101, udp_in=7356, udp_out=7355, agw_port=8001, mycall=FAR,
                            air_env=dict(air, AIR_SEED="12"), modem=modem,
                            extra=("MAXFRAME 4", "PACLEN 256") if window else ())
        time.sleep(1.0)
        agw = peerlib.Agw(8001)
        agw.send("X", FAR)
        reg = agw.wait("X", 5)
        checks.check(reg is not None and reg[3][:1] == b"\x01", "far station %s registered on B's AGW" % FAR)

        term = peerlib.Terminal(exe, os.path.join(work, "home"), TERM)
        if window:
            term.send("/link maxframe 4")
            term.send("/link paclen 256")
            checks.check(term.wait_for("LINK: MaxFrame 4, PacLen 256", 10), "the terminal takes MaxFrame 4, PacLen 256")
        term.open_tcp()

        # The terminal calls.
        term.send("C " + FAR)
        checks.check(term.wait_for("*** Connected to " + FAR, 60), "terminal connects to Dire Wolf")
        checks.check(agw.wait("C", 5) is not None, "Dire Wolf reports the connection")

        out_lines = peerlib.lines("T", int(25 * scale), 199)   # 25 x 200 characters = 5000, CR included
        in_lines = peerlib.lines("D", int(20 * scale), 249)    # 20 x 250 characters = 5000
        peerlib.text_both_ways(checks, term, agw, FAR, TERM, out_lines, in_lines,
                               float(os.environ.get("PEER_WAIT", "600")))

        term.send("/cmd")
        term.send("D")
        checks.check(term.wait_for("*** Disconnected from " + FAR, 30), "terminal disconnects")
        checks.check(agw.wait("d", 10) is not None, "Dire Wolf reports the disconnect")

        # Dire Wolf calls: SABME first, the terminal's DM makes it fall back to SABM.
        before = len(term.text())
        agw.send("C", FAR, TERM)
        checks.check(peerlib.wait_until(lambda: ("*** Connected to " + FAR) in term.text()[before:], 30),
                     "Dire Wolf's call is accepted")
        checks.check(agw.wait("C", 10) is not None, "Dire Wolf reports it is connected")
        log = b.text()
        checks.check("v2.0" in log or "Trying v2.0" in log or "doesn't understand AX.25 v2.2" in log,
                     "Dire Wolf fell back to version 2.0 after the DM")
        agw.send("D", FAR, TERM, b"called you\r")
        checks.check(term.wait_for("called you", 20), "text from the caller is shown")
        term.send("answer")
        checks.check(peerlib.wait_until(lambda: b"answer\r" in agw.data(), 20), "the answer reaches the caller")
        agw.send("d", FAR, TERM)
        checks.check(peerlib.wait_until(lambda: ("*** Disconnected from " + FAR) in term.text()[before:], 20),
                     "the caller's disconnect ends the link")
    finally:
        peerlib.finish(checks, work, (term, a, b), agw, (("terminal", term, 6000), ("direwolf B", b, 6000)))
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 0.0, "window" in sys.argv[3:])
