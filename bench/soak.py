"""Soak: three console terminals in a ring on harbor-kisshub, with loss and
delay, exchanging numbered lines and YAPP files for a long while.

    python3 bench/soak.py [--minutes 20] [--quick] [--seed N] [--exe PATH] [--hub PATH] ...

A (N1AAA) calls B from pane 2, B (N2BBB) calls C, C (N3CCC) calls A; each
caller arrives on pane 1, so every terminal holds two links. Every terminal
runs MaxFrame 4 and PacLen 256 (/link), with a folder, per-user store,
session log folder and monitor log of its own. Each terminal types a line
now and then (exponential gaps, --line-every seconds on average) to one of
its two neighbours, and every --file-every seconds one terminal sends a YAPP
file (directions in turn). Every line is printable and says who sent it to
whom, its number, its length and a CRC-32 of its text:

    ~A>B#00012/1234/89ABCDEF|payload...

so a receiver can tell a line that arrived whole, one that arrived twice,
one cut short or joined with another, and one that never came. Lines are
1..3,000 bytes, the header included (a line shorter than its header is the
header alone).

After --minutes the typing stops, the queues drain (until every line sent has
been seen, nothing has moved for --settle seconds, or --drain seconds), and
the script reads the session logs (each receiver's log of its link to the
sender, with its own typed lines taken out) and the received files, and
prints per direction: lines sent / arrived / corrupted / duplicated /
missing, files sent / identical, and each terminal's VmRSS at the start,
every --rss-every seconds, and at the end. Each line not arrived whole gets
a likely cause, from the sender's and receiver's console output and
monitor logs. Exit status 0 when every line and file arrived whole, once.

--quick is a 3-minute smoke run (a file every 30 s, RSS every 30 s).
--wrap A=CMD runs terminal A under CMD (e.g. "heaptrack -o /tmp/a"); its
RSS is then read from the terminal process below the wrapper.
The work folder (--work, else a fresh one under /tmp) keeps everything:
out-X.log (the console's output, each line with its time from the start),
mon-X.log, logs-X/, X/Received/, summary.txt.
"""
import argparse
import bisect
import json
import os
import queue
import random
import re
import shlex
import signal
import socket
import string
import subprocess
import sys
import tempfile
import threading
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CALLS = {"A": "N1AAA", "B": "N2BBB", "C": "N3CCC"}
NAME_OF = {v: k for k, v in CALLS.items()}
RING = {"A": "B", "B": "C", "C": "A"}          # who calls whom, from pane 2
CALLER = {v: k for k, v in RING.items()}       # who calls me, arriving on pane 1
DIRECTIONS = [("A", "B"), ("B", "C"), ("C", "A"), ("B", "A"), ("C", "B"), ("A", "C")]
# No '~' (starts a header), no '*' (the terminal's notices), no '/' first.
ALPHABET = string.ascii_letters + string.digits + " .,;:-_+=()[]{}!?&%$@#^'\"<>"
HEADER = re.compile(r"~([ABC])>([ABC])#(\d{5})/(\d{4})/([0-9A-F]{8})\|")
HEADER_LEN = len("~A>B#00000/0000/00000000|")

LINK_UP = re.compile(r"\*\*\* Connected to (\S+)")
LINK_DOWN = re.compile(r"\*\*\* (?:Disconnected (?:from|by)|Link failure - no acknowledgement from|"
                       r"Connection refused by|No response from) ([A-Z0-9-]+)|link to ([A-Z0-9-]+) ended")


def pane_to(me, other):
    return 2 if RING[me] == other else 1


def make_line(rng, src, dst, seq):
    total = rng.randint(1, 3000)
    payload = "".join(rng.choice(ALPHABET) for _ in range(max(0, total - HEADER_LEN)))
    crc = zlib.crc32(payload.encode("latin-1")) & 0xFFFFFFFF
    return "~%s>%s#%05d/%04d/%08X|%s" % (src, dst, seq, HEADER_LEN + len(payload), crc, payload)


def line_checks_out(text):
    """What a receiver can tell from a line alone: its header's length and CRC."""
    m = HEADER.match(text)
    if not m:
        return False
    payload = text[m.end():]
    return int(m.group(4)) == len(text) and int(m.group(5), 16) == zlib.crc32(payload.encode("latin-1"))


def vmrss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return None


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        for c in children.get(p, []):
            out.append(c)
            todo.append(c)
    return out


