"""Two terminals with their own program folders talk through harbor-kisshub,
on a clean channel and on one that loses and delays frames."""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402


def pattern(n, seed):
    return "".join(chr(ord("A") + (seed + i * 7) % 26) for i in range(n))


def session(exe, hub_exe, work, loss, delay, checks):
    label = "loss %.2f, delay %d ms" % (loss, delay)
    hub = peerlib.Process([hub_exe, "--loss", str(loss), "--delay-ms", str(delay), "--seed", "3"], "hub")
    a = b = None
    try:
        if not hub.wait_for("listening", 5):
            raise RuntimeError("hub did not start: " + hub.text())
        a = peerlib.Terminal(exe, os.path.join(work, "a"), "N0CALL-1")
        b = peerlib.Terminal(exe, os.path.join(work, "b"), "N0CALL-2")
        for t in (a, b):
            t.send("/tcp")
            checks.check(t.wait_for("STATUS: TCP connected", 10), "%s: terminal reaches the hub" % label)
        a.send("C N0CALL-2")
        up = a.wait_for("*** Connected to N0CALL-2", 40) and b.wait_for("*** Connected to N0CALL-1", 5)
        checks.check(up, "%s: A connects to B" % label)
        text_a = "<A>" + pattern(2000, 1)
        text_b = "<B>" + pattern(2000, 5)
        a.send(text_a)
        b.send(text_b)
        arrived = peerlib.wait_until(lambda: text_a in peerlib.converse_only(b.text())
                                     and text_b in peerlib.converse_only(a.text()), 240, 0.2)
        checks.check(arrived, "%s: 2000 characters each way arrive intact" % label)
        a.send("/cmd")
        a.send("D")
        down = a.wait_for("*** Disconnected from N0CALL-2", 40) and b.wait_for("*** Disconnected from N0CALL-1", 5)
        checks.check(down, "%s: disconnect ends the link on both sides" % label)
        if not (up and arrived and down):
            print("--- A ---\n%s\n--- B ---\n%s" % (a.text()[-3000:], b.text()[-3000:]))
    finally:
        for p in (a, b, hub):
            if p:
                p.stop()


def typed_lines_and_reconnect(exe, hub_exe, work, checks):
    """A types line after line while B floods text at it: every typed line
    arrives once, whole and in order. Then the hub goes away and comes back:
    A says so once and is on the air again by itself."""
    hub_args = [hub_exe, "--loss", "0.05", "--delay-ms", "50", "--seed", "5"]
    hub = peerlib.Process(hub_args, "hub")
    a = b = None
    try:
        if not hub.wait_for("listening", 5):
            raise RuntimeError("hub did not start: " + hub.text())
        a = peerlib.Terminal(exe, os.path.join(work, "ta"), "N0CALL-1")
        b = peerlib.Terminal(exe, os.path.join(work, "tb"), "N0CALL-2")
        for t in (a, b):
            t.send("/tcp")
            checks.check(t.wait_for("STATUS: TCP connected", 10), "typing: terminal reaches the hub")
        a.send("C N0CALL-2")
        up = a.wait_for("*** Connected to N0CALL-2", 40) and b.wait_for("*** Connected to N0CALL-1", 5)
        checks.check(up, "typing: A connects to B")
        typed = ["line-%02d %s end" % (i, pattern(40 + 13 * i, i)) for i in range(20)]
        for i in range(20):
            b.send("flood-%02d %s" % (i, pattern(150, i + 3)))
            a.send(typed[i])
            time.sleep(0.05)
        stream = "".join(typed)   # what B shows of A, line ends left out
        arrived = peerlib.wait_until(lambda: stream in peerlib.converse_only(b.text()), 240, 0.2)
        once = peerlib.converse_only(b.text()).count("line-") == len(typed)
        checks.check(arrived and once,
                     "typing: every typed line arrives once, whole and in order, whatever came meanwhile")

        a.send("/pane 2")
        b.send("STATUS: for pane one")
        checks.check(a.wait_for("CH 1: STATUS: for pane one", 30),
                     "panes: text for a pane not shown comes on a line of its own starting CH n")

        hub.stop()
        checks.check(a.wait_for("STATUS: TNC link lost - reconnecting", 10), "reconnect: the loss is said")
        hub = peerlib.Process(hub_args, "hub")
        back = hub.wait_for("listening", 5) and peerlib.wait_until(
            lambda: a.text().count("STATUS: TCP connected") >= 2, 25, 0.2)
        checks.check(back, "reconnect: the terminal is back on the hub by itself")
        checks.check(a.text().count("TNC link lost - reconnecting") == 2, "reconnect: said once (line and status)")
        if not (up and arrived and back):
            print("--- A ---\n%s\n--- B ---\n%s" % (a.text()[-3000:], b.text()[-3000:]))
    finally:
        for p in (a, b, hub):
            if p:
                p.stop()


def main(exe, hub_exe):
    work = peerlib.workdir()
    checks = peerlib.Checks()
    session(exe, hub_exe, work, 0.0, 0, checks)
    session(exe, hub_exe, work, 0.1, 100, checks)
    typed_lines_and_reconnect(exe, hub_exe, work, checks)
    if not checks.failed:
        shutil.rmtree(work, ignore_errors=True)
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
