"""Two terminals hold a link through three digipeaters that harbor-kisshub
plays. Everyone hears everyone, so each frame also arrives directly and after
every hop before the last; a link takes it only once the last digipeater has
repeated it. Run on a clean channel and on one that loses frames."""
import os
import re
import shutil
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

PATH = ["DIGA", "DIGB-2", "DIGC"]
DIGI_ARGS = [arg for call in PATH for arg in ("--digipeater", call)]
# A detail line of the monitor: time, "sent" for our own, the addresses, the frame's name.
DETAIL = re.compile(r"^MON: \d\d:\d\d:\d\d (sent )?(\S+) > (\S+)(?: via (\S+))? \[([A-Z]+)")


def start_hub(hub_exe, loss, delay, seed):
    hub = peerlib.Process([hub_exe, "--loss", str(loss), "--delay-ms", str(delay), "--seed", str(seed),
                           "--verbose"] + DIGI_ARGS, "hub")
    if not hub.wait_for("listening", 5):
        raise RuntimeError("hub did not start: " + hub.text())
    return hub


def address(call, last, bit7=False):
    base, _, ssid = call.partition("-")
    return (bytes(ord(c) << 1 for c in base.ljust(6))
            + bytes([0x60 | (int(ssid or 0) << 1) | (0x80 if bit7 else 0) | (1 if last else 0)]))


def ui_frame(path, marks=()):
    field = address("TEST", False) + address("N0XXX", not path)
    for i, d in enumerate(path):
        field += address(d, i + 1 == len(path), d in marks)
    return field + b"\x03\xf0hello\r"


def kiss(body):
    return b"\xc0" + body.replace(b"\xdb", b"\xdb\xdd").replace(b"\xc0", b"\xdb\xdc") + b"\xc0"


def unkiss(stream):
    return [f[1:].replace(b"\xdb\xdc", b"\xc0").replace(b"\xdb\xdd", b"\xdb")
            for f in stream.split(b"\xc0") if len(f) > 1]


def hub_alone(checks):
    """A plain KISS client on the hub: malformed address fields and KISS
    commands are passed on but not repeated; a good frame comes back from
    each digipeater in turn, to its own sender too."""
    s = socket.create_connection(("127.0.0.1", 8100), timeout=5)
    try:
        good = ui_frame(["DIGA", "DIGB-2"])
        # Three addresses and a control byte, none marked last: the field never ends.
        no_end_mark = bytes(b & 0xFE if i % 7 == 6 else b for i, b in enumerate(good[:21])) + b"\x03"
        s.sendall(kiss(b"\x00" + no_end_mark) + kiss(b"\x00" + good[:24]) + kiss(b"\x01\x05")
                  + kiss(b"\x00" + good))
        heard = b""
        end = time.time() + 10
        while len(unkiss(heard)) < 2 and time.time() < end:
            try:
                heard += s.recv(4096)
            except socket.timeout:
                break
        frames = unkiss(heard)
        checks.check(frames == [ui_frame(["DIGA", "DIGB-2"], {"DIGA"}), ui_frame(["DIGA", "DIGB-2"], {"DIGA", "DIGB-2"})],
                     "hub: each digipeater repeats the good frame once, heard by its sender; "
                     "malformed fields and KISS commands are not repeated")
    finally:
        s.close()


def details(text):
    """(sent, source, destination, path, frame name) of every detail line."""
    out = []
    for line in text.split("\n"):
        m = DETAIL.match(line)
        if m:
            out.append((bool(m.group(1)), m.group(2), m.group(3), m.group(4) or "", m.group(5)))
    return out


def in_order_once(text, lines):
    """Each line arrived exactly once, and in the order sent."""
    converse = peerlib.converse_only(text)
    if any(converse.count(line) != 1 for line in lines):
        return False
    places = [converse.find(line) for line in lines]
    return places == sorted(places)


