"""Pane fill: does a console terminal's RSS level off once its panes are full?

    python3 bench/pane_fill_rss.py [--exe PATH] [--fill MIB] [--every S] [--switch-every S]

One console terminal (a release build: build-release/src/app/harbor-terminal)
on a fake KISS TCP station that answers its calls on all five channels
(W1AAA .. W5EEE, one a pane) and then sends numbered lines in I frames on
every link as fast as the terminal acknowledges them: a window of 7, the
last one polled, the terminal's RR saying how far it got (a window not
answered within a second is sent again from there). Every --switch-every
seconds the terminal is told to show the next pane. VmRSS is read from /proc
every --every seconds, against the text each pane has received, until every
pane has received --fill MiB (default 32, twice the 16 MiB a pane keeps).

It prints one row per sample and, for the samples taken once every pane had
received more than its 16 MiB bound, whether RSS is flat: the last third of
them within --flat percent (default 5) of their largest. Exit status 0 when
it is. The terminal's output is read and thrown away.
"""
import argparse
import os
import queue
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "app"))
from air_frames import SABM, KissPeer, frame  # noqa: E402

MY_CALL = "N0CALL"
CALLS = ["W1AAA", "W2BBB", "W3CCC", "W4DDD", "W5EEE"]
PANE_BOUND = 16 << 20
WINDOW = 7
RR, RNR, REJ = 0x01, 0x05, 0x09


