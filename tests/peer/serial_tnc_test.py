"""The terminal on a serial TNC, with pseudo-terminals for serial ports.

text: a socat pty pair with fake_text_tnc.py on the far end. The terminal in
NORMAL mode talks to the TNC's command interpreter; each model's KISS set-up
sequence reaches the TNC with its pauses, the console answering meanwhile;
closing the pty pair is reported as a lost port.

kiss: Dire Wolf's KISS port exposed as a serial device by socat; the
terminal in KISS mode monitors, holds a connected session with a far station
(a second Dire Wolf through its AGW port), and loses the port under the open
link when socat goes away.

yapp: the same serial path to the standard YAPP peer: a file each way."""
import hashlib
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TERM, FAR = "N0CALL-1", "N0CALL-2"
MODELS = [("Kenwood TM-D700", b"KISS ON", b"RESTART", "*** Kenwood TM-D700 switched to KISS mode"),
          ("Kantronics KPC Series", b"INTFACE KISS", b"RESET", "*** Kantronics KPC Series switched to KISS mode"),
          ("MFJ-1270C / 1274C", b"KISS ON", b"RESTART", "*** MFJ-1270C / 1274C switched to KISS mode"),
          ("Kenwood TH-D7 Portable", b"KISS ON", b"RESTART", "*** TH-D7 KISS setup sequence sent")]


class TimedTerminal(peerlib.Terminal):
    """The console, each output line with the time it arrived."""

    def _read(self):
        self.timed = []
        for raw in self.proc.stdout:
            line = raw.decode("latin-1").rstrip("\n")
            with self.lock:
                self.lines.append(line)
                self.timed.append((time.monotonic(), line))

    def when(self, needle, since=0.0):
        with self.lock:
            for t, line in self.timed:
                if t >= since and needle in line:
                    return t
        return None


def socat_pair(work, a, b):
    proc = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not peerlib.wait_until(lambda: os.path.exists(a) and os.path.exists(b), 5):
        raise RuntimeError("socat made no pty pair")
    return proc


def stop(proc):
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(3)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(3)


def arrivals(trace_path, since):
    """Bytes the TNC read after `since`, and the time each byte arrived."""
    data, times = b"", []
    with open(trace_path) as f:
        for row in f:
            t, hexed = row.split()
            if float(t) < since:
                continue
            chunk = bytes.fromhex(hexed)
            data += chunk
            times += [float(t)] * len(chunk)
    return data, times


