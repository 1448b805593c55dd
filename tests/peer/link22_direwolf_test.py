"""AX.25 2.2 against Dire Wolf at 9600 bd: the terminal on A's KISS port with
[Link] Version 2.2, the far station N0CALL-2 run by Dire Wolf B's data link
through its AGW port. Both ways the link comes up as 2.2 (SABME, modulo 128,
XID); with 10 % of transmissions lost everything still arrives once, in order; a Dire Wolf told the terminal is
a 2.0 station (V20) is met with SABM."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

TERM, FAR = "N0CALL-1", "N0CALL-2"


def lines(prefix, count, width):
    return ["%s%03d " % (prefix, i) + ("%s" % prefix * width)[:width - 5] for i in range(count)]


def main(exe, mode="clean"):
    peerlib.require("direwolf")
    loss = 0.1 if mode == "lossy" else 0.0
    air = {"AIR_DROP": str(loss), "AIR_SEED": "11"}
    work = peerlib.workdir()
    checks = peerlib.Checks()
    a = b = term = agw = None
    try:
        a = peerlib.DireWolf(work, "A", kiss_port=8100, udp_in=7355, udp_out=7356, mycall="N0CALL", air_env=air,
                             modem=9600)
        extra = ("V20 " + TERM,) if mode == "v20" else ()
        b = peerlib.DireWolf(work, "B", kiss_port=8101, udp_in=7356, udp_out=7355, agw_port=8001, mycall=FAR,
                             air_env=dict(air, AIR_SEED="12"), modem=9600, extra=extra)
        time.sleep(1.0)
        agw = peerlib.Agw(8001)
        agw.send("X", FAR)
        reg = agw.wait("X", 5)
        checks.check(reg is not None and reg[3][:1] == b"\x01", "far station %s registered on B's AGW" % FAR)

        term = peerlib.Terminal(exe, os.path.join(work, "home"), TERM)
        term.send("/link version 2.2")
        term.send("/link maxframe 32")
        term.send("/link paclen 256")
        checks.check(term.wait_for("MaxFrame 32, PacLen 256", 10) and term.wait_for("AX.25 2.2", 1),
                     "the terminal takes version 2.2, MaxFrame 32, PacLen 256")
        term.open_tcp()

        term.send("C " + FAR)
        checks.check(term.wait_for("*** Connected to " + FAR, 60), "terminal connects to Dire Wolf")
        checks.check(agw.wait("C", 5) is not None, "Dire Wolf reports the connection")
        time.sleep(1.0)
        log = b.text()
        # Dire Wolf takes SABME even from a station it holds to 2.0 itself.
        checks.check("Connected to %s.  (v2.2)" % TERM in log, "Dire Wolf's log says v2.2")
        checks.check("(XID res" in log and "Window-Size-Rx=32" in log, "Dire Wolf answers the XID")

        out_lines = lines("T", 25, 199)
        in_lines = lines("D", 20, 249)
        for line in out_lines:
            term.send(line)
        for line in in_lines:
            agw.send("D", FAR, TERM, (line + "\r").encode())
        start = time.time()
        want_out = "".join(l + "\r" for l in out_lines).encode()
        want_in = "".join(in_lines)
        done = peerlib.wait_until(lambda: agw.data() == want_out and want_in in peerlib.converse_only(term.text()),
                                  float(os.environ.get("PEER_WAIT", "400")), 0.2)
        got = agw.data()
        checks.check(got == want_out, "%d characters reach Dire Wolf in order (%d received)"
                     % (len(want_out), len(got)))
        checks.check(want_in in peerlib.converse_only(term.text()),
                     "%d characters from Dire Wolf are shown" % len(want_in))
        checks.check(done, "both directions completed")
        print("MEASURE: %d characters each way in %.1f s" % (len(want_out), time.time() - start), flush=True)
        if mode == "lossy":
            # Dire Wolf's SREJs as the terminal's monitor shows them, ours as Dire Wolf logs them.
            srej = term.text().count("[S] &HD") + b.text().count("(SREJ ")
            print("MEASURE: %d SREJ frames seen" % srej, flush=True)
            # The simulated air loses whole transmissions, and a 2.2 window goes in one: a lost one
            # is mended by a poll, and SREJ comes only when part of a window is heard.

        term.send("/cmd")
        term.send("D")
        checks.check(term.wait_for("*** Disconnected from " + FAR, 30), "terminal disconnects")
        checks.check(agw.wait("d", 10) is not None, "Dire Wolf reports the disconnect")

        if mode != "lossy":
            # Dire Wolf calls: SABME, taken as 2.2; held to 2.0 (V20) it calls with SABM.
            want = "(v2.0)" if mode == "v20" else "(v2.2)"
            before = len(b.text())
            tbefore = len(term.text())
            agw.send("C", FAR, TERM)
            checks.check(peerlib.wait_until(lambda: ("*** Connected to " + FAR) in term.text()[tbefore:], 30),
                         "Dire Wolf's call is accepted")
            checks.check(agw.wait("C", 10) is not None, "Dire Wolf reports it is connected")
            time.sleep(1.0)
            checks.check(("Connected to %s.  %s" % (TERM, want)) in b.text()[before:], "Dire Wolf's call is " + want)
            agw.send("D", FAR, TERM, b"called you\r")
            checks.check(term.wait_for("called you", 20), "text from the caller is shown")
            agw.send("d", FAR, TERM)
            checks.check(peerlib.wait_until(lambda: ("*** Disconnected from " + FAR) in term.text()[tbefore:], 20),
                         "the caller's disconnect ends the link")
    finally:
        peerlib.finish(checks, work, (term, a, b), agw, (("terminal", term, 6000), ("direwolf B", b, 6000)))
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "clean")
