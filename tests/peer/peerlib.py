"""Helpers for tests against a real Dire Wolf: start it without a sound card
(audio in over UDP, KISS on TCP 8100), make audio with gen_packets, and drive
the terminal's console front end."""
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave

SKIP = 77


def require(*programs):
    missing = [p for p in programs if shutil.which(p) is None]
    if missing:
        print("SKIP: not installed: %s (Debian package direwolf)" % ", ".join(missing))
        sys.exit(SKIP)


def wait_until(pred, timeout, step=0.05):
    end = time.time() + timeout
    while time.time() < end:
        if pred():
            return True
        time.sleep(step)
    return pred()


class Process:
    """A child whose output is collected line by line on a thread."""

    def __init__(self, args, name, stdin=False, env=None):
        self.name = name
        self.lines = []
        self.lock = threading.Lock()
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            with self.lock:
                self.lines.append(raw.decode("latin-1").rstrip("\n"))

    def text(self):
        with self.lock:
            return "\n".join(self.lines)

    def wait_for(self, needle, timeout=10):
        return wait_until(lambda: needle in self.text(), timeout)

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode("latin-1"))
        self.proc.stdin.flush()

    def stop(self, timeout=5):
        if self.proc.poll() is None:
            try:
                if self.proc.stdin:
                    self.proc.stdin.close()
                self.proc.wait(timeout)
            except Exception:
                pass
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(3)
            except subprocess.TimeoutExpired:
                self.proc.kill()


class DireWolf(Process):
    """Dire Wolf without a sound card: audio in over UDP; audio out to nothing,
    or (udp_out) through air.py to another instance's UDP input."""

    def __init__(self, workdir, name="A", kiss_port=8100, udp_in=7355, agw_port=0, mycall="N0CALL",
                 udp_out=None, air_env=None, extra=(), modem=1200):
        home = os.path.join(workdir, "dw-" + name)
        os.makedirs(home, exist_ok=True)
        conf = os.path.join(home, "direwolf.conf")
        with open(conf, "w") as f:
            f.write("ADEVICE udp:%d %s\nCHANNEL 0\nMYCALL %s\nMODEM %d\nAGWPORT %d\nKISSPORT %d\n"
                    % (udp_in, "air" if udp_out else "null", mycall, modem, agw_port, kiss_port))
            if udp_out:
                # Fast channel access, so tests do not wait on random back-off.
                f.write("PERSIST 255\nSLOTTIME 0\nTXDELAY 10\n")
            for line in extra:
                f.write(line + "\n")
        env = dict(os.environ, HOME=home)
        env.pop("XDG_CONFIG_HOME", None)
        if udp_out:
            air = os.path.join(os.path.dirname(os.path.abspath(__file__)), "air.py")
            with open(os.path.join(home, ".asoundrc"), "w") as f:
                f.write('pcm.air {\n type route\n slave.pcm "airfile"\n slave.channels 1\n ttable.0.0 0.25\n}\n'
                        'pcm.airfile {\n type file\n slave.pcm null\n file "|exec %s %s %d"\n format raw\n}\n'
                        % (sys.executable, air, udp_out))
            env.update(air_env or {})
        super().__init__(["direwolf", "-t", "0", "-c", conf], "direwolf-" + name, env=env)
        if not self.wait_for("Ready to accept KISS TCP client application 0 on port %d" % kiss_port, 15):
            raise RuntimeError("Dire Wolf did not start:\n" + self.text())


