"""A far station's text in every encoding it may come in, as the console on a
UTF-8 terminal prints it, on the shown pane, on a hidden one and in the
monitor; typed text from the console as the bytes it puts on the air under
both send charsets; and a terminal whose locale is not UTF-8."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from air_frames import SABM, KissPeer, frame
from console_process import Checks, Console, ended, station_home, two_links

# The far station's frames (a line cut over several), the fallback in use,
# and the line a person reads on the shown pane (a line led by a character
# above ASCII is marked: an invisible one could hide what follows it).
CASES = [
    ("UTF-8", "latin-1", ["Grüße, café, 73 ☺".encode()], "Grüße, café, 73 ☺"),
    ("UTF-8 cut inside a character", "latin-1", [b"Gr\xc3\xbc\xc3", b"\x9fe, caf\xc3\xa9 \xe2", b"\x98\xba"],
     "Grüße, café ☺"),
    ("a line led by a character above ASCII", "latin-1", ["☺ hello".encode()], "\\☺ hello"),
    ("UTF-8 cut at a held line start", "latin-1", [b"STATUS\xe2\x98", b"\xba fine"], "STATUS☺ fine"),
    ("UTF-8 cut at the line's first character", "latin-1", [b"\xe2\x98", b"\xba first"], "\\☺ first"),
    ("Latin-1", "latin-1", [b"caf\xe9, Gr\xfc\xdfe"], "café, Grüße"),
    ("CP1252 quotes and euro", "cp1252", [b"say \x93quoted\x94 \x80 5, \x85"], "say “quoted” € 5, …"),
    ("CP437 box lines", "cp437", [b"Menu \xb3 \xc9\xcd\xcd\xbb \xc8\xcd\xcd\xbc"], "Menu │ ╔══╗ ╚══╝"),
    ("CP437 line led by a box character", "cp437", [b"\xba ok \xba"], "\\║ ok ║"),
    ("invalid UTF-8", "latin-1", [b"bad \xc3\x28 \xff end"], "bad Ã( ÿ end"),
    ("C1 bytes", "latin-1", [b"c1 \x9b" b"2J \x85 x"], "c1 <0x9b>2J <0x85> x"),
    ("C1 as UTF-8", "latin-1", [b"u8 \xc2\x9b" b"2J \xe2\x98\xba"], "u8 <0x9b>2J ☺"),
    ("CP1252 bytes it leaves undefined", "cp1252", [b"x\x81y\x9dz"], "x<0x81>y<0x9d>z"),
    ("a zero-width space before a tag", "latin-1", ["\u200bSTATUS: Ready".encode()], "\\\u200bSTATUS: Ready"),
]


def u(text):
    """Text as the UTF-8 bytes the console writes, in the form `out` holds them."""
    return text.encode("utf-8").decode("latin-1")


def readable(out):
    return out.encode("latin-1").decode("utf-8", errors="backslashreplace")


class Air:
    """The frames the terminal sends to the shown channel's station, each answered."""

    def __init__(self, peer, call):
        self.peer, self.call = peer, call

    def next_text(self, seconds=5):
        f = self.peer.next(lambda f: f[1] == "N0CALL" and f[0] == self.call and f[3] & 1 == 0, seconds)
        if f is None:
            return None
        nr = ((f[3] >> 1) & 7) + 1
        self.peer.send(frame("N0CALL", self.call, 0x01 | ((nr % 8) << 5), command=False))
        return f[4]


def charset(c, check, arg, shown):
    """/charset ARG, and the settings line it answers with."""
    line = "TEXT: " + shown + "\n"
    times = c.out.count(line) + 1
    c.type(("/charset " + arg).strip())
    check(c.wait_for(line, times=times), "/charset %s: %s" % (arg, shown), readable(c.out))


