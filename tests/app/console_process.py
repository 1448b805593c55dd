"""What the console tests share: the terminal run as a console process, read
as it writes, and the PASS/FAIL tally."""
import os
import re
import subprocess
import sys
import tempfile
import threading
import time


def station_home(prefix, call="N0CALL"):
    """A fresh program folder whose callsign file holds `call`."""
    home = tempfile.mkdtemp(prefix=prefix)
    with open(os.path.join(home, "stationc.txt"), "wb") as f:
        f.write(call.encode("latin-1") + b"\r\n")
    return home


class Console:
    """The terminal with --console on the given KISS TCP port; its output collects in `out`."""

    def __init__(self, exe, home, port, extra=(), locale=None, environment=None):
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"), **(environment or {}))
        if locale:
            # The terminal's encoding is the locale's: set it whole, as
            # Python itself may have moved LC_CTYPE for its children.
            for name in [k for k in env if k.startswith("LC_") or k == "LANG"]:
                del env[name]
            env["LC_ALL"] = locale
        self.p = subprocess.Popen([exe, "--console", "--home", home, "--kiss", "127.0.0.1:%d" % port] + list(extra),
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        self.out = ""
        self.lock = threading.Lock()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in iter(self.p.stdout.readline, b""):
            with self.lock:
                self.out += line.decode("latin-1")

    def type(self, line):
        self.type_bytes(line.encode("latin-1"))

    def type_bytes(self, line):
        """A line as the operator's terminal sends its bytes."""
        self.p.stdin.write(line + b"\n")
        self.p.stdin.flush()

    def wait_for(self, text, seconds=5, times=1):
        """True once `text` has been written `times` times."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            with self.lock:
                if self.out.count(text) >= times:
                    return True
            time.sleep(0.05)
        return False

    def wait_for_match(self, pattern, seconds=5):
        """The first match of the regular expression, once there is one; None after `seconds`."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            with self.lock:
                m = re.search(pattern, self.out)
            if m:
                return m
            time.sleep(0.05)
        return None


class RawConsole(Console):
    """Output taken as it comes, not by lines: a station's prompt has no line end."""

    def read(self):
        while True:
            data = os.read(self.p.stdout.fileno(), 4096)
            if not data:
                return
            with self.lock:
                self.out += data.decode("latin-1")


class FarLink:
    """A far station's I frames to N0CALL on a link it holds, numbered."""

    def __init__(self, peer, call, frame):
        self.peer, self.call, self.frame, self.ns = peer, call, frame, 0

    def send(self, text):
        self.peer.send(self.frame("N0CALL", self.call, (self.ns % 8) << 1, text))
        self.ns += 1


def two_links(c, peer, check, frame, sabm):
    """The TNC link open, N0TWO called on channel 2 and TEST-5 calling in on
    the shown channel 1: the far stations' links, (shown, hidden)."""
    c.type("/tcp")
    check(c.wait_for("*** TCP connected"), "the TNC link opens", c.out)
    c.type("/pane 2")
    c.type("C N0TWO")
    check(c.wait_for("*** Connected to N0TWO"), "channel 2 is up", c.out)
    c.type("/pane 1")
    peer.send(frame("N0CALL", "TEST-5", sabm))
    check(c.wait_for("*** Connected to TEST-5"), "a caller is up on the shown channel 1", c.out)
    return FarLink(peer, "TEST-5", frame), FarLink(peer, "N0TWO", frame)


def ended(c, check):
    """/quit, and the console's exit status 0."""
    c.type("/quit")
    check(c.p.wait(timeout=10) == 0, "the console ends", c.out)


class Checks:
    """Prints each check as PASS or FAIL (with what was seen) and ends the run with the tally."""

    def __init__(self):
        self.failed = 0

    def __call__(self, ok, what, out=""):
        print(("PASS: " if ok else "FAIL: ") + what)
        if not ok:
            self.failed += 1
            print(out)

    def finish(self):
        print("%d failed" % self.failed)
        sys.exit(1 if self.failed else 0)
