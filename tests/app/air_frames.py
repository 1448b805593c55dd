"""AX.25 frames and KISS framing for the console tests, and a small KISS TCP
peer that records every frame the terminal sends."""
import queue
import socket
import threading
import time

SABM, UA, DISC, UI = 0x3F, 0x73, 0x53, 0x03


def address(call, last, c_bit=False, h_bit=False):
    base, _, ssid = call.partition("-")
    out = bytes((ord(c) << 1) for c in base.ljust(6))
    return out + bytes([0x60 | (int(ssid or 0) << 1) | (0x80 if c_bit or h_bit else 0) | (1 if last else 0)])


def header(dest, src, digis=(), repeated=0, command=True):
    """Addresses only; `repeated` of the digipeaters have their H bit set."""
    out = address(dest, False, c_bit=command) + address(src, not digis, c_bit=not command)
    for i, d in enumerate(digis):
        out += address(d, i + 1 == len(digis), h_bit=i < repeated)
    return out


def frame(dest, src, control, info=b"", command=True):
    """A frame with no path; I and UI frames carry PID F0 before `info`."""
    carries = control & 1 == 0 or control & 0xEF == UI
    return header(dest, src, command=command) + bytes([control]) + ((b"\xf0" + info) if carries else b"")


def kiss(ax25):
    return b"\xc0\x00" + ax25.replace(b"\xdb", b"\xdb\xdd").replace(b"\xc0", b"\xdb\xdc") + b"\xc0"


def call_of(field):
    base = "".join(chr(b >> 1) for b in field[:6]).strip()
    ssid = (field[6] >> 1) & 0x0F
    return base + ("-%d" % ssid if ssid else "")


def parse(ax):
    """(destination, source, digipeaters, control, information) of an AX.25 frame."""
    calls, at = [], 0
    while True:
        calls.append(call_of(ax[at:at + 7]))
        last = ax[at + 6] & 1
        at += 7
        if last:
            break
    control = ax[at]
    info = ax[at + 2:] if control & 0xEF == UI or control & 1 == 0 else b""
    return calls[0], calls[1], calls[2:], control, info


class KissPeer:
    """A KISS TCP port on 127.0.0.1 that takes one client after another and
    records every frame parsed; with answer_sabm, a SABM gets its UA."""

    def __init__(self, answer_sabm=False):
        self.answer_sabm = answer_sabm
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(2)
        self.port = self.server.getsockname()[1]
        self.frames = queue.Queue()
        self.conn = None
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                self.conn, _ = self.server.accept()
            except OSError:
                return
            buf = b""
            while True:
                try:
                    data = self.conn.recv(4096)
                except OSError:
                    break
                if not data:
                    break
                buf += data
                while buf.count(b"\xc0") >= 2:
                    start = buf.index(b"\xc0")
                    end = buf.index(b"\xc0", start + 1)
                    body = buf[start + 1:end].replace(b"\xdb\xdc", b"\xc0").replace(b"\xdb\xdd", b"\xdb")
                    buf = buf[end:]
                    if len(body) < 16:
                        continue
                    f = parse(body[1:])
                    self.frames.put(f)
                    if self.answer_sabm and f[3] & 0xEF == SABM & 0xEF:
                        self.send(frame(f[1], f[0], UA, command=False))

    def send(self, ax25):
        self.conn.sendall(kiss(ax25))

    def next(self, wanted, seconds=5):
        """The next frame for which wanted(frame) holds, skipping others; None after `seconds`."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                f = self.frames.get(timeout=0.2)
            except queue.Empty:
                continue
            if wanted(f):
                return f
        return None