class Terminal:
    """The console process; keeps only the tail of what it writes."""

    def __init__(self, exe, home, port):
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"))
        self.p = subprocess.Popen([exe, "--console", "--home", home, "--kiss", "127.0.0.1:%d" % port],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        self.tail = ""
        self.written = 0
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        while True:
            data = os.read(self.p.stdout.fileno(), 1 << 16)
            if not data:
                return
            with self.lock:
                self.written += len(data)
                self.tail = (self.tail + data.decode("latin-1"))[-(1 << 16):]

    def type(self, line):
        self.p.stdin.write(line.encode("latin-1") + b"\n")
        self.p.stdin.flush()

    def wait_for(self, text, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            with self.lock:
                if text in self.tail:
                    return True
            time.sleep(0.05)
        return False

    def rss_kib(self):
        with open("/proc/%d/status" % self.p.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


class FarLink:
    """A far station's side of one link: numbered lines, go-back-N from the terminal's N(R)."""

    def __init__(self, call, size):
        self.call, self.size = call, size
        self.va = self.vs = 0          # oldest unacknowledged, next to send (mod 8)
        self.line = 0                  # number of the next new line
        self.out = {}                  # N(S) -> information field in flight
        self.acked = 0                 # bytes the terminal has acknowledged
        self.sent_at = 0.0
        self.busy = False

    def info(self):
        head = "%s %08d " % (self.call, self.line)
        self.line += 1
        return (head + "x" * max(0, self.size - len(head) - 1) + "\r").encode("latin-1")

    def in_flight(self):
        return (self.vs - self.va) % 8

    def pump(self, peer, now):
        if self.busy:
            return
        if self.in_flight() and now - self.sent_at > 1.0:
            self.vs = self.va          # not answered: again from the oldest
        if self.in_flight() and self.vs != self.va:
            return                     # a window is out
        while self.in_flight() < WINDOW:
            ns = self.vs
            if ns not in self.out:
                self.out[ns] = self.info()
            last = self.in_flight() + 1 == WINDOW
            control = (ns << 1) | (0x10 if last else 0)
            peer.send(frame(MY_CALL, self.call, control, self.out[ns]))
            self.vs = (self.vs + 1) % 8
        self.sent_at = now

    def answered(self, control):
        nr = control >> 5
        while self.va != nr and self.in_flight():
            self.acked += len(self.out.pop(self.va))
            self.va = (self.va + 1) % 8
        self.busy = control & 0x0F == RNR
        self.vs = self.va if control & 0x0F == REJ else self.vs
        if self.in_flight() == 0 or control & 0x10:
            self.vs = self.va          # a final answer: what it lacks goes again
            self.sent_at = 0.0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", default=os.path.join(ROOT, "build-release", "src", "app", "harbor-terminal"))
    ap.add_argument("--fill", type=float, default=32.0, help="MiB each pane receives (default 32)")
    ap.add_argument("--every", type=float, default=2.0, help="seconds between RSS samples")
    ap.add_argument("--switch-every", type=float, default=5.0, help="seconds between pane switches")
    ap.add_argument("--frame", type=int, default=256, help="bytes of text per I frame")
    ap.add_argument("--flat", type=float, default=5.0, help="percent the last third of full samples may vary")
    args = ap.parse_args()

    home = tempfile.mkdtemp(prefix="harbor-pane-fill-")
    with open(os.path.join(home, "stationc.txt"), "wb") as f:
        f.write(b"N0CALL\r\n")
    peer = KissPeer(answer_sabm=True)
    t = Terminal(args.exe, home, peer.port)
    try:
        t.type("/tcp")
        if not t.wait_for("*** TCP connected"):
            sys.exit("the terminal did not open its KISS link:\n" + t.tail)
        for pane, call in enumerate(CALLS, 1):
            t.type("/pane %d" % pane)
            t.type("C " + call)
            if not t.wait_for("*** Connected to " + call):
                sys.exit("no link to %s:\n%s" % (call, t.tail))
        links = {call: FarLink(call, args.frame) for call in CALLS}
        target = int(args.fill * (1 << 20))
        start = time.time()
        next_sample, next_switch, shown = start, start + args.switch_every, 5
        samples = []
        print("%7s  %s  %9s" % ("seconds", "  ".join("pane%d MiB" % k for k in range(1, 6)), "RSS MiB"))
        while True:
            now = time.time()
            for link in links.values():
                link.pump(peer, now)
            try:
                dest, src, _, control, _ = peer.frames.get(timeout=0.05)
                if src == MY_CALL and dest in links and control & 0x03 == 0x01:
                    links[dest].answered(control)
                while True:
                    dest, src, _, control, _ = peer.frames.get_nowait()
                    if src == MY_CALL and dest in links and control & 0x03 == 0x01:
                        links[dest].answered(control)
            except queue.Empty:
                pass
            now = time.time()
            done = all(link.acked >= target for link in links.values())
            if now >= next_switch:
                shown = shown % 5 + 1
                t.type("/pane %d" % shown)
                next_switch = now + args.switch_every
            if now >= next_sample or done:
                acked = [links[c].acked for c in CALLS]
                rss = t.rss_kib()
                samples.append((now - start, acked, rss))
                print("%7.1f  %s  %9.1f" % (now - start, "  ".join("%9.2f" % (a / (1 << 20)) for a in acked),
                                            rss / 1024), flush=True)
                next_sample = now + args.every
            if done:
                break
        t.type("/quit")
        try:
            t.p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            t.p.kill()
    finally:
        if t.p.poll() is None:
            t.p.kill()

    full = [s for s in samples if min(s[1]) > PANE_BOUND]
    if len(full) < 3:
        print("too few samples with every pane full (%d): raise --fill" % len(full))
        return 1
    last = [s[2] for s in full[len(full) - max(1, len(full) // 3):]]
    top, low = max(last), min(last)
    spread = 100.0 * (top - low) / top
    first_full = full[0][2]
    print("all panes full at %.1f s: RSS %.1f MiB; after: %.1f .. %.1f MiB over %d samples"
          % (full[0][0], first_full / 1024, min(s[2] for s in full) / 1024, max(s[2] for s in full) / 1024, len(full)))
    flat = spread <= args.flat
    print("last third: %.1f .. %.1f MiB (%.1f%%): %s" % (low / 1024, top / 1024, spread,
                                                          "flat" if flat else "NOT flat"))
    return 0 if flat else 1


if __name__ == "__main__":
    sys.exit(main())