def received_table(c, check, shown, hidden):
    fallback = "latin-1"
    names = {"latin-1": "Latin-1", "cp1252": "CP1252", "cp437": "CP437"}
    for n, (what, page, frames, line) in enumerate(CASES):
        if page != fallback:
            charset(c, check, "fallback " + page, "Send Latin-1, fallback " + names[page])
            fallback = page
        label = " #%d" % n
        before = len(c.out)
        for piece in frames:
            shown.send(piece)
            hidden.send(piece)
            time.sleep(0.2)
        shown.send(label.encode() + b"\r")
        hidden.send(label.encode() + b"\r")
        check(c.wait_for("\n" + u(line + label) + "\n"), "%s: the shown pane reads %r" % (what, line + label),
              readable(c.out[before:]))
        # After the tag a line is marked for the same reasons here.
        check(c.wait_for("\nCH 2: " + u(line + label) + "\n"),
              "%s: a hidden pane reads %r" % (what, "CH 2: " + line + label), readable(c.out[before:]))
        if len(frames) == 1:
            text = line[1:] if line.startswith("\\") else line
            seen = re.search("MON: TEST-5 > N0CALL[^\n]*" + re.escape(u(text)), c.out[before:]) is not None
            check(seen, "%s: the monitor reads %r" % (what, text), readable(c.out[before:]))
    if fallback != "latin-1":
        charset(c, check, "fallback latin-1", "Send Latin-1, fallback Latin-1")


def typed_table(c, check, air):
    # Typed as a UTF-8 terminal sends it, and as an old terminal's Latin-1 é.
    sends = [
        ("latin-1", "é".encode(), b"\xe9"),
        ("latin-1", b"\xe9 old terminal", b"\xe9 old terminal"),
        ("latin-1", "€".encode(), None),
        ("latin-1", "☺".encode(), None),
        ("utf-8", "é".encode(), "é".encode()),
        ("utf-8", b"\xe9 old terminal", "é old terminal".encode()),
        ("utf-8", "€".encode(), "€".encode()),
        ("utf-8", "☺".encode(), "☺".encode()),
    ]
    names = {"latin-1": "Latin-1", "utf-8": "UTF-8"}
    send = "latin-1"
    for n, (charset_name, typed, on_air) in enumerate(sends):
        if charset_name != send:
            charset(c, check, "send " + charset_name, "Send %s, fallback Latin-1" % names[charset_name])
            send = charset_name
        before = len(c.out)
        c.type_bytes(typed)
        if on_air is None:
            char = typed.decode()
            notice = '*** "%s" (U+%04X) cannot be sent in %s' % (char, ord(char), names[send])
            check(c.wait_for(u(notice)), "%r is refused with %s, named" % (char, names[send]), readable(c.out[before:]))
            follow = b"next %d" % n
            c.type_bytes(follow)
            sent = air.next_text()
            check(sent == follow + b"\r",
                  "%r: nothing on the air, and the next line is not glued to it (%r)" % (char, sent), readable(c.out[before:]))
        else:
            sent = air.next_text()
            check(sent == on_air + b"\r",
                  "typed %r with %s goes out as %s (%r)" % (typed, names[send], on_air.hex(" "), sent), readable(c.out[before:]))
    charset(c, check, "send latin-1", "Send Latin-1, fallback Latin-1")


