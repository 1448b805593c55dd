"""The terminal's AX.25 link against Dire Wolf's own, on simulated 1200 bd air.

Two Dire Wolf instances without a sound card are joined by a simulated audio
channel released at the real sample rate (airpipe.py "pace"), so every frame
takes its real 1200 bd air time and channel access is Dire Wolf's (A is also
the terminal's TNC). Each direction has its own audio path, so the air knows
no collisions. Two modes (--mode):

  2.0   both instances run AX.25 2.0 with MAXFRAME 4, PACLEN 256 (`V20` for
        the far call), TXDELAY 100 ms and no random back-off; the terminal
        gets /link maxframe 4 and /link paclen 256, so both sides use the
        same window. Files of 10,000 bytes.
  2.2   both instances at Dire Wolf's defaults: no link or channel lines at
        all (AX.25 2.2 with SABME and XID, its EMAXFRAME and PACLEN, TXDELAY
        300 ms, p-persistence 63 in slots of 100 ms; A's timing is the
        terminal's too). The terminal gets /link version 2.2, /link maxframe
        32 (XID agrees on the smaller of that and the far station's window)
        and /link paclen 256. Files of 6,000 bytes.

Each piece of work is timed twice, on a fresh pair each time:

  terminal    harbor-terminal on A's KISS port -> far station N0CALL-2 on B
  Dire Wolf   A's own data link (AGW, N0CALL-1) -> B's (AGW, N0CALL-2)

  text        4,000 characters (50 lines of 80, CR included) to the far
              station, clean air; then with 10 % of the transmissions of each
              side lost (once per seed, --loss-runs)
  yapp out    a file by YAPP to the standard receiver (yapp_peer) on B
  yapp in     a file from the standard sender on B

Time runs from handing the work over (all the lines on the terminal's stdin in
one write / data to A's AGW port, or the sender's SI) until the far end has all of it (B's AGW
data complete, or the receiver has taken the end-of-file). The table gives
both times and their ratio, and under it how many transmissions each side
made and what they held (I frames with their info bytes, repeats and P=1;
S frames, RR polls and REJ), which is where a high ratio shows first.

Last, the terminal's idle wakeups: with the KISS link open and no link up, the
voluntary context switches of all its threads over 20 s, per second (Dire
Wolf A's own beside it, for scale).

Not part of CI; it takes about 15 minutes, each further --loss-runs 2 more. Run it in a private network
namespace, as the peer tests do (Dire Wolf binds every address):

    tests/isolated.sh python3 bench/air_vs_direwolf.py build/src/app/harbor-terminal [options]

  --mode M         2.0 (default) or 2.2, as above
  --file-size N    bytes of the YAPP file (default 10,000 with 2.0, 6,000 with 2.2)
  --maxframe N     the terminal's MaxFrame with 2.2 (default 32)
  --only LIST      comma list of text,lossy,yapp-out,yapp-in,idle (default all)
  --side LIST      terminal,direwolf (default both)
  --loss-runs N    the lossy text run once per seed 1..N (default 1)
  --seed S         first loss seed (default 1)
  --trace DIR      keep per-run frame traces there: every frame either
                   Dire Wolf heard, with times from the start of the work,
                   the terminal's own monitor (/detail on) and both Dire Wolf
                   logs with airpipe's transmission log
"""
import argparse
import os
import random
import re
import shutil
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "peer"))
sys.path.insert(0, os.path.join(ROOT, "tests", "peer", "yapp_peer"))
import peerlib  # noqa: E402
import yapp_peer as yp  # noqa: E402
from dwpeer import Cleanup, DireWolf  # noqa: E402

TERM, FAR = "N0CALL-1", "N0CALL-2"
TEXT_LINES = ["Line %02d " % i + "".join(chr(0x41 + (i * 7 + j) % 26) for j in range(71)) for i in range(50)]
TEXT = "".join(line + "\r" for line in TEXT_LINES)
FILE_SIZE = {"2.0": 10000, "2.2": 6000}
# What the terminal is set to in each mode; Dire Wolf's side is in Pair.
def terminal_link(mode, maxframe):
    if mode == "2.0":
        return ["/link maxframe 4", "/link paclen 256"], "LINK: MaxFrame 4, PacLen 256"
    return (["/link version 2.2", "/link maxframe %d" % maxframe, "/link paclen 256"],
            "LINK: MaxFrame %d, PacLen 256" % maxframe)
