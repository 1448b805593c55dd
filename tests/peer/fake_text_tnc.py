#!/usr/bin/env python3
"""fake_text_tnc.py - a small TNC-2 style command-mode TNC simulator on a
(pseudo) serial device, for testing a terminal's plain-text TNC support.

Typical use: one end of a socat pty pair is given to this program, the other
end to the terminal under test (see 06_socat_serial_tnc.py):

    socat -d -d pty,raw,echo=0,link=/tmp/x/ttyTNC pty,raw,echo=0,link=/tmp/x/ttyTERM &
    fake_text_tnc.py /tmp/x/ttyTNC --seconds 60 [--kiss-tcp 8100]

Behaviour (deliberately small, TNC-2 flavoured; lines end in CR, output uses CR LF):
  banner + "cmd:" prompt at start and after each command;
  characters are echoed in command mode (ECHO ON/OFF);
  MYCALL [call]          show / set
  C|CONNECT call         "*** CONNECTED to CALL" and converse mode
  K|CONVERSE             converse mode (needs a connection)
  D|DISCONNECT           "*** DISCONNECTED"
  ECHO ON|OFF            command-mode echo
  KISS ON|OFF, RESTART   after KISS ON, RESTART enters KISS mode
  anything else          "?EH"
Converse mode: each CR-terminated line is "sent"; the simulated remote
station answers "<CALL>: you said '<line>'".  Ctrl-C (0x03) returns to cmd:.
KISS mode: with --kiss-tcp PORT every byte is bridged to/from a KISS TCP
server on 127.0.0.1:PORT (e.g. Dire Wolf), otherwise frames are looped back.
The KISS "return" frame C0 FF C0 goes back to command mode.

Bounded: exits after --seconds (default 60).
--trace FILE: every read from the device is appended as "<monotonic seconds> <hex>".
"""
import argparse
import os
import select
import socket
import sys
import time
import tty


class Tnc:
    def __init__(self, fd, kiss_port):
        self.fd, self.kiss_port = fd, kiss_port
        self.mycall, self.remote, self.echo, self.kiss_on = "NOCALL", None, True, False
        self.mode, self.line, self.kbuf, self.sock = "cmd", b"", b"", None

    def out(self, text):
        os.write(self.fd, text.encode() if isinstance(text, str) else text)

    def prompt(self):
        self.out("\r\ncmd:")

    def command(self, line):
        words = line.decode("ascii", "replace").strip().split()
        if not words:
            return self.prompt()
        cmd, args = words[0].upper(), words[1:]
        if cmd == "MYCALL":
            if args:
                self.out("\r\nMYCALL was %s" % self.mycall)
                self.mycall = args[0].upper()
            else:
                self.out("\r\nMYCALL %s" % self.mycall)
        elif cmd in ("C", "CONNECT") and args:
            self.remote = args[0].upper()
            self.out("\r\n*** CONNECTED to %s\r\n" % self.remote)
            self.mode = "conv"
            return
        elif cmd in ("K", "CONVERSE"):
            if self.remote:
                self.mode = "conv"
                self.out("\r\n")
                return
            self.out("\r\nNot while disconnected")
        elif cmd in ("D", "DISCONNECT"):
            if self.remote:
                self.out("\r\n*** DISCONNECTED")
                self.remote = None
            else:
                self.out("\r\nNot while disconnected")
        elif cmd == "ECHO" and args and args[0].upper() in ("ON", "OFF"):
            self.out("\r\nECHO was %s" % ("ON" if self.echo else "OFF"))
            self.echo = args[0].upper() == "ON"
        elif cmd == "KISS" and args and args[0].upper() in ("ON", "OFF"):
            self.out("\r\nKISS was %s" % ("ON" if self.kiss_on else "OFF"))
            self.kiss_on = args[0].upper() == "ON"
        elif cmd == "RESTART" and self.kiss_on:
            self.mode = "kiss"                        # no output: KISS mode is silent
            if self.kiss_port:
                self.sock = socket.create_connection(("127.0.0.1", self.kiss_port), timeout=5)
            return
        else:
            self.out("\r\n?EH")
        self.prompt()

    def feed(self, data):
        if self.mode == "kiss":
            return self.feed_kiss(data)
        for b in data:
            ch = bytes([b])
            if self.mode == "conv":
                if b == 0x03:                         # Ctrl-C: back to command mode
                    self.mode, self.line = "cmd", b""
                    self.prompt()
                elif ch in (b"\r", b"\n"):
                    if self.line:
                        self.out("%s: you said '%s'\r\n" % (self.remote, self.line.decode("ascii", "replace")))
                    self.line = b""
                else:
                    self.line += ch
                continue
            if self.echo and ch != b"\n":
                self.out(ch)
            if ch == b"\r":
                line, self.line = self.line, b""
                self.command(line)
                if self.mode == "kiss":
                    return
            elif ch == b"\n":
                continue
            elif b in (0x08, 0x7F):
                self.line = self.line[:-1]
            else:
                self.line += ch

    def feed_kiss(self, data):
        self.kbuf += data
        if b"\xc0\xff\xc0" in self.kbuf:              # KISS return: back to command mode
            self.kbuf = b""
            self.mode, self.kiss_on = "cmd", False
            if self.sock:
                self.sock.close()
                self.sock = None
            return self.prompt()
        if self.sock:
            self.sock.sendall(data)
            self.kbuf = b""
        else:                                         # loop complete frames back
            while self.kbuf.count(b"\xc0") >= 2:
                start = self.kbuf.index(b"\xc0")
                end = self.kbuf.index(b"\xc0", start + 1)
                if end > start + 1:
                    self.out(self.kbuf[start:end + 1])
                self.kbuf = self.kbuf[end:]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("device")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--kiss-tcp", type=int, default=0, help="bridge KISS mode to 127.0.0.1:PORT")
    ap.add_argument("--trace", help="append each read, with its time, to this file")
    a = ap.parse_args()
    fd = os.open(a.device, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    tnc = Tnc(fd, a.kiss_tcp)
    tnc.out("\r\nFAKE TNC-2 simulator 1.0\r\ncmd:")
    deadline = time.time() + a.seconds
    while time.time() < deadline:
        fds = [fd] + ([tnc.sock] if tnc.sock else [])
        r, _, _ = select.select(fds, [], [], min(0.5, max(0.0, deadline - time.time())))
        if fd in r:
            try:
                data = os.read(fd, 4096)
            except OSError:                           # EIO: other side of the pty went away
                time.sleep(0.1)
                continue
            if data:
                if a.trace:
                    with open(a.trace, "a") as t:
                        t.write("%.6f %s\n" % (time.monotonic(), data.hex()))
                tnc.feed(data)
        if tnc.sock and tnc.sock in r:
            data = tnc.sock.recv(4096)
            if not data:
                tnc.sock = None
            else:
                os.write(fd, data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
