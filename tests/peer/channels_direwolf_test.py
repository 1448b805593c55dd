"""Three links at once against Dire Wolf: channel 1, 2 and 3 of the terminal
to three far callsigns registered on Dire Wolf B's AGW port, over a channel
that loses transmissions; each far station hears only its own channel."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

TERM = "N0CALL-1"
FARS = ["N0CALL-2", "N0CALL-3", "N0CALL-4"]


def pattern(n, seed):
    return "".join(chr(ord("A") + (seed + i * 7) % 26) for i in range(n))


def main(exe, loss=0.1, size=2000, modem=9600):
    peerlib.require("direwolf")
    air = {"AIR_DROP": str(loss), "AIR_SEED": "21"}
    work = peerlib.workdir()
    checks = peerlib.Checks()
    a = b = term = agw = None
    try:
        a = peerlib.DireWolf(work, "A", kiss_port=8100, udp_in=7355, udp_out=7356, mycall="N0CALL", air_env=air,
                             modem=modem)
        b = peerlib.DireWolf(work, "B", kiss_port=8101, udp_in=7356, udp_out=7355, agw_port=8001, mycall=FARS[0],
                            air_env=dict(air, AIR_SEED="22"), modem=modem)
        time.sleep(1.0)
        agw = peerlib.Agw(8001)
        for far in FARS:
            agw.send("X", far)
            reg = agw.wait("X", 5)
            checks.check(reg is not None and reg[3][:1] == b"\x01", "far station %s registered" % far)
        term = peerlib.Terminal(exe, os.path.join(work, "home"), TERM)
        term.open_tcp()
        for n, far in enumerate(FARS, start=1):
            term.send("/pane %d" % n)
            term.send("C " + far)
            checks.check(term.wait_for("*** Connected to " + far, 60), "channel %d connects to %s" % (n, far))
        out = {far: "<%s>" % far + pattern(size, i) for i, far in enumerate(FARS)}
        back = {far: "[%s]" % far + pattern(size, i + 5) for i, far in enumerate(FARS)}
        for n, far in enumerate(FARS, start=1):
            term.send("/pane %d" % n)
            term.send(out[far])
            agw.send("D", far, TERM, (back[far] + "\r").encode())

        def heard(far):
            agw.poll()
            return b"".join(e[3] for e in agw.events if e[0] == "D" and e[1] == TERM and e[2] == far)

        def shown(n):
            # Pane 3 is shown: its text comes plain; the others' on "CH n: " lines.
            lines = term.text().split("\n")
            if n == len(FARS):
                return "".join(l for l in lines if not l.startswith(("MON: ", "STATUS: ", "BOX: ", "BEACON: ", "ALERT: ", "CH ")))
            return "".join(l[len("CH n: "):] for l in lines if l.startswith("CH %d: " % n))

        def arrived():
            return all(back[f] in shown(n) for n, f in enumerate(FARS, start=1))

        done = peerlib.wait_until(lambda: all(heard(f) == (out[f] + "\r").encode() for f in FARS) and arrived(),
                                  300, 0.3)
        for n, far in enumerate(FARS, start=1):
            checks.check(heard(far) == (out[far] + "\r").encode(),
                         "%s hears exactly its own channel's %d characters" % (far, len(out[far]) + 1))
            checks.check(back[far] in shown(n), "the text of %s is shown on its own pane" % far)
        checks.check(done, "all directions completed")
        for n, far in enumerate(FARS, start=1):
            term.send("/pane %d" % n)
            term.send("/disconnect")
        for far in FARS:
            checks.check(term.wait_for("*** Disconnected from " + far, 40), "%s disconnected cleanly" % far)
    finally:
        peerlib.finish(checks, work, (term, a, b), agw, (("terminal", term, 6000), ("direwolf B", b, 3000)))
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1], *(float(x) for x in sys.argv[2:3]))
