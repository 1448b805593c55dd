"""Two TNC ports at once against two Dire Wolf pairs at 9600 bd: port 1 on
pair 1's KISS port, port 2 on pair 2's AGW port, a far station on each pair's
B side (its own data link through B's AGW port). Channel 1 links on port 1,
channel 2 on port 2; text and a YAPP file go both ways on each, and each far
station hears only its own port. The monitor names each frame's port. Pair 2's
modem goes away: only port 2's link ends, port 1's carries on, and port 2
comes back by itself. A call in on port 2 reaches channel 1 and is answered on
port 2."""
import hashlib
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "yapp_peer"))
import peerlib  # noqa: E402
import yapp_peer as yp  # noqa: E402

TERM, FAR1, FAR2 = "N0CALL-1", "N0CALL-2", "N0CALL-3"


def pair2_a(work):
    return peerlib.DireWolf(work, "A2", kiss_port=8102, udp_in=7365, udp_out=7366, agw_port=8010, mycall="N0CALL",
                            modem=9600)


def main(exe):
    peerlib.require("direwolf")
    work = peerlib.workdir()
    checks = peerlib.Checks()
    a1 = b1 = a2 = b2 = term = link1 = link2 = None
    try:
        a1 = peerlib.DireWolf(work, "A1", kiss_port=8100, udp_in=7355, udp_out=7356, mycall="N0CALL", modem=9600)
        b1 = peerlib.DireWolf(work, "B1", kiss_port=8101, udp_in=7356, udp_out=7355, agw_port=8001, mycall=FAR1,
                              modem=9600)
        a2 = pair2_a(work)
        b2 = peerlib.DireWolf(work, "B2", kiss_port=8103, udp_in=7366, udp_out=7365, agw_port=8011, mycall=FAR2,
                              modem=9600)
        time.sleep(1.0)
        link1 = yp.AgwLink(8001, FAR1, tag="far1")
        link2 = yp.AgwLink(8011, FAR2, tag="far2")
        time.sleep(1.2)
        checks.check(link1.register() and link2.register(), "far stations registered on the B sides")

        home = os.path.join(work, "home")
        log = os.path.join(work, "monitor.log")
        # Port 2 as an operator keeps it: a [Port2] section in the per-user store.
        ini = os.path.join(home, "config", "HARBOR Terminal", "HARBOR Terminal.ini")
        os.makedirs(os.path.dirname(ini), exist_ok=True)
        with open(ini, "w") as f:
            f.write("[Port1]\nKind=KissTcp\nHost=127.0.0.1\nPort=8100\n"
                    "[Port2]\nKind=Agw\nHost=127.0.0.1\nPort=8010\nName=pair2\n")
        term = peerlib.Terminal(exe, home, TERM, monitor_log=log)
        term.send("/tcp")
        checks.check(term.wait_for("STATUS: Port 1: TCP connected", 10), "port 1 opens on pair 1's KISS port")
        term.send("/port 2 open")
        checks.check(term.wait_for("Port 2 (pair2): AGW connected", 10), "port 2 opens on pair 2's AGW port")
        time.sleep(1.2)
        term.send("/ports")
        checks.check(term.wait_for("PORTS: 2 (pair2) AGW 127.0.0.1:8010", 5), "the console lists both ports")

        term.send("C " + FAR1)
        checks.check(term.wait_for("*** Connected to " + FAR1, 60), "channel 1 connects on port 1")
        term.send("/pane 2")
        term.send("C 2:" + FAR2)
        checks.check(term.wait_for("*** Connected to " + FAR2, 60), "channel 2 connects on port 2")
        checks.check(peerlib.wait_until(lambda: peerlib.polled(link1, lambda: link1.connected) and
                                        peerlib.polled(link2, lambda: link2.connected), 10),
                     "each far station reports its connection")

        term.send("/pane 1")
        term.send("one on port one")
        term.send("/pane 2")
        term.send("two on port two")
        seen1 = peerlib.far_text(link1, b"one on port one\r", 30)
        seen2 = peerlib.far_text(link2, b"two on port two\r", 30)
        checks.check(b"one on port one\r" in seen1 and b"two" not in seen1, "far station 1 hears only port 1's text")
        checks.check(b"two on port two\r" in seen2 and b"one" not in seen2, "far station 2 hears only port 2's text")
        link1.send(b"back on one\r")
        link2.send(b"back on two\r")
        checks.check(term.wait_for("CH 1: back on one", 30), "far station 1's text lands on pane 1")
        checks.check(term.wait_for("back on two", 30), "far station 2's text lands on pane 2")

        # A file each way: into channel 2 from far station 2, out of channel 1 to far station 1.
        data_in = peerlib.blob(2500, 3)
        r = yp.send_files(link2, [("from_port2.bin", data_in)], block=250, timeout=60)
        path = os.path.join(home, "Received", "from_port2.bin")
        got = open(path, "rb").read() if os.path.isfile(path) else None
        checks.check(r.ok and got == data_in, "a 2500-byte file arrives whole over port 2 (%s)" % r)
        data_out = peerlib.blob(2500, 4)
        send = os.path.join(work, "to_port1.bin")
        with open(send, "wb") as f:
            f.write(data_out)
        term.send("/pane 1")
        term.send("/send " + send)
        rx = os.path.join(work, "far1-rx")
        os.makedirs(rx)
        r = yp.receive_session(link1, rx, timeout=60, wait_si=30)
        ok = any(name == "to_port1.bin" and digest == hashlib.sha256(data_out).hexdigest()
                 for name, _, digest, _ in r.files)
        checks.check(r.ok and ok, "a 2500-byte file goes whole over port 1 (%s)" % r)

        # Pair 2's modem goes away: only channel 2's link ends.
        before = len(term.text())
        a2.stop()
        checks.check(peerlib.wait_until(lambda: ("link to " + FAR2 + " ended") in term.text()[before:], 20),
                     "losing port 2 ends channel 2's link, and its pane says so")
        checks.check(("link to " + FAR1 + " ended") not in term.text()[before:], "channel 1's link is not ended")
        term.send("/pane 1")
        term.send("still here on one")
        checks.check(b"still here on one\r" in peerlib.far_text(link1, b"still here on one\r", 30),
                     "port 1's link carries text after port 2 is lost")
        term.send("/disconnect")
        checks.check(term.wait_for("*** Disconnected from " + FAR1, 30), "channel 1 disconnects")

        # Port 2 comes back on its own; a call in on it reaches channel 1, answered on port 2.
        a2 = pair2_a(work)
        checks.check(peerlib.wait_until(lambda: ("Port 2 (pair2): AGW connected") in term.text()[before:], 30),
                     "port 2 reconnects by itself")
        time.sleep(1.5)
        before = len(term.text())
        checks.check(link2.connect(TERM, 60), "far station 2's call on port 2 is answered")
        checks.check(peerlib.wait_until(lambda: ("*** Connected to " + FAR2) in term.text()[before:], 10),
                     "channel 1 takes the call that came in on port 2")
        link2.send(b"called on two\r")
        checks.check(term.wait_for("called on two", 30), "the caller's text is shown")
        checks.check(link2.disconnect(), "the caller disconnects")
        # Channel 1's frames are monitored: far station 1's on port 1 earlier, far station 2's on port 2 now.
        def monitor():
            return open(log, encoding="utf-8", errors="replace").read() if os.path.isfile(log) else ""
        checks.check(peerlib.wait_until(lambda: ("[1] %s > %s" % (FAR1, TERM)) in monitor() and
                                        ("[2] %s > %s" % (FAR2, TERM)) in monitor(), 10),
                     "the monitor log names each frame's port")
    finally:
        peerlib.finish(checks, work, (term, a1, b1, a2, b2), None,
                       (("terminal", term, 8000), ("direwolf A2", a2, 2000), ("direwolf B2", b2, 2000)))
        for link in (link1, link2):
            if link:
                link.close()
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1])