LOSS = 0.1
WORK_TIMEOUT = 900.0


class Run:
    """One timed piece of work on one side."""

    def __init__(self, side, work):
        self.side, self.work = side, work
        self.seconds = None
        self.note = ""
        self.tx = {}        # "A" / "B": (transmissions, dropped)
        self.heard = {}     # "A" / "B": frame_stats of what that instance transmitted


class Pair:
    """Dire Wolf A and B on paced air, monitors on both KISS ports, and the
    trace of everything heard."""

    def __init__(self, cleanup, loss, seed, a_agw, mode):
        p = yp.ports()
        # 2.2: Dire Wolf as it comes, its channel timing included.
        extra_a = extra_b = []
        if mode == "2.0":
            link = yp.FAST + ["MAXFRAME 4", "PACLEN 256"]
            extra_a, extra_b = link + ["V20 " + FAR], link + ["V20 " + TERM]
        env_a = env_b = None
        if loss:
            env_a = {"AIRPIPE_DROP": str(loss), "AIRPIPE_SEED": str(seed)}
            env_b = {"AIRPIPE_DROP": str(loss), "AIRPIPE_SEED": str(seed + 1000)}
        self.ports = p
        self.a = cleanup.add(DireWolf("A", p["A_KISS_PORT"], p["A_AGW_PORT"] if a_agw else 0, p["A_UDP_PORT"],
                                      p["B_UDP_PORT"], TERM, extra=extra_a, pace=True, env=env_a))
        self.b = cleanup.add(DireWolf("B", p["B_KISS_PORT"], p["B_AGW_PORT"], p["B_UDP_PORT"], p["A_UDP_PORT"],
                                      FAR, extra=extra_b, pace=True, env=env_b))
        self.a.start()
        self.b.start()
        self.trace = []
        self.lock = threading.Lock()
        # What A hears is B's transmissions and the other way round.
        # A's port never hears the SABME (it is A's own): B's frames are read
        # modulo 128 from the start with 2.2.
        mod128 = mode == "2.2"
        self.mon = {"B": cleanup.add(yp.Monitor(p["A_KISS_PORT"], mod128=mod128, printer=self._printer("B"))),
                    "A": cleanup.add(yp.Monitor(p["B_KISS_PORT"], mod128=mod128, printer=self._printer("A")))}
        time.sleep(1.2)     # Dire Wolf looks at a new client once a second
        for m in self.mon.values():
            m.start()

    def _printer(self, sender):
        def add(line):
            with self.lock:
                self.trace.append((time.time(), sender, line[len("HEARD "):]))
        return add

    def measure(self, run, t0, t1):
        # The monitors hear the last frame a moment after the far end took it.
        t1 += 0.5
        time.sleep(max(0.0, t1 - time.time()))
        for side, dw in (("A", self.a), ("B", self.b)):
            run.tx[side] = transmissions(dw, t0, t1)
            frames = self.mon[side].since(t0, t1)
            stats = yp.frame_stats(frames)
            # A station that polls with its oldest I frame (P=1) instead of RR.
            stats["ipolls"] = sum(1 for d in frames if d.get("type") == "I" and d.get("pf"))
            stats["bytes"] = sum(len(d["info"]) for d in frames if d.get("type") == "I")
            stats["S"] = sum(1 for d in frames if d.get("type") in ("RR", "RNR", "REJ", "SREJ"))
            run.heard[side] = stats

    def keep(self, trace_dir, name, t0, terminal=None):
        if not trace_dir:
            return
        os.makedirs(trace_dir, exist_ok=True)
        with open(os.path.join(trace_dir, name + ".frames.txt"), "w") as f:
            f.write("# seconds from the start of the work; A = %s side, B = far station\n"
                    % ("terminal" if terminal else "Dire Wolf A"))
            with self.lock:
                for t, sender, line in self.trace:
                    f.write("%+9.3f %s %s\n" % (t - t0, sender, line))
        for side, dw in (("A", self.a), ("B", self.b)):
            for what in ("direwolf.log", "airpipe.log"):
                src = os.path.join(dw.dir, what)
                if os.path.exists(src):
                    shutil.copy(src, os.path.join(trace_dir, "%s.%s.%s" % (name, side, what)))
        if terminal:
            with open(os.path.join(trace_dir, name + ".terminal.txt"), "w") as f:
                f.write("# work started at %.3f (unix)\n%s\n" % (t0, terminal.text()))