def main(exe):
    check = Checks()
    home = station_home("harbor-console-charsets-")
    peer = KissPeer(answer_sabm=True)
    c = Console(exe, home, peer.port, locale="C.UTF-8")
    try:
        shown, hidden = two_links(c, peer, check, frame, SABM)
        charset(c, check, "", "Send Latin-1, fallback Latin-1")
        for bad in ("send koi8-r", "fallback utf-8", "sideways", "send"):
            before = len(c.out)
            c.type("/charset " + bad)
            check(c.wait_for_match(r"BOX: Use /charset[^\n]*send utf-8\|latin-1[^\n]*fallback latin-1\|cp1252\|cp437")
                  is not None and "TEXT: " not in c.out[before:], "/charset %s gets a clear message" % bad,
                  readable(c.out[before:]))
        c.type("/help")
        check(c.wait_for("/charset send utf-8|latin-1"), "/help names /charset", c.out)

        received_table(c, check, shown, hidden)
        typed_table(c, check, Air(peer, "TEST-5"))

        charset(c, check, "send utf-8", "Send UTF-8, fallback Latin-1")
        charset(c, check, "fallback cp437", "Send UTF-8, fallback CP437")
        ended(c, check)
    finally:
        if c.p.poll() is None:
            c.p.kill()

    # The settings are kept for the next start.
    c = Console(exe, home, peer.port, locale="C.UTF-8")
    try:
        charset(c, check, "", "Send UTF-8, fallback CP437")
        charset(c, check, "send latin-1", "Send Latin-1, fallback CP437")
        charset(c, check, "fallback latin-1", "Send Latin-1, fallback Latin-1")
        ended(c, check)
    finally:
        if c.p.poll() is None:
            c.p.kill()

    # A terminal that shows ASCII only (the C locale): what it cannot show is
    # named; a byte it types above ASCII is taken as Latin-1, unless it starts
    # a whole UTF-8 character.
    peer2 = KissPeer(answer_sabm=True)
    c = Console(exe, home, peer2.port, locale="C")
    try:
        shown, hidden = two_links(c, peer2, check, frame, SABM)
        shown.send("Grüße, café, 73 ☺\r".encode())
        hidden.send("Grüße ☺\r".encode())
        check(c.wait_for("\nGr<U+00FC><U+00DF>e, caf<U+00E9>, 73 <U+263A>\n"),
              "the C locale: the shown pane names what ASCII cannot show", c.out)
        check(c.wait_for("CH 2: Gr<U+00FC><U+00DF>e <U+263A>\n"), "the C locale: a hidden pane too", c.out)
        check(all(ord(ch) < 0x80 for ch in c.out), "the C locale: nothing above ASCII is written", c.out)
        c.type_bytes(b"caf\xe9")
        air2 = Air(peer2, "TEST-5")
        check(air2.next_text() == b"caf\xe9\r", "the C locale: a typed E9 goes out as é in Latin-1", c.out)
        # A UTF-8 terminal whose locale was never set (ssh, a service): a
        # whole UTF-8 character it types is that character, not two Latin-1 ones.
        c.type_bytes("typed é".encode())
        check(air2.next_text() == b"typed \xe9\r", "the C locale: a typed UTF-8 é goes out as E9 in Latin-1", c.out)
        before = len(c.out)
        c.type_bytes("typed ☺".encode())
        check(c.wait_for('*** "<U+263A>" (U+263A) cannot be sent in Latin-1'),
              "the C locale: a typed UTF-8 ☺ is refused in Latin-1, named", c.out[before:])
        c.type("/charset send utf-8")
        c.type_bytes("typed é ☺".encode())
        check(air2.next_text() == "typed é ☺\r".encode(), "the C locale: typed UTF-8 goes out as it was typed in UTF-8",
              c.out)
        c.type("/charset send latin-1")
        ended(c, check)
    finally:
        if c.p.poll() is None:
            c.p.kill()
    latin1_locale(exe, home, check)
    check.finish()


def latin1_locale(exe, home, check):
    """A Latin-1 terminal, with a locale made for the test when the system has the tools."""
    folder = tempfile.mkdtemp(prefix="harbor-console-locale-")
    made = shutil.which("localedef") and subprocess.run(
        ["localedef", "-i", "C", "-f", "ISO-8859-1", os.path.join(folder, "C.ISO-8859-1")],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode in (0, 1)
    if not made or not os.path.isdir(os.path.join(folder, "C.ISO-8859-1")):
        print("SKIP: no Latin-1 locale can be made here")
        return
    peer = KissPeer(answer_sabm=True)
    c = Console(exe, home, peer.port, locale="C.ISO-8859-1", environment={"LOCPATH": folder})
    try:
        shown, hidden = two_links(c, peer, check, frame, SABM)
        shown.send("Grüße, café, 73 ☺\r".encode())
        hidden.send(b"caf\xe9 \x85\r")
        check(c.wait_for("\nGr\xfc\xdfe, caf\xe9, 73 <U+263A>\n"),
              "a Latin-1 terminal: the shown pane in Latin-1, what it cannot show named", c.out)
        check(c.wait_for("CH 2: caf\xe9 <0x85>\n"), "a Latin-1 terminal: a hidden pane too", c.out)
        charset(c, check, "send utf-8", "Send UTF-8, fallback Latin-1")
        c.type_bytes(b"caf\xe9")
        check(Air(peer, "TEST-5").next_text() == "café\r".encode(),
              "a Latin-1 terminal: its typed E9 goes out as é in UTF-8", c.out)
        charset(c, check, "send latin-1", "Send Latin-1, fallback Latin-1")
        ended(c, check)
    finally:
        if c.p.poll() is None:
            c.p.kill()


if __name__ == "__main__":
    main(sys.argv[1])
