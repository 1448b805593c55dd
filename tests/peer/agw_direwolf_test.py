"""The terminal on Dire Wolf's AGW port instead of its KISS port, at 9600 bd:
two Dire Wolfs on a simulated channel, the terminal on A's AGW port (raw
frames, its own link layer), the far station N0CALL-2 run by Dire Wolf B's
data link through B's AGW port. The terminal calls, text goes both ways, a
file goes each way by YAPP, the terminal disconnects; the monitor hears the
far station. Then the far station calls the terminal: only the terminal
answers, Dire Wolf A's own data link stays out of it."""
import hashlib
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "yapp_peer"))
import peerlib  # noqa: E402
import yapp_peer as yp  # noqa: E402

TERM, FAR = "N0CALL-1", "N0CALL-2"


def main(exe):
    peerlib.require("direwolf")
    work = peerlib.workdir()
    checks = peerlib.Checks()
    a = b = term = link = None
    try:
        a = peerlib.DireWolf(work, "A", kiss_port=8100, udp_in=7355, udp_out=7356, agw_port=8000, mycall="N0CALL",
                             modem=9600)
        b = peerlib.DireWolf(work, "B", kiss_port=8101, udp_in=7356, udp_out=7355, agw_port=8001, mycall=FAR,
                             modem=9600)
        time.sleep(1.0)
        link = yp.AgwLink(8001, FAR, tag="far")
        time.sleep(1.2)
        checks.check(link.register(), "far station %s registered on B's AGW port" % FAR)

        home = os.path.join(work, "home")
        term = peerlib.Terminal(exe, home, TERM, extra=("--agw", "127.0.0.1:8000"))
        term.open_agw()

        # The terminal calls.
        term.send("C " + FAR)
        checks.check(term.wait_for("*** Connected to " + FAR, 60), "the terminal connects through the AGW port")
        checks.check(peerlib.wait_until(lambda: peerlib.polled(link, lambda: link.connected), 10),
                     "Dire Wolf B reports the connection")

        term.send("hello from the terminal on AGW")
        want = b"hello from the terminal on AGW\r"
        checks.check(want in peerlib.far_text(link, want, 30), "the terminal's text reaches the far station")
        link.send(b"hello from Dire Wolf\r")
        checks.check(term.wait_for("hello from Dire Wolf", 30), "the far station's text is shown")

        # A file each way by YAPP.
        data_in = peerlib.blob(3000, 1)
        start = time.time()
        r = yp.send_files(link, [("from_far.bin", data_in)], block=250, timeout=60)
        path = os.path.join(home, "Received", "from_far.bin")
        got = open(path, "rb").read() if os.path.isfile(path) else None
        checks.check(r.ok and got == data_in, "a 3000-byte file from the far station arrives whole (%s)" % r)
        print("MEASURE: far -> terminal 3000 bytes in %.1f s" % (time.time() - start), flush=True)
        checks.check(term.wait_for("*** YAPP receive complete ***", 30), "the terminal says the receive is complete")

        data_out = peerlib.blob(3000, 2)
        send = os.path.join(work, "to_far.bin")
        with open(send, "wb") as f:
            f.write(data_out)
        start = time.time()
        term.send("/send " + send)
        rx = os.path.join(work, "far-rx")
        os.makedirs(rx)
        r = yp.receive_session(link, rx, timeout=60, wait_si=30)
        ok = any(name == "to_far.bin" and digest == hashlib.sha256(data_out).hexdigest()
                 for name, _, digest, _ in r.files)
        checks.check(r.ok and ok, "a 3000-byte file from the terminal reaches the far station sha256-equal (%s)" % r)
        print("MEASURE: terminal -> far 3000 bytes in %.1f s" % (time.time() - start), flush=True)
        checks.check(term.wait_for("*** YAPP transfer complete ***", 30), "the terminal says the send is complete")

        term.send("/cmd")
        term.send("D")
        checks.check(term.wait_for("*** Disconnected from " + FAR, 30), "the terminal disconnects")
        checks.check(peerlib.wait_until(lambda: peerlib.polled(link, lambda: not link.connected), 10),
                     "Dire Wolf B reports the disconnect")
        checks.check(("MON: %s > %s" % (FAR, TERM)) in term.text(), "the monitor hears the far station")

        # The far station calls the terminal: Dire Wolf tries SABME, the
        # terminal refuses it, SABM follows and the terminal takes it.
        before = len(term.text())
        checks.check(link.connect(TERM, 60), "the far station's call is answered")
        checks.check(peerlib.wait_until(lambda: ("*** Connected to " + FAR) in term.text()[before:], 10),
                     "the terminal takes the far station's call")
        link.send(b"called you\r")
        checks.check(term.wait_for("called you", 30), "text from the caller is shown")
        checks.check(link.disconnect(), "the caller disconnects")
        checks.check(peerlib.wait_until(lambda: ("*** Disconnected from " + FAR) in term.text()[before:], 20),
                     "the caller's disconnect ends the terminal's link")
        a_links = [line for line in a.text().splitlines() if "Stream" in line or "Connected to" in line]
        checks.check(not a_links, "Dire Wolf A's own data link never took part: %s" % a_links[:3])
        echoes = [line for line in term.text().splitlines() if line.startswith("MON: %s > " % TERM)]
        checks.check(not echoes, "none of the terminal's own frames came back as heard: %s" % echoes[:3])
    finally:
        peerlib.finish(checks, work, (term, a, b), link, (("terminal", term, 8000), ("direwolf A", a, 3000),
                                                            ("direwolf B", b, 3000)))
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1])
