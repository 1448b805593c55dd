"""AX.25 2.2 against Dire Wolf at 9600 bd: the terminal on A's KISS port with
[Link] Version 2.2, the far station N0CALL-2 run by Dire Wolf B's data link
through its AGW port. Both ways the link comes up as 2.2 (SABME, modulo 128,
XID); with 10 % of transmissions lost everything still arrives once, in order; a Dire Wolf told the terminal is
a 2.0 station (V20) is met with SABM. In "srej" mode the far station sends its lines one at a time, each in a
transmission of its own, over air that loses a fifth of B's transmissions: a lost frame between two heard ones
leaves a gap, and the terminal asks for that frame alone with SREJ."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

TERM, FAR = "N0CALL-1", "N0CALL-2"


I_IN = re.compile(r"^MON: \S+ %s > %s \[I N\(S\)=(\d+) " % (FAR, TERM))
SREJ_OUT = re.compile(r"^MON: \S+ sent %s > %s \[SREJ(\d+)[ \]]" % (TERM, FAR))


def srej_faults(monitor):
    """What is wrong with the terminal's SREJs, read from its monitor lines with detail on: each asks for a
    frame not yet heard while a later one has been, and that frame comes after it. Returns (SREJs, faults)."""
    heard = []
    asked = []
    faults = []
    for line in monitor.split("\n"):
        m = I_IN.match(line)
        if m:
            heard.append(int(m.group(1)))
            continue
        m = SREJ_OUT.match(line)
        if not m:
            continue
        ns = int(m.group(1))
        asked.append((ns, len(heard)))
        if ns in heard:
            faults.append("SREJ%d for a frame already heard" % ns)
        if not any((h - ns) % 128 in range(1, 64) for h in heard):
            faults.append("SREJ%d with no later frame heard" % ns)
    for ns, at in asked:
        if ns not in heard[at:]:
            faults.append("frame %d asked for and never heard" % ns)
    return len(asked), faults


def paced(checks, term, agw, b):
    """The far station's lines one by one: a lost one between two heard ones is asked for alone."""
    term.send("/detail on")
    time.sleep(0.5)
    start = len(term.text())
    srej_logged = b.text().count("(SREJ ")
    want = peerlib.lines("P", 30, 60)
    for line in want:
        agw.send("D", FAR, TERM, (line + "\r").encode())
        time.sleep(0.5)
    shown = lambda: peerlib.converse_only(term.text()[start:])
    done = peerlib.wait_until(lambda: all(line in shown() for line in want), 60, 0.2)
    text = shown()
    checks.check(done and "".join(want) in text and all(text.count(line) == 1 for line in want),
                 "%d lines sent one at a time arrive once, in order" % len(want))
    asked, faults = srej_faults(term.text()[start:])
    checks.check(asked > 0 and not faults, "the terminal asks for each lost frame alone with SREJ (%d SREJ%s)"
                 % (asked, "; " + ", ".join(faults) if faults else ""))
    checks.check(b.text().count("(SREJ ") > srej_logged, "Dire Wolf logs the terminal's SREJ")
    term.send("/detail off")


def main(exe, mode="clean"):
    peerlib.require("direwolf")
    loss = 0.1 if mode == "lossy" else 0.0
    air = {"AIR_DROP": str(loss), "AIR_SEED": "11"}
    # Only B's transmissions are lost: gaps in what the terminal hears.
    b_air = dict(air, AIR_SEED="12", AIR_DROP="0.2" if mode == "srej" else str(loss))
    work = peerlib.workdir()
    checks = peerlib.Checks()
    a = b = term = agw = None
    try:
        a = peerlib.DireWolf(work, "A", kiss_port=8100, udp_in=7355, udp_out=7356, mycall="N0CALL", air_env=air,
                             modem=9600)
        extra = ("V20 " + TERM,) if mode == "v20" else ()
        b = peerlib.DireWolf(work, "B", kiss_port=8101, udp_in=7356, udp_out=7355, agw_port=8001, mycall=FAR,
                             air_env=b_air, modem=9600, extra=extra)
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

        if mode == "srej":
            paced(checks, term, agw, b)
        else:
            out_lines = peerlib.lines("T", 25, 199)
            in_lines = peerlib.lines("D", 20, 249)
            peerlib.text_both_ways(checks, term, agw, FAR, TERM, out_lines, in_lines,
                                   float(os.environ.get("PEER_WAIT", "400")))
            if mode == "lossy":
                # The simulated air loses whole transmissions, and a 2.2 window goes in one: a lost one
                # is mended by a poll, and SREJ comes only when part of a window is heard ("srej" mode).
                print("MEASURE: %d SREJ frames from the terminal in Dire Wolf's log" % b.text().count("(SREJ "),
                      flush=True)

        term.send("/cmd")
        term.send("D")
        checks.check(term.wait_for("*** Disconnected from " + FAR, 30), "terminal disconnects")
        checks.check(agw.wait("d", 10) is not None, "Dire Wolf reports the disconnect")

        if mode not in ("lossy", "srej"):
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