class Failed(Exception):
    """A run that cannot go on; the message says why."""


class Terminal:
    """One console terminal: its stdin fed by a thread of its own, its output
    timestamped into out-X.log and watched for link and transfer news."""

    def __init__(self, name, exe, work, port, t0, wrap, detail):
        self.name, self.call, self.t0 = name, CALLS[name], t0
        self.home = os.path.join(work, name)
        for d in ("config", "homedir", "send"):
            os.makedirs(os.path.join(self.home, d), exist_ok=True)
        self.logdir = os.path.join(work, "logs-" + name)
        self.monlog = os.path.join(work, "mon-%s.log" % name)
        self.outpath = os.path.join(work, "out-%s.log" % name)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   HOME=os.path.join(self.home, "homedir"), QT_QPA_PLATFORM="offscreen")
        args = [exe, "--console", "--home", self.home, "--kiss", "127.0.0.1:%d" % port,
                "--log-dir", self.logdir, "--monitor-log", self.monlog]
        if detail:
            args.append("--monitor-detail")
        self.wrapped = bool(wrap)
        args = shlex.split(wrap) + args if wrap else args
        self.exe = os.path.realpath(exe)
        self.p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  env=env, start_new_session=True)
        self.lock = threading.Lock()
        self.up = set()              # remote calls whose link is up
        self.events = []             # (t, line) of news worth keeping
        self.unknown = {}            # header text -> t, lines taken as local commands
        self.tcp_connected = False
        self.connected_count = 0
        self.transfers_running = 0
        self.tail = []
        self.out = open(self.outpath, "w", encoding="latin-1", errors="replace")
        self.inbox = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        threading.Thread(target=self._write, daemon=True).start()

    def now(self):
        return time.time() - self.t0

    def _read(self):
        for raw in iter(self.p.stdout.readline, b""):
            line = raw.decode("latin-1").rstrip("\n")
            t = self.now()
            self.out.write("%9.3f %s\n" % (t, line))
            with self.lock:
                self.tail = (self.tail + [line])[-40:]
                self._watch(t, line)
        self.out.flush()

    def _watch(self, t, line):
        if line.startswith("MON: "):
            return
        if "*** TCP connected" in line:
            self.tcp_connected = True
        m = LINK_UP.search(line)
        if m and not line.startswith("\\"):
            self.up.add(m.group(1))
            self.connected_count += 1
            self.events.append((t, line))
        m = LINK_DOWN.search(line)
        if m and "***" in line and not line.startswith("\\"):
            self.up.discard(m.group(1) or m.group(2))
            self.events.append((t, line))
        if "Unknown local command" in line:
            self.events.append((t, line))
            h = HEADER.search(line)
            key = line[line.index("command:") + 9:] if "command:" in line else line
            self.unknown[h.group(0) if h else key] = t
        if line.startswith("YAPP: ") and ("bytes)" in line or "Complete" in line or "Cancel" in line or
                                          "Fail" in line or "Abort" in line or "ended" in line.lower()):
            self.events.append((t, line))
        if ("File transfer in progress" in line or "not sent" in line or "TNC link" in line or
                line.startswith("BOX: ")):
            self.events.append((t, line))

    def _write(self):
        while True:
            data = self.inbox.get()
            if data is None:
                return
            try:
                self.p.stdin.write(data.encode("latin-1"))
                self.p.stdin.flush()
            except (BrokenPipeError, OSError):
                return

    def type(self, *lines):
        self.inbox.put("".join(l + "\n" for l in lines))

    def link_up(self, other):
        with self.lock:
            return CALLS[other] in self.up

    def terminal_pid(self):
        if not self.wrapped:
            return self.p.pid
        for pid in descendants(self.p.pid):
            try:
                if os.path.realpath("/proc/%d/exe" % pid) == self.exe:
                    return pid
            except OSError:
                pass
        return None

    def rss(self):
        pid = self.terminal_pid()
        return vmrss_kb(pid) if pid else None

    def alive(self):
        return self.p.poll() is None

    def quit(self):
        self.type("/quit")
        self.inbox.put(None)

    def kill(self):
        if self.p.poll() is None:
            try:
                os.killpg(self.p.pid, signal.SIGTERM)
            except (ProcessLookupError, PermissionError):
                pass
            try:
                self.p.wait(5)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(self.p.pid, signal.SIGKILL)
                except (ProcessLookupError, PermissionError):
                    pass
        self.out.flush()