def transmissions(dw, t0, t1):
    """Transmissions this instance made between t0 and t1, and how many of
    them the air lost (from airpipe's log)."""
    bursts, dropped = set(), set()
    try:
        with open(os.path.join(dw.dir, "airpipe.log")) as f:
            for line in f:
                m = re.match(r"([\d.]+) burst (\d+) got", line)
                if m and t0 <= float(m.group(1)) <= t1:
                    bursts.add(m.group(2))
                    if line.rstrip().endswith("DROPPED"):
                        dropped.add(m.group(2))
    except OSError:
        pass
    return len(bursts), len(dropped)


class Terminal(peerlib.Process):
    """The console front end on A's KISS port, its link set for the mode."""

    def __init__(self, exe, home, kiss_port, detail, mode="2.0", maxframe=32):
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"))
        super().__init__([exe, "--console", "--home", home, "--kiss", "127.0.0.1:%d" % kiss_port],
                         "terminal", stdin=True, env=env)
        self.home = home
        lines, says = terminal_link(mode, maxframe)
        for line in ["/call " + TERM] + lines:
            self.send(line)
        if not self.wait_for(says, 10) or (mode == "2.2" and not self.wait_for("AX.25 2.2", 5)):
            raise RuntimeError("the terminal did not take its link settings:\n" + self.text())
        if detail:
            self.send("/detail on")
        self.send("/tcp")
        if not self.wait_for("STATUS: TCP connected", 10):
            raise RuntimeError("the terminal did not reach the KISS port:\n" + self.text())
        time.sleep(1.2)

    def connect(self):
        self.send("C " + FAR)
        if not self.wait_for("*** Connected to " + FAR, 60):
            raise RuntimeError("the terminal did not connect:\n" + self.text()[-3000:])

    def received(self, name):
        try:
            with open(os.path.join(self.home, "Received", name), "rb") as f:
                return f.read()
        except OSError:
            return None


def blob(n, seed):
    return random.Random(seed).randbytes(n)


def wait(pred, timeout, step=0.05):
    return peerlib.wait_until(pred, timeout, step)


def agw_link(cleanup, port, call):
    link = cleanup.add(yp.AgwLink(port, call))
    if not link.register():
        raise RuntimeError("could not register %s on AGW port %d" % (call, port))
    return link


def poll_until(link, pred, timeout):
    end = time.time() + timeout
    while time.time() < end and not pred():
        link.poll(0.1)
    return pred()


def connect_pair(cleanup, pair):
    """Dire Wolf A calls B through AGW; both sides' links returned, idle."""
    la = agw_link(cleanup, pair.ports["A_AGW_PORT"], TERM)
    lb = agw_link(cleanup, pair.ports["B_AGW_PORT"], FAR)
    if not la.connect(FAR, timeout=60) or not poll_until(lb, lambda: lb.connected, 20):
        raise RuntimeError("Dire Wolf A did not connect to B")
    return la, lb


def connect_terminal(cleanup, pair, exe, work, detail, mode, maxframe):
    lb = agw_link(cleanup, pair.ports["B_AGW_PORT"], FAR)
    term = Terminal(exe, os.path.join(work, "home"), pair.ports["A_KISS_PORT"], detail, mode, maxframe)
    try:
        term.connect()
        if not poll_until(lb, lambda: lb.connected, 20):
            raise RuntimeError("Dire Wolf B did not report the connection")
    except Exception:
        term.stop()
        raise
    return term, lb


def settle(*links, seconds=2.0):
    """Let the set-up's last frames clear the air before the clock starts."""
    end = time.time() + seconds
    while time.time() < end:
        for link in links:
            link.poll(0.05)


def timed(side, exe, args, name, loss, seed, work_fn):
    """A fresh pair, the link up (the terminal or Dire Wolf A calling B),
    then work_fn(term, la, lb, work) -> (t0, t1, note); note empty when the
    work arrived whole."""
    run = Run(side, name)
    work = peerlib.workdir()
    term = None
    with Cleanup() as c:
        pair = Pair(c, loss, seed, a_agw=side == "direwolf", mode=args.mode)
        # 2.2: XID follows the UA, at Dire Wolf's slower channel access.
        quiet = 2.0 if args.mode == "2.0" else 5.0
        try:
            if side == "terminal":
                term, lb = connect_terminal(c, pair, exe, work, bool(args.trace), args.mode, args.maxframe)
                la = None
                settle(lb, seconds=quiet)
            else:
                la, lb = connect_pair(c, pair)
                settle(la, lb, seconds=quiet)
            t0, t1, run.note = work_fn(term, la, lb, work)
            if not run.note:
                run.seconds = t1 - t0
            pair.measure(run, t0, t1)
            pair.keep(args.trace, "%s-%s" % (name, side), t0, term)
        finally:
            if term:
                term.stop()
    shutil.rmtree(work, ignore_errors=True)
    return run


