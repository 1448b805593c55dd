"""End to end: a local KISS server sends 100,000 UI frames of 100 bytes as fast
as TCP takes them; how long until the terminal's console front end has logged
every monitor line, and how long until Dire Wolf's kissutil has printed every
frame. Run inside a private network namespace (the terminal's port is fixed):

    tests/isolated.sh python3 bench/e2e_console_vs_kissutil.py build/src/app/harbor-terminal
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

N = int(os.environ.get("FRAMES", "100000"))


def frame(n):
    def addr(call, last):
        return bytes(ord(c) << 1 for c in call.ljust(6)) + bytes([0x60 | (1 if last else 0)])
    text = ("Frame %d " % n).ljust(84, "x").encode()
    f = addr("CQ", False) + addr("TEST", True) + b"\x03\xf0" + text
    assert len(f) == 100
    return b"\xc0\x00" + f.replace(b"\xdb", b"\xdb\xdd").replace(b"\xc0", b"\xdb\xdc") + b"\xc0"


STREAM = b"".join(frame(i) for i in range(N))


def serve_once(ready, result, settle):
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 8100))
    srv.listen(1)
    ready.set()
    conn, _ = srv.accept()
    time.sleep(settle)
    result["t0"] = time.time()
    conn.sendall(STREAM)
    result["sent"] = time.time()
    result["conn"] = conn
    srv.close()


def count_lines_in_file(path):
    try:
        with open(path, "rb") as f:
            return f.read().count(b"\n")
    except FileNotFoundError:
        return 0


def run_terminal(exe, work):
    ready, result = threading.Event(), {}
    t = threading.Thread(target=serve_once, args=(ready, result, 0.5))
    t.start()
    ready.wait()
    log = os.path.join(work, "monitor.log")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
    p = subprocess.Popen([exe, "--console", "--home", work, "--monitor-log", log], stdin=subprocess.PIPE,
                         stdout=subprocess.DEVNULL, env=env)
    p.stdin.write(b"/call N0TEST\n/tcp\n")
    p.stdin.flush()
    t.join()
    deadline = time.time() + 120
    while count_lines_in_file(log) < N:
        if time.time() > deadline:
            raise SystemExit("terminal logged only %d of %d lines" % (count_lines_in_file(log), N))
        time.sleep(0.005)
    done = time.time()
    p.stdin.write(b"/quit\n")
    p.stdin.close()
    p.wait(10)
    return done - result["t0"]


def run_kissutil(work):
    ready, result = threading.Event(), {}
    t = threading.Thread(target=serve_once, args=(ready, result, 0.5))
    t.start()
    ready.wait()
    p = subprocess.Popen(["stdbuf", "-oL", "kissutil", "-h", "127.0.0.1", "-p", "8100"], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    count = 0
    threading.Timer(120, p.kill).start()
    for line in p.stdout:
        if line.startswith(b"[0]"):
            count += 1
            if count == N:
                break
    done = time.time()
    t.join()
    p.kill()
    if count < N:
        raise SystemExit("kissutil printed only %d of %d frames" % (count, N))
    return done - result["t0"]


def main():
    exe = sys.argv[1]
    work = os.environ.get("E2E_WORK") or tempfile.mkdtemp(prefix="harbor-e2e-")
    tk = run_kissutil(work)
    tt = run_terminal(exe, work)
    print("frames: %d of 100 bytes" % N)
    print("kissutil:        %.3f s  (%.0f frames/s)" % (tk, N / tk))
    print("harbor console:  %.3f s  (%.0f frames/s)" % (tt, N / tt))
    print("terminal/kissutil time ratio: %.2f" % (tt / tk))
    sys.exit(0 if tt <= tk else 1)


if __name__ == "__main__":
    main()