class TermFiles:
    """What the analysis reads of a terminal: its folders and logs, also after the run."""

    def __init__(self, name, work):
        self.name, self.call = name, CALLS[name]
        self.home = os.path.join(work, name)
        self.logdir = os.path.join(work, "logs-" + name)
        self.monlog = os.path.join(work, "mon-%s.log" % name)
        self.outpath = os.path.join(work, "out-%s.log" % name)
        self.unknown = set()
        try:
            with open(self.outpath, encoding="latin-1") as f:
                for row in f:
                    if "Unknown local command: " in row and " MON: " not in row[:16]:
                        self.unknown.add(row.split("Unknown local command: ", 1)[1].rstrip("\n"))
        except OSError:
            pass


class Soak:
    def __init__(self, a):
        self.a = a
        self.rng = random.Random(a.seed)
        self.work = a.work or tempfile.mkdtemp(prefix="harbor-soak-")
        os.makedirs(self.work, exist_ok=True)
        self.t0 = time.time()
        self.hub = None
        self.terms = {}
        self.sent = {}            # (src, dst, seq) -> (line, t)
        self.seq = {d: 0 for d in DIRECTIONS}
        self.files = []           # (src, dst, name, data, t)
        self.rss = []             # (t, {name: kB})
        self.report = []

    def say(self, text=""):
        print(text, flush=True)
        self.report.append(text)

    # --- start and stop ---

    def start(self):
        a = self.a
        for what, path in (("terminal", a.exe), ("hub", a.hub)):
            if not os.access(path, os.X_OK):
                raise Failed("no %s program at %s (build it: cmake --build build-release)" % (what, path))
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
        s.close()
        hub_err = open(os.path.join(self.work, "hub.log"), "w")
        self.hub = subprocess.Popen([a.hub, "--port", str(port), "--loss", str(a.loss), "--delay-ms",
                                     str(a.delay_ms), "--seed", str(a.seed)],
                                    stdout=hub_err, stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.time() + 5
        while time.time() < deadline:
            with open(os.path.join(self.work, "hub.log")) as f:
                text = f.read()
            if "listening" in text:
                break
            if self.hub.poll() is not None:
                raise Failed("the hub ended at once: " + text.strip())
            time.sleep(0.05)
        else:
            raise Failed("the hub did not say it listens within 5 s")
        wraps = dict(w.split("=", 1) for w in a.wrap)
        for name in "ABC":
            self.terms[name] = Terminal(name, a.exe, self.work, port, self.t0, wraps.get(name), a.detail)
        for t in self.terms.values():
            t.type("/call " + t.call, "/link maxframe 4", "/link paclen 256", "/tcp")
        self.wait_all(lambda t: t.tcp_connected, 20, "the KISS TCP link did not open")
        for t in self.terms.values():
            t.type("/pane 2", "C " + CALLS[RING[t.name]])
        self.wait_all(lambda t: t.link_up(RING[t.name]) and t.link_up(CALLER[t.name]), 90,
                      "the ring's links did not come up")
        self.say("work folder: %s (hub port %d, loss %.2f, delay %d ms, seed %d)" %
                 (self.work, port, a.loss, a.delay_ms, a.seed))

    def wait_all(self, ok, seconds, why):
        deadline = time.time() + seconds
        while time.time() < deadline:
            for t in self.terms.values():
                if not t.alive():
                    raise Failed("terminal %s ended (status %s); its last output:\n  %s" %
                                 (t.name, t.p.returncode, "\n  ".join(t.tail)))
            if all(ok(t) for t in self.terms.values()):
                return
            time.sleep(0.1)
        bad = [t for t in self.terms.values() if not ok(t)]
        raise Failed("%s within %d s on %s; last output of %s:\n  %s" %
                     (why, seconds, ",".join(t.name for t in bad), bad[0].name, "\n  ".join(bad[0].tail)))

    def stop(self):
        for t in self.terms.values():
            if t.alive():
                t.quit()
        deadline = time.time() + 30
        for t in self.terms.values():
            try:
                t.p.wait(max(0.1, deadline - time.time()))
            except subprocess.TimeoutExpired:
                pass
        self.cleanup()

    def cleanup(self):
        for t in self.terms.values():
            t.kill()
        if self.hub and self.hub.poll() is None:
            self.hub.terminate()
            try:
                self.hub.wait(5)
            except subprocess.TimeoutExpired:
                self.hub.kill()

    # --- the run ---

    def sample_rss(self):
        row = {n: t.rss() for n, t in self.terms.items()}
        self.rss.append((time.time() - self.t0, row))
        self.say("RSS %7.1f min  " % ((time.time() - self.t0) / 60) +
                 "  ".join("%s %s" % (n, "%.1f MB" % (kb / 1024) if kb else "-") for n, kb in row.items()))

    def send_line(self, src):
        t = self.terms[src]
        ups = [d for (s, d) in DIRECTIONS if s == src and t.link_up(d)]
        if not ups:
            return
        dst = self.rng.choice(ups)
        self.seq[(src, dst)] += 1
        seq = self.seq[(src, dst)]
        line = make_line(self.rng, src, dst, seq)
        self.sent[(src, dst, seq)] = (line, time.time() - self.t0)
        t.type("/pane %d" % pane_to(src, dst), line)

    def send_file(self, k):
        src, dst = DIRECTIONS[k % len(DIRECTIONS)]
        t = self.terms[src]
        if not t.link_up(dst):
            self.say("file %d: %s>%s not sent, the link is down" % (k + 1, src, dst))
            return
        size = self.rng.randint(1000, self.a.file_max)
        data = bytes(self.rng.getrandbits(8) for _ in range(size))
        name = "soak-%s%s-%02d.bin" % (src, dst, k + 1)
        path = os.path.join(t.home, "send", name)
        with open(path, "wb") as f:
            f.write(data)
        self.files.append((src, dst, name, data, time.time() - self.t0))
        t.type("/pane %d" % pane_to(src, dst), "/send " + path)

    def run(self):
        a = self.a
        self.sample_rss()
        start = time.time()
        end = start + a.minutes * 60
        next_line = {n: start + self.rng.expovariate(1 / a.line_every) for n in "ABC"}
        next_file, next_rss, k = start + a.file_every, start + a.rss_every, 0
        called = {n: start for n in "ABC"}
        while time.time() < end:
            now = time.time()
            for n, t in self.terms.items():
                # A link that went down is called again, as an operator would.
                if not t.link_up(RING[n]) and now - called[n] > 30:
                    self.say("%.0f s: %s calls %s again" % (now - self.t0, n, RING[n]))
                    t.type("/pane 2", "C " + CALLS[RING[n]])
                    called[n] = now
            for n in "ABC":
                if now >= next_line[n]:
                    self.send_line(n)
                    next_line[n] = now + self.rng.expovariate(1 / a.line_every)
            if now >= next_file:
                self.send_file(k)
                k += 1
                next_file += a.file_every
            if now >= next_rss:
                self.sample_rss()
                next_rss += a.rss_every
            for t in self.terms.values():
                if not t.alive():
                    raise Failed("terminal %s ended during the run (status %s); its last output:\n  %s" %
                                 (t.name, t.p.returncode, "\n  ".join(t.tail)))
            time.sleep(0.05)
        self.say("typing stopped after %.1f min; draining" % ((time.time() - start) / 60))
        self.drain()
        self.sample_rss()

    def seen_headers(self):
        """Sent headers found in the receivers' logs (quick, for the drain)."""
        logs = {}
        for (src, dst, seq), (line, _) in self.sent.items():
            key = (src, dst)
            if key not in logs:
                logs[key] = read_log(self.terms[dst], CALLS[src])
            if line[:HEADER_LEN] in logs[key]:
                yield src, dst, seq

    def drain(self):
        a = self.a
        deadline = time.time() + a.drain
        last, still_since = None, time.time()
        while time.time() < deadline:
            seen = sum(1 for _ in self.seen_headers())
            sizes = tuple(os.path.getsize(os.path.join(t.logdir, f)) for t in self.terms.values()
                          if os.path.isdir(t.logdir) for f in sorted(os.listdir(t.logdir)))
            running = any(f[4] > time.time() - self.t0 - 5 for f in self.files)
            if seen == len(self.sent) and not running and self.files_all_here():
                return
            if sizes != last:
                last, still_since = sizes, time.time()
            elif time.time() - still_since > a.settle:
                self.say("nothing moved for %d s; %d of %d lines seen" % (a.settle, seen, len(self.sent)))
                return
            time.sleep(5)
        self.say("drain ended after %d s" % a.drain)

    def files_all_here(self):
        return all(received_file(self.terms[dst], name) is not None for (_, dst, name, _, _) in self.files)

    # --- the figures ---

    def save(self):
        """What the analysis needs, so that --analyse WORK can read a run again."""
        state = {"t0": self.t0, "minutes": self.a.minutes, "loss": self.a.loss, "delay_ms": self.a.delay_ms,
                 "seed": self.a.seed, "rss": self.rss,
                 "sent": [[s, d, n, line, t] for (s, d, n), (line, t) in self.sent.items()],
                 "files": [[s, d, name, t] for s, d, name, _, t in self.files]}
        with open(os.path.join(self.work, "state.json"), "w") as f:
            json.dump(state, f)

    def load(self, work):
        with open(os.path.join(work, "state.json")) as f:
            state = json.load(f)
        self.work, self.t0, self.rss = work, state["t0"], [(t, row) for t, row in state["rss"]]
        for k in ("minutes", "loss", "delay_ms", "seed"):
            setattr(self.a, k, state[k])
        self.sent = {(s, d, n): (line, t) for s, d, n, line, t in state["sent"]}
        self.files = []
        for s, d, name, t in state["files"]:
            with open(os.path.join(work, s, "send", name), "rb") as f:
                self.files.append((s, d, name, f.read(), t))

    def analyse(self):
        a = self.a
        self.files_of = {n: TermFiles(n, self.work) for n in "ABC"}
        self.report = []
        self.say()
        self.say("== Soak: %.1f min, loss %.0f %%, delay %d ms, MaxFrame 4, PacLen 256, seed %d ==" %
                 (a.minutes, a.loss * 100, a.delay_ms, a.seed))
        totals = [0] * 6
        problems = []
        self.say("%-6s %6s %8s %10s %11s %8s   %s" % ("dir", "sent", "arrived", "corrupted", "duplicated", "missing",
                                                      "(fragments without a header)"))
        for src, dst in DIRECTIONS:
            lines = {seq: v for (s, d, seq), v in self.sent.items() if (s, d) == (src, dst)}
            text = read_log(self.files_of[dst], CALLS[src])
            text = strip_own_lines(text, dst, src, self.sent)
            whole, broken, orphans = parse_received(text, src, dst, lines)
            arrived = sum(1 for s in lines if whole.get(s, 0) >= 1)
            dup = sum(1 for s in lines if whole.get(s, 0) >= 2)
            corrupt = [s for s in lines if whole.get(s, 0) == 0 and s in broken]
            missing = [s for s in lines if whole.get(s, 0) == 0 and s not in broken]
            row = (len(lines), arrived, len(corrupt), dup, len(missing), len(orphans))
            totals = [x + y for x, y in zip(totals, row)]
            self.say("%-6s %6d %8d %10d %11d %8d   %d" % ((src + ">" + dst,) + row))
            for s in corrupt:
                problems.append((src, dst, s, "corrupted: " + broken[s][0], broken[s][1]))
            for s in missing:
                problems.append((src, dst, s, "missing", 0))
            for s in lines:
                if whole.get(s, 0) >= 2:
                    problems.append((src, dst, s, "duplicated x%d" % whole[s], 0))
        self.say("%-6s %6d %8d %10d %11d %8d   %d" % (("all",) + tuple(totals)))
        self.say()
        ok_files = 0
        self.say("files: %d sent" % len(self.files))
        for src, dst, name, data, t in self.files:
            got = received_file(self.files_of[dst], name)
            same = got == data
            ok_files += same
            self.say("  %s>%s %-18s %6d bytes at %6.1f s: %s" %
                     (src, dst, name, len(data), t, "identical" if same else
                      ("missing" if got is None else "DIFFERENT (%d bytes)" % len(got))))
        self.say("files identical: %d of %d" % (ok_files, len(self.files)))
        self.say()
        self.say("RSS (MB)   " + "  ".join("%7s" % n for n in "ABC"))
        for t, row in self.rss:
            self.say("%6.1f min " % (t / 60) + "  ".join("%7s" % ("%.1f" % (row[n] / 1024) if row[n] else "-")
                                                          for n in "ABC"))
        if self.rss:
            first, last = self.rss[0][1], self.rss[-1][1]
            self.say("RSS start -> end: " + ",  ".join(
                "%s %.1f -> %.1f MB" % (n, first[n] / 1024, last[n] / 1024) for n in "ABC" if first[n] and last[n]))
        self.say()
        by_cause = {}
        if problems:
            self.say("lines not arrived whole, once (sent at s; likely cause):")
            for src, dst, seq, what, cut in problems:
                line, t = self.sent[(src, dst, seq)]
                if what.startswith("duplicated"):
                    cause = "its first frame heard %d times by the receiver" % len(
                        monitor_hits(self, dst, src, line[:HEADER_LEN]))
                elif "whole, but after" in what:
                    cause = "the cut line before it was left open and this one continued it"
                else:
                    cause = self.cause(src, dst, line, t, cut)
                key = category(what, cause)
                by_cause[key] = by_cause.get(key, 0) + 1
                self.say("  %s>%s #%05d %4d bytes at %7.1f s: %s; %s" % (src, dst, seq, len(line), t, what, cause))
        if by_cause:
            self.say()
            self.say("by cause:")
            for key, n in sorted(by_cause.items(), key=lambda kv: -kv[1]):
                self.say("  %4d  %s" % (n, key))
        with open(os.path.join(self.work, "summary.txt"), "w") as f:
            f.write("\n".join(self.report) + "\n")
        return totals[1] == totals[0] and totals[3] == 0 and ok_files == len(self.files)

    def cause(self, src, dst, line, t, cut):
        """A likely cause, from each side's console output, session log,
        transfers and monitor log. `cut`: where the lost part of the line
        begins (0 for a line that never came)."""
        header = line[:HEADER_LEN]
        s, d = self.files_of[src], self.files_of[dst]
        if any(k.startswith(header[:HEADER_LEN - 1]) for k in s.unknown):
            return "taken as a local command by the sender (typed after a transfer)"
        in_flight = [x for x in transfers(s) if x[1] == dst and x[3] <= t <= x[4] + 0.5]
        if header not in read_log(s, CALLS[dst]):
            how = "never handed to the link (not in the sender's session log)"
            if in_flight:
                how += ", typed during %s %s" % (in_flight[0][2], in_flight[0][0])
            return how
        # A frame may begin anywhere in the line: look for a few pieces.
        heard, sent = [], []
        for off in (0, 12, 24, 48, 96):
            chunk = line[cut + off:cut + off + 12]
            if len(chunk) < 12:
                break
            if off and cut + off < HEADER_LEN:
                continue   # the header's tail is alike in many lines
            heard = heard or monitor_hits(self, dst, src, chunk)
            sent = sent or monitor_hits(self, src, None, chunk, sent=True)
        if not heard:
            if not sent:
                return "handed to the link but never sent (bytes %d.. not in the sender's monitor)" % cut
            return "sent (%d times) but never heard by the receiver" % len(sent)
        at = heard[0]
        # A send begins when it is typed; its console line comes with the first answer.
        typed = {f[2]: f[4] for f in self.files}
        busy = [x for x in transfers(d)
                if x[1] == src and min(x[3], typed.get(x[0], x[3]) if x[2] == "send" else x[3]) - 2 <= at <= x[4] + 1]
        # The monitor's times are whole seconds.
        where = "bytes %d.. heard by the receiver at %.0f s" % (cut, at)
        if busy:
            kind, name = busy[0][2], busy[0][0]
            return "%s, while it was %s %s on that link (%.0f..%.0f s): text dropped during a transfer" % (
                where, "sending" if kind == "send" else "receiving", name, busy[0][3], busy[0][4])
        return where + ", outside any transfer on that link: not shown for another reason"


def category(what, cause):
    kind = what.split(":")[0].split(" x")[0]
    for words, name in (("local command", "taken as a local command after a transfer"),
                        ("during a transfer", "dropped by the receiver during a transfer on the link"),
                        ("left open", "joined to a cut line left open"),
                        ("never handed", "lost at the sender before the link"),
                        ("never sent", "queued on the link but never sent"),
                        ("never heard", "sent but never heard by the receiver"),
                        ("first frame heard", "shown twice"),
                        ("another reason", "heard by the receiver, not shown, no transfer")):
        if words in cause:
            return "%s: %s" % (kind, name)
    return kind + ": other"


TIME = re.compile(r"^(\d\d):(\d\d):(\d\d) (sent )?(\S+) > (\S+)")
START = re.compile(r"^YAPP: (?:CH \d: )?(Sending|Receiving)\b.*?: (\S+) \(\d+ bytes\)$")
PROGRESS = re.compile(r" of \d+ bytes, Rate")


def transfers(term):
    """(name, other terminal, "send"/"receive", start, end) from the console's YAPP lines."""
    if getattr(term, "_transfers", None) is not None:
        return term._transfers
    open_, done = {}, []
    with open(term.outpath, encoding="latin-1") as f:
        for row in f:
            t, _, text = row.rstrip("\n").lstrip().partition(" ")
            if not text.startswith("YAPP: "):
                continue
            m = START.match(text)
            if m:
                name = m.group(2)
                other = name[6] if m.group(1) == "Sending" else name[5]
                open_[name] = (other, "send" if m.group(1) == "Sending" else "receive", float(t))
            elif not PROGRESS.search(text):
                name = text.rsplit(" ", 1)[-1]
                if name in open_:
                    other, kind, t0 = open_.pop(name)
                    done.append((name, other, kind, t0, float(t)))
    for name, (other, kind, t0) in open_.items():
        done.append((name, other, kind, t0, 1e9))
    term._transfers = done
    return done


def monitor_entries(soak, who):
    """Per terminal: [(seconds from the start, sent?, source, text)] from its monitor log."""
    cache = soak.__dict__.setdefault("_mon", {})
    if who in cache:
        return cache[who]
    lt = time.localtime(soak.t0)
    day0 = lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec + (soak.t0 % 1)
    out = []
    try:
        with open(soak.files_of[who].monlog, encoding="latin-1") as f:
            for row in f:
                m = TIME.match(row)
                if m:
                    secs = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3)) - day0
                    if secs < -3600:
                        secs += 86400
                    out.append([secs, bool(m.group(4)), m.group(5), row.rstrip("\n")])
                elif out and row.startswith(" "):
                    out[-1][3] += row.strip("\n").lstrip()
    except OSError:
        pass
    cache[who] = out
    return out