def text_work(term, la, lb, _work):
    t0 = time.time()
    if term:
        # In one piece, as a paste or a script gives it (one write, under PIPE_BUF).
        term.send("\n".join(TEXT_LINES))
    else:
        for off in range(0, len(TEXT), 256):
            la.send(TEXT[off:off + 256].encode("latin-1"))
    want = TEXT.encode("latin-1")
    ok = poll_until(lb, lambda: lb.rx_bytes >= len(want), WORK_TIMEOUT)
    t1 = time.time()
    data = bytes(lb.parser.buf)   # B's link takes text in as a YAPP stream it never parses here
    if ok and data == want:
        return t0, t1, ""
    return t0, t1, "incomplete: %d of %d characters%s" % (len(data), len(want),
                                                          "" if data == want[:len(data)] else ", garbled")


def yapp_work(direction, size):
    data = blob(size, 4242 if direction == "out" else 2424)
    fname = "bench-%s.bin" % direction

    def work_fn(term, la, lb, work):
        result = {}

        def receive(link):
            result["r"] = yp.receive_session(link, os.path.join(work, "rx"), timeout=120, wait_si=60)

        def arrived():
            r = result.get("r")
            return r is not None and r.ok and r.files and r.files[0][2] == yp.sha256(data)

        if term and direction == "in":
            sender = threading.Thread(target=lambda: yp.send_files(lb, [(fname, data)], timeout=120))
            t0 = time.time()
            sender.start()
            ok = wait(lambda: term.received(fname) == data, WORK_TIMEOUT)
            t1 = time.time()
            sender.join(60)
            return t0, t1, "" if ok else "transfer failed"
        # The standard receiver on the far side (B) or, for a file in, on A.
        rx = threading.Thread(target=receive, args=(lb if direction == "out" else la,))
        rx.start()
        t0 = time.time()
        if term:
            path = os.path.join(work, fname)
            with open(path, "wb") as f:
                f.write(data)
            term.send("/send " + path)
            rx.join(WORK_TIMEOUT)
            term.wait_for("*** YAPP transfer complete ***", 30)
        else:
            yp.send_files(la if direction == "out" else lb, [(fname, data)], timeout=120)
            rx.join(WORK_TIMEOUT)
        if arrived():
            return t0, result["r"].t_ef, ""
        return t0, time.time(), "transfer failed"
    return work_fn


def context_switches(pid):
    vol = invol = threads = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                status = f.read()
        except OSError:
            continue       # the thread ended meanwhile
        threads += 1
        vol += int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", status, re.M).group(1))
        invol += int(re.search(r"^nonvoluntary_ctxt_switches:\s+(\d+)", status, re.M).group(1))
    return vol, invol, threads


def idle_run(exe, seconds=20.0):
    """Context switches per second of the idle terminal with the KISS link open."""
    work = peerlib.workdir()
    term = None
    with Cleanup() as c:
        p = yp.ports()
        a = c.add(DireWolf("A", p["A_KISS_PORT"], 0, p["A_UDP_PORT"], None, TERM))
        a.start()
        try:
            term = Terminal(exe, os.path.join(work, "home"), p["A_KISS_PORT"], False)
            time.sleep(3.0)
            pid = term.proc.pid
            v0, i0, n0 = context_switches(pid)
            d0 = context_switches(a.proc.pid)
            time.sleep(seconds)
            v1, i1, n1 = context_switches(pid)
            d1 = context_switches(a.proc.pid)
            return {"vol": (v1 - v0) / seconds, "invol": (i1 - i0) / seconds, "threads": n1,
                    "dw_vol": (d1[0] - d0[0]) / seconds, "dw_threads": d1[2]}
        finally:
            if term:
                term.stop()
            shutil.rmtree(work, ignore_errors=True)