def session(exe, hub_exe, work, loss, delay, seed, checks, hub_check=False):
    label = "loss %.2f, delay %d ms" % (loss, delay)
    hub = start_hub(hub_exe, loss, delay, seed)
    a = b = None
    started = time.time()
    failed_before = checks.failed
    try:
        if hub_check:
            hub_alone(checks)
        a = peerlib.Terminal(exe, os.path.join(work, "a%d" % seed), "N0AAA")
        b = peerlib.Terminal(exe, os.path.join(work, "b%d" % seed), "N0BBB")
        for t in (a, b):
            t.send("/detail on")
            t.send("/tcp")
            checks.check(t.wait_for("STATUS: TCP connected", 10), "%s: terminal reaches the hub" % label)
        a.send("/pane 2")
        a.send("C N0BBB VIA " + ",".join(PATH))
        up = a.wait_for("*** Connected to N0BBB", 60) and b.wait_for("*** Connected to N0AAA", 10)
        checks.check(up, "%s: A connects to B on pane 2 through three digipeaters" % label)
        checks.check("CH 1: *** Connected" not in b.text() and "CH 2:" not in a.text(),
                           "%s: the notices are on the shown panes (A's 2, B's 1)" % label)

        from_a = ["a%d says line %d of four" % (seed, i) for i in range(1, 5)]
        from_b = ["b%d answers line %d of four" % (seed, i) for i in range(1, 5)]
        for la, lb in zip(from_a, from_b):
            a.send(la)
            b.send(lb)
        arrived = peerlib.wait_until(lambda: all(line in peerlib.converse_only(b.text()) for line in from_a)
                                     and all(line in peerlib.converse_only(a.text()) for line in from_b), 60, 0.1)
        checks.check(arrived and in_order_once(b.text(), from_a) and in_order_once(a.text(), from_b),
                           "%s: four lines each way arrive exactly once each and in order" % label)

        a.send("/cmd")
        a.send("D")
        down = a.wait_for("*** Disconnected from N0BBB", 40) and b.wait_for("*** Disconnected from N0AAA", 20)
        checks.check(down, "%s: a disconnect ends the link on both sides" % label)

        sent_a = [d for d in details(a.text()) if d[0]]
        sent_b = [d for d in details(b.text()) if d[0]]
        forward, back = ",".join(PATH), ",".join(reversed(PATH))
        checks.check(
            {d[4] for d in sent_a} >= {"SABM", "I", "DISC"}
            and all(d[1:4] == ("N0AAA", "N0BBB", forward) for d in sent_a),
            "%s: every frame A sends carries %s" % (label, forward))
        checks.check(
            {d[4] for d in sent_b} >= {"UA", "I"}
            and all(d[1:4] == ("N0BBB", "N0AAA", back) for d in sent_b),
            "%s: every frame B sends, from the UA on, carries %s" % (label, back))
        heard_b = {d[3] for d in details(b.text()) if not d[0] and d[1] == "N0AAA"}
        checks.check({forward, "DIGA*,DIGB-2,DIGC", "DIGA*,DIGB-2*,DIGC", "DIGA*,DIGB-2*,DIGC*"} <= heard_b,
                           "%s: B hears A's frames directly and after each hop" % label)
        heard_a = {d[3] for d in details(a.text()) if not d[0] and d[1] == "N0BBB"}
        checks.check("DIGC*,DIGB-2*,DIGA*" in heard_a,
                           "%s: A hears B's frames after the last hop" % label)
        print("%s: %.1f s" % (label, time.time() - started), flush=True)
    finally:
        for p in (a, b):
            if p:
                p.stop()
        hub.stop(0)   # the hub never ends by itself
        if checks.failed > failed_before:
            for title, p in (("A", a), ("B", b), ("hub", hub)):
                print("--- %s ---\n%s" % (title, p.text()[-4000:] if p else ""))


def main(exe, hub_exe):
    work = peerlib.workdir()
    checks = peerlib.Checks()
    session(exe, hub_exe, work, 0.0, 0, 1, checks, hub_check=True)
    session(exe, hub_exe, work, 0.1, 50, 7, checks)
    if not checks.failed:
        shutil.rmtree(work, ignore_errors=True)
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