def monitor_hits(soak, who, src_name, chunk, sent=False):
    """Times at which `who` heard (or sent) a frame holding `chunk`."""
    call = CALLS[src_name] if src_name else None
    index = soak.__dict__.setdefault("_mon_index", {})
    key = (who, call, sent)
    if key not in index:
        texts, starts, times, at = [], [], [], 0
        for e in monitor_entries(soak, who):
            if e[1] == sent and (call is None or e[2] == call):
                texts.append(e[3])
                starts.append(at)
                times.append(e[0])
                at += len(e[3]) + 1
        index[key] = ("\n".join(texts), starts, times)
    joined, starts, times = index[key]
    hits, pos = [], joined.find(chunk)
    while pos >= 0 and len(hits) < 50:
        i = bisect.bisect_right(starts, pos) - 1
        hits.append(times[i])
        pos = joined.find(chunk, starts[i + 1] if i + 1 < len(starts) else len(joined))
    return hits


def read_log(term, call):
    """The terminal's session log of its link to `call`, every day's file in order."""
    try:
        names = sorted(f for f in os.listdir(term.logdir) if f.startswith(call + "-") and f.endswith(".log"))
    except OSError:
        return ""
    out = []
    for n in names:
        with open(os.path.join(term.logdir, n), "rb") as f:
            out.append(f.read().decode("latin-1"))
    return "".join(out)


