"""Helpers for tests against a real Dire Wolf: start it without a sound card
(audio in over UDP, KISS on TCP 8100), make audio with gen_packets, and drive
the terminal's console front end."""
import os
import shutil
import socket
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
    def __init__(self, workdir, name="A", kiss_port=8100, udp_in=7355, agw_port=0, mycall="N0CALL", extra=()):
        conf = os.path.join(workdir, "direwolf-%s.conf" % name)
        with open(conf, "w") as f:
            f.write("ADEVICE udp:%d null\nCHANNEL 0\nMYCALL %s\nMODEM 1200\nAGWPORT %d\nKISSPORT %d\n"
                    % (udp_in, mycall, agw_port, kiss_port))
            for line in extra:
                f.write(line + "\n")
        super().__init__(["direwolf", "-t", "0", "-c", conf], "direwolf-" + name)
        if not self.wait_for("Ready to accept KISS TCP client application 0 on port %d" % kiss_port, 15):
            raise RuntimeError("Dire Wolf did not start:\n" + self.text())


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

    def __init__(self, exe, home, call, monitor_log=None):
        os.makedirs(home, exist_ok=True)
        args = [exe, "--console", "--home", home]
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


def workdir():
    return tempfile.mkdtemp(prefix="harbor-peer-")
