"""Frames heard by a real Dire Wolf show up as the terminal's monitor lines."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402

MESSAGES = [
    ("N0CALL-7>CQ:hello from gen_packets", b"N0CALL-7 > CQ [UI] hello from gen_packets"),
    # The log is UTF-8: the bytes C0 DB, no UTF-8, read as Latin-1 "ÀÛ".
    ("N0CALL-7>APRS,WIDE1-1:KISS specials <0xc0><0xdb> inside",
     "N0CALL-7 > APRS [UI] KISS specials \u00c0\u00db inside".encode("utf-8")),
    ("N0CALL-7>APRS:UTF-8 <0xc3><0xa9> and <0xe2><0x98><0xba>",
     "N0CALL-7 > APRS [UI] UTF-8 \u00e9 and \u263a".encode("utf-8")),
    ("N0CALL-9>BEACON:two<0x0d>lines", b"N0CALL-9 > BEACON [UI] two<0x0d>lines"),
]


def main(exe):
    peerlib.require("direwolf", "gen_packets")
    work = peerlib.workdir()
    checks = peerlib.Checks()
    dw = term = None
    try:
        dw = peerlib.DireWolf(work)
        log = os.path.join(work, "monitor.log")
        term = peerlib.Terminal(exe, os.path.join(work, "home"), "N0TEST", monitor_log=log)
        term.open_tcp()
        for text, _ in MESSAGES:
            pcm, rate = peerlib.gen_packets_pcm(text, work)
            peerlib.send_audio(pcm, rate, 7355)

        def lines():
            if not os.path.exists(log):
                return []
            with open(log, "rb") as f:
                return f.read().split(b"\n")[:-1]

        peerlib.wait_until(lambda: len(lines()) >= len(MESSAGES), 20)
        got = lines()
        checks.check(len(got) == len(MESSAGES), "monitor log holds %d lines: %r" % (len(got), got))
        for (_, want), line in zip(MESSAGES, got):
            checks.check(line == want, "monitor line %r" % want)
        checks.check("MON: N0CALL-7 > CQ [UI] hello from gen_packets" in term.text(),
                     "console shows the monitor line behind its prefix")
        term.send("/quit")
        checks.check(peerlib.wait_until(lambda: term.proc.poll() is not None, 5), "console ends on /quit")
    finally:
        for p in (term, dw):
            if p:
                p.stop()
        if checks.failed:
            print("--- terminal ---\n" + (term.text() if term else "") + "\n--- direwolf ---\n" + (dw.text() if dw else ""))
        else:
            shutil.rmtree(work, ignore_errors=True)
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1])
