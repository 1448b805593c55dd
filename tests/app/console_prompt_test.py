"""A station's prompt without a line end (a BBS waiting for a command) shows
while the station waits, on the shown pane and on a hidden one, also when it
begins like a tag ("CMD", "PASSWORD:"): then with the backslash, so it still
cannot pass for the console's own line, whatever follows it."""
import re
import sys
import time

from air_frames import SABM, KissPeer, frame
from console_process import Checks, RawConsole, ended, station_home, two_links

# The prompt, and how the shown pane writes it.
PROMPTS = [
    (b"CMD", "\\CMD"),
    (b"PASSWORD:", "\\PASSWORD:"),
    (b"BBS", "\\BBS"),
    (b"Name:", "Name:"),
    (b"ENTER COMMAND: B,J,K,L,R,S,? >", "ENTER COMMAND: B,J,K,L,R,S,? >"),
]


def main(exe):
    check = Checks()
    home = station_home("harbor-console-prompt-")
    peer = KissPeer(answer_sabm=True)
    c = RawConsole(exe, home, peer.port)
    try:
        shown, hidden = two_links(c, peer, check, frame, SABM)

        for prompt, written in PROMPTS:
            before = len(c.out)
            shown.send(b"\r" + prompt)
            hidden.send(b"\r" + prompt)
            text = prompt.decode("latin-1")
            on_shown = c.wait_for_match(r"\n" + re.escape(written) + r"(\n|$)", 8)
            check(on_shown is not None and on_shown.start() >= before - 1,
                  "%r shows while the station waits, as %r, on the shown pane" % (text, written), c.out[before:])
            on_hidden = c.wait_for_match(r"CH 2: \\?" + re.escape(text) + r"\n", 8)
            check(on_hidden is not None, "%r shows while the station waits on a hidden pane" % text, c.out[before:])
            time.sleep(0.5)

        # Alone on the shown pane, with nothing after it.
        before = len(c.out)
        shown.send(b"\rCMD")
        check(c.wait_for_match(r"\n\\CMD$", 8) is not None and len(c.out) > before,
              "a prompt alone shows, marked, without anything after it", c.out[before:])

        # What the station sends after a prompt let go goes on after it, and
        # the whole line stays marked.
        shown.send(b"\rSTATUS")
        check(c.wait_for("\n\\STATUS", 8), "a start that stays unfinished is written marked", c.out)
        shown.send(b": all well\r")
        check(c.wait_for("\n\\STATUS: all well\n"), "its rest goes on the same marked line", c.out)
        check("\nSTATUS: all well" not in c.out, "never unmarked", c.out)
        ended(c, check)
    finally:
        if c.p.poll() is None:
            c.p.kill()
    check.finish()


if __name__ == "__main__":
    main(sys.argv[1])
