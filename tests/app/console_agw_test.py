"""The console's /agw against a small AGW engine on a local port: the link
opens with raw frames asked for and no callsign registered, frames go both
ways as 'K' messages, /tcp is refused while it is open, and /agw closes it.
A TNC protocol in the store that is neither KISS nor AGW is said once."""
import os
import queue
import socket
import struct
import sys
import tempfile
import threading

from air_frames import SABM, UA, DISC, frame
from console_process import Checks, Console

HEADER = struct.Struct("<B3xBxBx10s10sII")


def message(kind, data=b"", port=0, call_from="", call_to=""):
    return HEADER.pack(port, ord(kind), 0, call_from.encode().ljust(10, b"\0"), call_to.encode().ljust(10, b"\0"),
                       len(data), 0) + data


class Engine:
    """Accepts one client and records the messages it sends."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(1)
        self.port = self.server.getsockname()[1]
        self.messages = queue.Queue()
        self.kinds = []
        self.conn = None
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        self.conn, _ = self.server.accept()
        buf = b""
        while True:
            try:
                data = self.conn.recv(4096)
            except OSError:
                return
            if not data:
                return
            buf += data
            while len(buf) >= HEADER.size:
                port, kind, _, cfrom, cto, length, _ = HEADER.unpack(buf[:HEADER.size])
                if len(buf) < HEADER.size + length:
                    break
                self.kinds.append(chr(kind))
                self.messages.put((port, chr(kind), cfrom.split(b"\0")[0].decode(), cto.split(b"\0")[0].decode(),
                                   buf[HEADER.size:HEADER.size + length]))
                buf = buf[HEADER.size + length:]

    def next(self, seconds=5):
        try:
            return self.messages.get(timeout=seconds)
        except queue.Empty:
            return None

    def raw(self, ax25):
        self.conn.sendall(message("K", b"\0" + ax25))


def main(exe):
    check = Checks()
    home = tempfile.mkdtemp(prefix="harbor-console-agw-")
    store = os.path.join(home, "config", "HARBOR Terminal")
    os.makedirs(store)
    with open(os.path.join(store, "HARBOR Terminal.ini"), "w") as f:
        f.write("[Tnc]\nProtocol=bogus\n")
    engine = Engine()
    unused = socket.socket()
    unused.bind(("127.0.0.1", 0))
    c = Console(exe, home, unused.getsockname()[1], ["--agw", "127.0.0.1:%d" % engine.port])
    said = '*** The stored TNC protocol "bogus" is not KISS or AGW - KISS is used'
    try:
        c.type("/help")
        check(c.wait_for("/agw           open or close the link to the sound modem's AGW port"), "/help names /agw",
              c.out)
        c.type("/call N0CALL")
        c.type("/agw")
        check(c.wait_for("STATUS: AGW connected"), "/agw opens the AGW port", c.out)
        first = engine.next()
        check(first is not None and first[1] == "k" and first[4] == b"", "raw frames are asked for first", str(first))
        c.type("/tcp")
        check(c.wait_for("BOX: The AGW link is open (/agw closes it)"), "/tcp is refused while the AGW link is open",
              c.out)

        engine.raw(frame("CQ", "TEST-1", 0x03, b"hello"))
        check(c.wait_for("MON: TEST-1 > CQ [UI] hello"), "a raw frame from the engine is on the monitor", c.out)
        engine.raw(frame("N0CALL", "PEER", SABM))
        ua = engine.next()
        check(ua is not None and ua[1] == "K" and ua[2] == "N0CALL" and ua[3] == "PEER" and ua[4][:1] == b"\0"
              and ua[4][15] == UA, "the UA goes back as a raw frame", str(ua))
        check(c.wait_for("*** Connected to PEER"), "the far station's call is taken", c.out)
        engine.raw(frame("N0CALL", "PEER", 0x00, b"words from afar\r"))
        check(c.wait_for("words from afar"), "the far station's text is shown", c.out)
        c.type("an answer")
        got = b""
        for _ in range(5):
            m = engine.next()
            if m is None:
                break
            got += m[4]
            if b"an answer\r" in got:
                break
        check(b"an answer\r" in got, "typed text goes out in a raw frame", repr(got))
        engine.raw(frame("N0CALL", "PEER", 0x21, command=False))   # RR: all received
        # The button's first press releases the far station, the second closes the link.
        c.type("/agw")
        disc = None
        for _ in range(5):
            m = engine.next()
            if m is None or (m[1] == "K" and len(m[4]) > 15 and m[4][15] | 0x10 == DISC):
                disc = m
                break
        check(disc is not None, "/agw with a station connected sends DISC first", c.out)
        engine.raw(frame("N0CALL", "PEER", UA, command=False))
        check(c.wait_for("*** Disconnected from PEER"), "the far station is released", c.out)
        c.type("/agw")
        check(c.wait_for("*** AGW disconnected"), "/agw closes the link", c.out)
        check("X" not in engine.kinds, "no callsign is registered with the engine", " ".join(engine.kinds))
        c.type("/quit")
        c.p.wait(20)
        check(c.out.count(said) == 1, "an unusable stored protocol is said once", c.out)
    finally:
        if c.p.poll() is None:
            c.p.kill()
    check.finish()


if __name__ == "__main__":
    main(sys.argv[1])