def fmt_side(run, side):
    n, lost = run.tx.get(side, (0, 0))
    h = run.heard.get(side)
    if not h:
        return "%d tx" % n
    return "%d tx%s, I %d (%d B, %d again, %d P=1), S %d (RR/RNR polls %d, REJ %d)" % (
        n, " (%d lost)" % lost if lost else "", h["I"], h["bytes"], h["retx"], h["ipolls"], h["S"], h["polls"],
        h["rej"])


def report(rows, idle, mode, maxframe):
    title = ("work (1200 bd, MaxFrame 4, PacLen 256)" if mode == "2.0"
             else "work (1200 bd, 2.2, MaxFrame %d / DW defaults)" % maxframe)
    print("\n%-40s %12s %13s %7s" % (title, "terminal s", "Dire Wolf s", "ratio"))
    for label, t, d in rows:
        ts = "%.1f" % t.seconds if t and t.seconds else ("-" if not t else "FAIL")
        ds = "%.1f" % d.seconds if d and d.seconds else ("-" if not d else "FAIL")
        ratio = "%.2f" % (t.seconds / d.seconds) if t and d and t.seconds and d.seconds else "-"
        print("%-40s %12s %13s %7s" % (label, ts, ds, ratio))
    print("\nWhat each side transmitted while the work ran (tx = transmissions, lost = dropped by the air; "
          "I frames heard with info bytes,\nrepeats and P=1; S frames), A = terminal / Dire Wolf A, B = far station:")
    for label, t, d in rows:
        for run, who in ((t, "terminal"), (d, "Dire Wolf")):
            if run:
                print("  %-28s %-9s A: %s | B: %s%s" % (label, who, fmt_side(run, "A"), fmt_side(run, "B"),
                                                        "  [%s]" % run.note if run.note else ""))
    if idle:
        print("\nIdle, KISS link open, no link up, 20 s: terminal %.2f voluntary context switches/s "
              "(%.2f involuntary, %d threads); Dire Wolf A for scale %.2f/s (%d threads)"
              % (idle["vol"], idle["invol"], idle["threads"], idle["dw_vol"], idle["dw_threads"]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("exe")
    ap.add_argument("--mode", choices=("2.0", "2.2"), default="2.0")
    ap.add_argument("--file-size", type=int, default=0)
    ap.add_argument("--maxframe", type=int, default=32)
    ap.add_argument("--only", default="text,lossy,yapp-out,yapp-in,idle")
    ap.add_argument("--side", default="terminal,direwolf")
    ap.add_argument("--loss-runs", type=int, default=1)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--trace", default="")
    args = ap.parse_args()
    peerlib.require("direwolf")
    only = set(args.only.split(","))
    sides = args.side.split(",")
    rows = []

    def both(label, fn, *a):
        out = {}
        for side in ("terminal", "direwolf"):
            if side in sides:
                print("== %s: %s" % (label, side), flush=True)
                try:
                    out[side] = fn(side, *a)
                except RuntimeError as e:
                    r = Run(side, label)
                    r.note = str(e).splitlines()[0]
                    out[side] = r
                print("== %s: %s: %s" % (label, side, "%.1f s" % out[side].seconds if out[side].seconds
                                          else out[side].note), flush=True)
        rows.append((label, out.get("terminal"), out.get("direwolf")))

    exe = os.path.abspath(args.exe)
    if "text" in only:
        both("text 4,000 chars, clean", lambda s: timed(s, exe, args, "text", 0.0, 1, text_work))
    if "lossy" in only:
        for k in range(args.loss_runs):
            seed = args.seed + k
            both("text 4,000 chars, 10 %% lost (seed %d)" % seed,
                 lambda s, seed=seed: timed(s, exe, args, "lossy%d" % seed, LOSS, seed, text_work))
    size = args.file_size or FILE_SIZE[args.mode]
    if "yapp-out" in only:
        both("YAPP {:,} bytes out".format(size),
             lambda s: timed(s, exe, args, "yapp-out", 0.0, 1, yapp_work("out", size)))
    if "yapp-in" in only:
        both("YAPP {:,} bytes in".format(size),
             lambda s: timed(s, exe, args, "yapp-in", 0.0, 1, yapp_work("in", size)))
    idle = idle_run(exe) if "idle" in only else None
    report(rows, idle, args.mode, args.maxframe)


if __name__ == "__main__":
    main()