def strip_own_lines(text, me, other, sent):
    """A session log holds both sides: the lines `me` typed to `other` are
    logged whole when handed to the link, so each is cut out exactly."""
    out, pos = [], 0
    marker = "~%s>%s#" % (me, other)
    while True:
        hit = text.find(marker, pos)
        if hit < 0:
            break
        m = HEADER.match(text, hit)
        own = sent.get((me, other, int(m.group(3)))) if m else None
        if own and text.startswith(own[0] + "\r\n", hit):
            out.append(text[pos:hit])
            pos = hit + len(own[0]) + 2
        else:
            out.append(text[pos:hit + 1])
            pos = hit + 1
    out.append(text[pos:])
    return "".join(out)


def parse_received(text, src, dst, lines):
    """Per line number: how often it came whole on a line of its own; what
    happened to those that came otherwise; fragments without a header."""
    whole, broken, orphans = {}, {}, []
    for row in text.split("\r\n"):
        if not row:
            continue
        heads = [m for m in HEADER.finditer(row) if (m.group(1), m.group(2)) == (src, dst)]
        others = [m for m in HEADER.finditer(row) if (m.group(1), m.group(2)) != (src, dst)]
        if not heads:
            if not others:
                orphans.append(row)
            continue
        if len(heads) == 1 and heads[0].start() == 0 and not others:
            seq = int(heads[0].group(3))
            if seq in lines and row == lines[seq][0] and line_checks_out(row):
                whole[seq] = whole.get(seq, 0) + 1
                continue
        cuts = sorted(heads + others, key=lambda m: m.start())
        for i, m in enumerate(heads):
            seq = int(m.group(3))
            nxt = [c.start() for c in cuts if c.start() > m.start()]
            seg = row[m.start():nxt[0] if nxt else len(row)]
            want = lines.get(seq, ("", 0))[0]
            lost_at = 0
            if seg == want:
                kind = "whole, but after %d bytes of another line on the same line" % m.start()
            elif want.startswith(seg):
                lost_at = len(seg)
                kind = "cut after %d of %d bytes" % (len(seg), len(want))
            else:
                common = 0
                while common < min(len(seg), len(want)) and seg[common] == want[common]:
                    common += 1
                lost_at = common
                kind = "differs from byte %d (%d of %d bytes on the line)" % (common, len(seg), len(want))
            if len(cuts) > 1:
                kind += ", joined with " + ", ".join(c.group(0)[:12] for c in cuts if c is not m)
            elif m.start() > 0:
                kind += ", behind %d bytes without a header" % m.start()
            broken.setdefault(seq, (kind, lost_at))
    return whole, broken, orphans