def text_test(exe, work, checks):
    tnc_dev, term_dev = os.path.join(work, "ttyTNC"), os.path.join(work, "ttyTERM")
    trace = os.path.join(work, "trace")
    pair = socat_pair(work, tnc_dev, term_dev)
    tnc = term = None
    try:
        term = TimedTerminal(exe, os.path.join(work, "home"), TERM)
        term.send("/serial-setup %s 9600 NONE NORMAL" % term_dev)
        term.send("/serial")
        checks.check(term.wait_for("*** Serial %s @ 9600 open" % term_dev, 5), "the serial link opens in NORMAL mode")
        # The TNC is switched on once the port is open, so its banner cannot go out before anyone listens.
        tnc = subprocess.Popen([sys.executable, os.path.join(HERE, "fake_text_tnc.py"), tnc_dev, "--seconds", "60",
                                "--trace", trace], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        checks.check(term.wait_for("FAKE TNC-2 simulator 1.0", 5), "the TNC's banner is shown")
        term.send("MYCALL " + TERM)
        checks.check(term.wait_for("MYCALL was NOCALL", 5), "a typed line reaches the TNC, its answer is shown")
        term.send("CONNECT " + FAR)
        term.send("hello there")
        checks.check(term.wait_for("N0CALL-2: you said 'hello there'", 5), "converse through the TNC")
        checks.check(not any(l.startswith("MON: ") for l in term.lines), "nothing of it is taken for KISS")

        for model, second, third, message in MODELS:
            start = time.monotonic()
            term.send("/setkiss " + model)
            time.sleep(0.15)
            term.send("/help")
            checks.check(term.wait_for(message, 6), "%s: the set-up ends with its message" % model)
            helped = term.when("Commands:", start)
            done = term.when(message, start)
            checks.check(helped is not None and done is not None and helped < done and helped - start < 0.5,
                         "%s: the console answers during the pauses" % model)
            data, times = arrivals(trace, start)
            first = b"MYCALL " + TERM.encode() + b"\r"
            want = first + second + b"\r" + third + b"\r"
            checks.check(data == want, "%s: the TNC reads %r" % (model, data))
            if data != want:
                continue
            at = [times[0], times[len(first)], times[len(first) + len(second) + 1]]
            pauses = [at[1] - at[0], at[2] - at[1], done - at[2]]
            print("    %s: pauses %.3f %.3f %.3f s" % (model, *pauses), flush=True)
            for got, need in zip(pauses, (0.5, 0.5, 1.5)):
                # At least the pause (less the pty's own jitter), and not far beyond it on a busy machine.
                checks.check(need - 0.02 <= got <= need * 1.5,
                             "%s: a pause of %.3f s for %.1f s (%s 10 %%)" % (
                                 model, got, need, "within" if abs(got - need) <= need * 0.1 else "NOT within"))
            # Ctrl+C takes the TNC back to its command mode: byte 03 and nothing else.
            term.send("/cmd")
            checks.check(peerlib.wait_until(lambda: arrivals(trace, start)[0] == want + b"\x03", 5),
                         "%s: Ctrl+C reaches the TNC as byte 03" % model)

        # The pty pair closes under the open link.
        before = len(term.text())
        stop(pair)
        pair = None
        checks.check(term.wait_for("*** Serial port lost: the device is gone", 5), "the lost port is reported")
        term.send("/serial")
        checks.check(peerlib.wait_until(lambda: "is not available." in term.text()[before:], 5),
                     "the button is closed and opening the gone port is refused")
        term.send("/quit")
        checks.check(peerlib.wait_until(lambda: term.proc.poll() is not None, 5), "the terminal ends at once")
    finally:
        for p in (tnc, pair):
            stop(p)
        if term:
            term.stop()
            if checks.failed:
                print("--- terminal ---\n" + term.text()[-4000:])


def kiss_test(exe, work, checks):
    peerlib.require("direwolf")
    kiss_dev = os.path.join(work, "ttyKISS")
    a = b = term = agw = bridge = None
    try:
        a = peerlib.DireWolf(work, "A", kiss_port=8100, udp_in=7355, udp_out=7356, mycall="N0CALL", modem=9600)
        b = peerlib.DireWolf(work, "B", kiss_port=8101, udp_in=7356, udp_out=7355, agw_port=8001, mycall=FAR,
                             modem=9600)
        bridge = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + kiss_dev, "tcp:127.0.0.1:8100"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        checks.check(peerlib.wait_until(lambda: os.path.exists(kiss_dev), 5), "socat serves Dire Wolf on a pty")
        agw = peerlib.Agw(8001)
        agw.send("X", FAR)
        checks.check(agw.wait("X", 5) is not None, "far station registered on B's AGW")
        time.sleep(1.2)  # Dire Wolf looks at a new KISS client once a second

        term = TimedTerminal(exe, os.path.join(work, "home"), TERM)
        term.send("/serial-setup %s 9600 NONE KISS" % kiss_dev)
        term.send("/serial")
        checks.check(term.wait_for("STATUS: Serial %s @ 9600 Open" % kiss_dev, 5), "the serial link opens in KISS mode")

        agw.send("M", FAR, "CQ", b"monitor me over the serial line")
        checks.check(term.wait_for("monitor me over the serial line", 15), "a frame heard is a monitor line")
        checks.check(any(l.startswith("MON: ") and "monitor me" in l for l in term.lines), "... tagged MON:")

        term.send("C " + FAR)
        checks.check(term.wait_for("*** Connected to " + FAR, 30), "the terminal connects over the serial TNC")
        checks.check(agw.wait("C", 5) is not None, "Dire Wolf reports the connection")
        term.send("hello from the serial terminal")
        checks.check(peerlib.wait_until(lambda: b"hello from the serial terminal\r" in agw.data(), 20),
                     "text reaches the far station")
        agw.send("D", FAR, TERM, b"hello back over the pty\r")
        checks.check(term.wait_for("hello back over the pty", 20), "text from the far station is shown")

        # socat goes away under the connected link.
        stop(bridge)
        bridge = None
        checks.check(term.wait_for("*** Serial port lost: the device is gone", 5), "the lost port is reported")
        before = len(term.text())
        term.send("hello?")
        checks.check(peerlib.wait_until(lambda: "*** Not connected - type C" in term.text()[before:], 5),
                     "the AX.25 link is gone with the port")
        term.send("/help")
        checks.check(term.wait_for("Commands:", 5), "the terminal still answers")
        term.send("/quit")
        checks.check(peerlib.wait_until(lambda: term.proc.poll() is not None, 5), "the terminal ends at once")
    finally:
        stop(bridge)
        for p in (term, a, b):
            if p:
                p.stop()
        if agw:
            agw.close()
        if checks.failed and term:
            print("--- terminal ---\n" + term.text()[-6000:])


def yapp_test(exe, work, checks):
    """A file each way by YAPP with the standard peer, over the serial path."""
    peerlib.require("direwolf")
    if not os.path.isfile(os.path.join(HERE, "yapp_peer", "yapp_peer.py")):
        print("SKIP: tests/peer/yapp_peer is not here")
        sys.exit(peerlib.SKIP)
    rx = os.path.join(work, "peer-rx")
    inbound, outbound = os.path.join(work, "in.bin"), os.path.join(work, "out.bin")
    data_in = bytes((i * 37 + 11) & 0xFF for i in range(1200))
    data_out = bytes((i * 91 + 5) & 0xFF for i in range(1000))
    for path, data in ((inbound, data_in), (outbound, data_out)):
        with open(path, "wb") as f:
            f.write(data)
    kiss_dev = os.path.join(work, "ttyKISS")
    home = os.path.join(work, "home")
    peer = term = bridge = None
    try:
        peer = peerlib.Process([sys.executable, os.path.join(HERE, "yapp_peer", "yapp_peer.py"), "serve", "--call",
                                FAR, "--modem", "9600", "--dir", rx, "--seconds", "300", "--timeout", "60",
                                "--send-delay", "2", "--send", inbound], "yapp_peer")
        checks.check(peer.wait_for("READY", 60), "the YAPP peer runs on Dire Wolf")
        bridge = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + kiss_dev, "tcp:127.0.0.1:8100"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        checks.check(peerlib.wait_until(lambda: os.path.exists(kiss_dev), 5), "socat serves Dire Wolf on a pty")
        time.sleep(1.2)
        term = peerlib.Terminal(exe, home, TERM)
        term.send("/serial-setup %s 9600 NONE KISS" % kiss_dev)
        term.send("/serial")
        term.send("C " + FAR)
        checks.check(term.wait_for("*** Connected to " + FAR, 30), "the terminal connects over the serial TNC")
        got = os.path.join(home, "Received", "in.bin")

        def arrived():
            if not os.path.isfile(got):
                return False
            with open(got, "rb") as f:
                return f.read() == data_in
        checks.check(peerlib.wait_until(arrived, 120, 0.5), "a file from the peer arrives whole")
        peerlib.wait_until(lambda: "*** YAPP transfer complete ***" in term.text(), 30, 0.2)
        term.send("/send " + outbound)
        want = "RECEIVED out.bin %d %s" % (len(data_out), hashlib.sha256(data_out).hexdigest())
        checks.check(peer.wait_for(want, 120), "a file to the peer arrives sha256-equal")
    finally:
        stop(bridge)
        for p in (term, peer):
            if p:
                p.stop()
        if checks.failed:
            for p in (term, peer):
                if p:
                    print("---- %s ----\n%s" % (p.name, p.text()[-5000:]))


def main(exe, part):
    peerlib.require("socat")
    work = peerlib.workdir()
    checks = peerlib.Checks()
    try:
        {"text": text_test, "kiss": kiss_test, "yapp": yapp_test}[part](exe, work, checks)
    finally:
        if checks.failed:
            print("kept " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
