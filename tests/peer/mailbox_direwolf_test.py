"""A far station on Dire Wolf's AGW port calls the terminal's mailbox
(N0CALL-3) over a channel that loses 10 % of transmissions, leaves two
messages and says B; the message files must be exactly the expected bytes."""
import datetime
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

TERM, MAILBOX, FAR = "N0CALL-1", "N0CALL-3", "N0CALL-2"
MESSAGES = [["Hello from the far station.", "", "> A quoted line", "Last line, 73"],
            ["Second message", "MESSAGE-END", "still the second message"]]


def main(exe, loss=0.1):
    peerlib.require("direwolf")
    air = {"AIR_DROP": str(loss), "AIR_SEED": "21"}
    work = peerlib.workdir()
    home = os.path.join(work, "home")
    checks = peerlib.Checks()
    a = b = term = agw = None
    try:
        a = peerlib.DireWolf(work, "A", kiss_port=8100, udp_in=7355, udp_out=7356, mycall="N0CALL", air_env=air,
                             modem=9600)
        b = peerlib.DireWolf(work, "B", kiss_port=8101, udp_in=7356, udp_out=7355, agw_port=8001, mycall=FAR,
                             air_env=dict(air, AIR_SEED="22"), modem=9600)
        time.sleep(1.0)
        agw = peerlib.Agw(8001)
        agw.send("X", FAR)
        reg = agw.wait("X", 5)
        checks.check(reg is not None and reg[3][:1] == b"\x01", "far station %s registered on B's AGW" % FAR)

        term = peerlib.Terminal(exe, home, TERM)
        term.send("/mailbox-enable yes")
        checks.check(term.wait_for("MAILBOX: on, answering " + MAILBOX, 5), "the mailbox is switched on")
        term.open_tcp()

        agw.send("C", FAR, MAILBOX)
        checks.check(agw.wait("C", 60) is not None, "the far station connects to the mailbox")
        got = lambda: agw.data().decode("latin-1")  # noqa: E731

        def answer(text, after, timeout=60):
            return peerlib.wait_until(lambda: text in got()[after:], timeout, 0.2)

        checks.check(answer("Commands:- T,B,?\r\nCommand: ", 0), "the caller is greeted")
        checks.check(answer("Owner: N0CALL-1", 0, 1), "the greeting names the owner")
        for lines in MESSAGES:
            mark = len(got())
            agw.send("D", FAR, MAILBOX, b"T\r")
            checks.check(answer("Enter /EX on a new line when finished.\r\n\r\n> ", mark), "T starts a message")
            for line in lines + ["/EX"]:
                mark = len(got())
                agw.send("D", FAR, MAILBOX, (line + "\r").encode("latin-1"))
                if line != "/EX":
                    answer("> ", mark)
            checks.check(answer("*** Message saved ***", mark), "the message is saved")
        mark = len(got())
        agw.send("D", FAR, MAILBOX, b"B\r")
        checks.check(answer("73 from N0CALL-3\r\nDisconnecting...\r\n", mark), "B is answered with the farewell")
        checks.check(agw.wait("d", 60) is not None, "the mailbox disconnects after the farewell")

        today = datetime.date.today().isoformat()
        for n, lines in enumerate(MESSAGES, 1):
            path = os.path.join(home, "PersonalMailbox", "MSG%04d.MSG" % n)
            data = open(path, "rb").read() if os.path.exists(path) else b""
            body = [l[1:].strip() if l.startswith(">") else l for l in lines]
            head = ("NUMBER=%d\r\nFROM=%s\r\nTO=%s\r\nDATE=%s\r\nTIME=" % (n, FAR, TERM, today)).encode()
            tail = ("\r\nMESSAGE-BEGIN\r\n" + "\r\n".join(body) + "\r\nMESSAGE-END\r\n").encode("latin-1")
            exact = data.startswith(head) and data.endswith(tail) and \
                re.fullmatch(rb"\d\d:\d\d:\d\d", data[len(head):len(data) - len(tail)]) is not None
            checks.check(exact, "MSG%04d.MSG holds exactly the message (%r)" % (n, data[:400]))
        checks.check("Hello from the far station" not in peerlib.converse_only(term.text()),
                     "the caller's text is never shown to the operator")
        checks.check("*** Personal Mailbox connection from " + FAR in term.text(), "the operator is told of the call")
    finally:
        peerlib.finish(checks, work, (term, a, b), agw, (("terminal", term, 6000), ("direwolf B", b, 4000)))
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 0.1)