def received_file(term, name):
    folder = os.path.join(term.home, "Received")
    base, ext = os.path.splitext(name)
    for n in [name] + ["%s(%d)%s" % (base, i, ext) for i in range(1, 5)]:
        try:
            with open(os.path.join(folder, n), "rb") as f:
                return f.read()
        except OSError:
            continue
    return None


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--exe", default=os.path.join(ROOT, "build-release", "src", "app", "harbor-terminal"))
    p.add_argument("--hub", default=os.path.join(ROOT, "build-release", "tools", "harbor-kisshub"))
    p.add_argument("--minutes", type=float, default=20)
    p.add_argument("--quick", action="store_true", help="a 3-minute smoke run")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--loss", type=float, default=0.1)
    p.add_argument("--delay-ms", type=int, default=150)
    p.add_argument("--line-every", type=float, default=1.4, help="mean seconds between lines, per terminal")
    p.add_argument("--file-every", type=float, default=120)
    p.add_argument("--file-max", type=int, default=30000, help="largest file, bytes (at least 1,000)")
    p.add_argument("--rss-every", type=float, default=120)
    p.add_argument("--drain", type=float, default=600, help="longest wait for the queues after typing stops")
    p.add_argument("--settle", type=float, default=60, help="the drain ends when no log grew for this long")
    p.add_argument("--work", help="work folder (kept); default a new one under /tmp")
    p.add_argument("--no-detail", dest="detail", action="store_false", help="no --monitor-detail")
    p.add_argument("--wrap", action="append", default=[], metavar="X=CMD",
                   help="run terminal X (A, B or C) under CMD, e.g. A='heaptrack -o /tmp/a'")
    p.add_argument("--analyse", metavar="WORK", help="only read again the results of the run in WORK")
    a = p.parse_args()
    if a.analyse:
        a.work = a.analyse
        soak = Soak(a)
        soak.load(a.analyse)
        sys.exit(0 if soak.analyse() else 1)
    if a.quick:
        a.minutes, a.file_every, a.rss_every = 3, 30, 30
    for w in a.wrap:
        if "=" not in w or w.split("=", 1)[0] not in CALLS:
            p.error("--wrap takes X=CMD with X one of A, B, C")
    soak = Soak(a)

    def interrupted(signum, _):
        soak.cleanup()
        sys.exit("soak: stopped by signal %d; processes ended" % signum)

    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)
    try:
        soak.start()
        soak.run()
        soak.stop()
        soak.save()
        ok = soak.analyse()
    except Failed as e:
        soak.cleanup()
        sys.exit("soak: cannot go on: %s\n(work folder %s)" % (e, soak.work))
    finally:
        soak.cleanup()
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