class Agw:
    """A client of Dire Wolf's AGW port: the far station's own AX.25 link."""

    HEADER = struct.Struct("<B3xBxBx10s10sII")

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.settimeout(0.2)
        self.buffer = b""
        self.events = []

    def send(self, kind, call_from="", call_to="", data=b"", pid=0xF0):
        head = self.HEADER.pack(0, ord(kind), pid, call_from.encode().ljust(10, b"\0"),
                                call_to.encode().ljust(10, b"\0"), len(data), 0)
        self.sock.sendall(head + data)

    def poll(self):
        try:
            chunk = self.sock.recv(65536)
            if chunk:
                self.buffer += chunk
        except socket.timeout:
            pass
        while len(self.buffer) >= self.HEADER.size:
            port, kind, pid, cfrom, cto, length, _ = self.HEADER.unpack(self.buffer[:self.HEADER.size])
            if len(self.buffer) < self.HEADER.size + length:
                break
            data = self.buffer[self.HEADER.size:self.HEADER.size + length]
            self.buffer = self.buffer[self.HEADER.size + length:]
            self.events.append((chr(kind), cfrom.split(b"\0")[0].decode(), cto.split(b"\0")[0].decode(), data))

    def wait(self, kind, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            self.poll()
            for i, e in enumerate(self.events):
                if e[0] == kind:
                    return self.events.pop(i)
        return None

    def data(self):
        """Everything received as connected-mode data so far."""
        self.poll()
        return b"".join(e[3] for e in self.events if e[0] == "D")

    def close(self):
        self.sock.close()


def gen_packets_pcm(monitor_text, workdir):
    """16-bit mono PCM of one frame, from Dire Wolf's own gen_packets."""
    wav = os.path.join(workdir, "gen.wav")
    subprocess.run(["gen_packets", "-o", wav, "-"], input=monitor_text.encode("latin-1"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=20)
    with wave.open(wav) as w:
        return w.readframes(w.getnframes()), w.getframerate()


def send_audio(pcm, rate, port):
    silence = b"\0" * (2 * rate // 5)
    data = silence + pcm + silence
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    for off in range(0, len(data), 1000):
        s.sendto(data[off:off + 1000], ("127.0.0.1", port))
        time.sleep(0.0005)
    s.close()


class Terminal(Process):
    """The terminal's console front end with its own program folder."""

    def __init__(self, exe, home, call, monitor_log=None, extra=()):
        os.makedirs(home, exist_ok=True)
        args = [exe, "--console", "--home", home] + list(extra)
        if monitor_log:
            args += ["--monitor-log", monitor_log]
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"))
        super().__init__(args, "terminal", stdin=True, env=env)
        self.send("/call " + call)

    def open_tcp(self):
        self.send("/tcp")
        if not self.wait_for("STATUS: TCP connected", 10):
            raise RuntimeError("terminal did not reach the KISS port:\n" + self.text())
        time.sleep(1.2)  # Dire Wolf looks at a new KISS client only once a second

    def open_agw(self):
        self.send("/agw")
        if not self.wait_for("STATUS: AGW connected", 10):
            raise RuntimeError("terminal did not reach the AGW port:\n" + self.text())
        time.sleep(1.2)  # and at a new AGW client too


def blob(n, seed):
    """n bytes of a fixed pseudo-random pattern: a test file's content."""
    out, x = bytearray(), seed
    while len(out) < n:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def far_text(link, want, timeout):
    """Polls a far station's yapp_peer link until its text holds `want`;
    everything it received as text meanwhile."""
    seen = b""
    end = time.time() + timeout
    while time.time() < end:
        link.poll(0.2)
        text, _ = link.parser.take_text_until_si()
        seen += text
        if want in seen:
            break
    return seen


def polled(link, pred):
    """Lets a yapp_peer link take what came, then asks `pred`."""
    link.poll(0.1)
    return pred()


def lines(prefix, count, width):
    """count numbered lines of width characters, each telling where it belongs."""
    return ["%s%03d " % (prefix, i) + ("%s" % prefix * width)[:width - 5] for i in range(count)]


def text_both_ways(checks, term, agw, far, us, out_lines, in_lines, wait):
    """The terminal types out_lines while the far station (on `agw`) sends
    in_lines; both must arrive whole and in order. Seconds it took."""
    for line in out_lines:
        term.send(line)
    for line in in_lines:
        agw.send("D", far, us, (line + "\r").encode())
    start = time.time()
    want_out = "".join(l + "\r" for l in out_lines).encode()
    want_in = "".join(in_lines)
    done = wait_until(lambda: agw.data() == want_out and want_in in converse_only(term.text()), wait, 0.2)
    got = agw.data()
    checks.check(got == want_out, "%d characters reach Dire Wolf in order (%d received)" % (len(want_out), len(got)))
    checks.check(want_in in converse_only(term.text()), "%d characters from Dire Wolf are shown" % len(want_in))
    checks.check(done, "both directions completed")
    took = time.time() - start
    print("MEASURE: %d characters each way in %.1f s" % (len(want_out), took), flush=True)
    return took


def converse_only(text):
    """The console's converse text: tagged lines left out, line ends removed."""
    return "".join(line for line in text.split("\n")
                   if not line.startswith(("MON: ", "STATUS: ", "BOX: ", "BEACON: ", "ALERT: ")))


class Checks:
    def __init__(self):
        self.failed = 0
        self.passed = 0

    def check(self, ok, what):
        print(("PASS: " if ok else "FAIL: ") + what, flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1

    def exit(self):
        print("%d passed, %d failed" % (self.passed, self.failed))
        sys.exit(1 if self.failed else 0)


def finish(checks, work, processes, agw=None, show=()):
    """Stops what a test started; on a failure prints the tails of `show`
    ((title, process, characters) each) and keeps the work folder."""
    for p in processes:
        if p:
            p.stop()
    if agw:
        agw.close()
    if checks.failed:
        for title, p, chars in show:
            print("--- %s ---\n%s" % (title, p.text()[-chars:] if p else ""))
        print("kept " + work)
    else:
        shutil.rmtree(work, ignore_errors=True)


def workdir():
    return tempfile.mkdtemp(prefix="harbor-peer-")
