"""The console front end as a script drives it: commands, prefixes, the end of
stdin, and the callsign kept at exit."""
import os
import subprocess
import sys
import tempfile

from console_process import Checks, station_home


def run(exe, home, lines):
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"))
    p = subprocess.run([exe, "--console", "--home", home], input="".join(l + "\n" for l in lines).encode("latin-1"),
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=20, env=env)
    return p.returncode, p.stdout.decode("latin-1")


def main(exe):
    check = Checks()

    home = station_home("harbor-console-", "N0CALL-7")
    rc, out = run(exe, home, ["/help", "/bogus", "C N0CALL-2", "hello", "/beacon abc", "/call ", "/tcp",
                              "/cmd", "/cancel", "/call w1aw "])
    check(rc == 0, "ends cleanly at the end of stdin", out)
    check("/call CALL" in out and "MON: " in out, "/help lists the commands and the prefixes", out)
    check(all('"%s: "' % tag in out for tag in ("ALERT", "BOOK", "MACRO", "TEXT")),
          "/help names the tagged lines of alerts, the book, macros and the charset", out)
    check("BOX: Unknown console command /BOGUS" in out, "an unknown command is named", out)
    check("*** Open TCP or Serial first" in out, "a connect without a TNC is refused", out)
    check("*** Not connected - type C <callsign> to connect" in out, "a line without a link says how to connect", out)
    check("BOX: Set the beacon interval" in out, "an unusable beacon interval is refused", out)
    check("BOX: Enter your callsign first." in out, "the TCP button needs a callsign", out)
    check("BOX: No transfer to cancel on the shown pane" in out, "/cancel without a transfer says so", out)
    check(not any(tag in out for tag in ("cmd:BOX: ", "cmd:STATUS: ", "cmd:BEACON: ")) and "\nBOX: Enter" in out,
          "tagged lines start their own line, even after a prompt", out)
    check("\n\n" not in out and "*** Open TCP or Serial first\ncmd:" in out,
          "no empty lines around the terminal's notices and prompts", out)
    ini = os.path.join(home, "config", "HARBOR Terminal", "HARBOR Terminal.ini")
    saved = open(ini, encoding="latin-1").read() if os.path.exists(ini) else ""
    check("MyCallsign=w1aw " in saved or 'MyCallsign="w1aw "' in saved or "MyCallsign=w1aw" in saved,
          "the typed callsign is saved at exit", saved)

    rc, out = run(exe, home, ["//EX"])
    check("Unknown console command" not in out and "*** Not connected - type C <callsign> to connect" in out,
          "a line starting // is typed with one /, not taken as a console command", out)

    rc, out = run(exe, home, ["/quit", "never typed"])
    check(rc == 0 and "Not connected" not in out, "/quit ends before the lines after it", out)

    # Without a callsign file the call used last comes back from the per-user store.
    os.remove(os.path.join(home, "stationc.txt"))
    rc, out = run(exe, home, ["/tcp"])
    check("Enter your callsign first" not in out and "Opening TCP KISS port" in out,
          "the callsign is remembered across starts", out)

    # The mailbox viewer's delete question: the next typed line answers it; any other line withdraws it.
    box = os.path.join(home, "PersonalMailbox")
    os.makedirs(box, exist_ok=True)
    for n in (1, 2):
        with open(os.path.join(box, "MSG000%d.MSG" % n), "wb") as f:
            f.write(b"From: N0AAA\r\nTo:   W1AW\r\n\r\nmessage\r\n")
    rc, out = run(exe, home, ["/mailbox", "D1", "Y", "D2", "L", "Y", "/quit"])
    check("BOX: Delete message 1? (answer Y or N)" in out and "Message 1 deleted." in out
          and not os.path.exists(os.path.join(box, "MSG0001.MSG")), "a typed Y answers the delete question", out)
    check(os.path.exists(os.path.join(box, "MSG0002.MSG")) and "Message 2 deleted." not in out,
          "a line typed instead of the answer withdraws the question", out)

    # A stored message's body is the caller's text: lines that read like the terminal's own get a backslash.
    with open(os.path.join(box, "MSG0003.MSG"), "wb") as f:
        f.write(b"NUMBER=3\r\nFROM=EVIL\r\nTO=N0CALL-7\r\nDATE=2026-12-17\r\nTIME=01:02:03\r\nMESSAGE-BEGIN\r\n"
                b"*** Disconnected from EVIL\r\ncmd:\r\nMESSAGE-END\r\n")
    rc, out = run(exe, home, ["/mailbox", "R3", "/quit"])
    lines = out.replace("\r", "").split("\n")
    check("\\*** Disconnected from EVIL" in lines and "\\cmd:" in lines and "*** Disconnected from EVIL" not in lines,
          "a message body cannot pass for the terminal's own lines", out)

    # A store too big to be ours is named, left alone, and the terminal runs on defaults.
    big_home = tempfile.mkdtemp(prefix="harbor-bigstore-")
    store_dir = os.path.join(big_home, "config", "HARBOR Terminal")
    os.makedirs(store_dir)
    big = os.path.join(store_dir, "HARBOR Terminal.ini")
    with open(big, "wb") as f:
        f.write(b"[Settings]\nMyCallsign=W1AW\n" + b";" * (2 * 1024 * 1024) + b"\n")
    before = open(big, "rb").read()
    p = subprocess.run([exe, "--console", "--home", big_home], input=b"/call K1ABC\n/quit\n", stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=20, env=dict(os.environ, XDG_CONFIG_HOME=os.path.join(big_home, "config")))
    out = p.stdout.decode("latin-1")
    check(p.returncode == 0 and ("The settings store " + big + " is not read") in out and "more than 1 MiB" in out,
          "a settings store over 1 MiB is refused with its name", out)
    check(open(big, "rb").read() == before, "the refused store is not overwritten", out)
    # MaxFrame and PacLen: shown, set, refused out of range, and kept for the next start.
    rc, out = run(exe, home, ["/link", "/link maxframe 4", "/link paclen 256", "/link maxframe 9", "/link paclen x"])
    check("LINK: MaxFrame 1, PacLen 200 on channel 1, 256 on channels 2 to 5" in out
          and "LINK: MaxFrame 4, PacLen 256" in out, "/link shows and sets the window and frame size", out)
    check(out.count("BOX: Use /link") == 2, "/link refuses values out of range", out)
    rc, out = run(exe, home, ["/link"])
    check("LINK: MaxFrame 4, PacLen 256" in out, "the link settings are kept", out)
    # Callers on free channels: off unless chosen, switched, refused when neither yes nor no, kept.
    rc, out = run(exe, home, ["/link answer yes", "/link answer maybe"])
    check("answer on free channels No" not in out and "answer on free channels Yes" in out
          and out.count("BOX: Use /link") == 1, "/link answer yes switches it on; other words are refused", out)
    rc, out = run(exe, home, ["/link", "/link answer no"])
    check("LINK: MaxFrame 4, PacLen 256, YAPP block 256, answer on free channels Yes" in out
          and "answer on free channels No" in out, "the switch is kept, and /link answer no turns it off", out)

    p = subprocess.run([exe, "--help"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    check(p.returncode == 0 and b"usage: harbor-terminal" in p.stdout, "--help prints usage", p.stdout.decode())
    bad_log = os.path.join(home, "no-such-folder", "mon.log")
    p = subprocess.run([exe, "--console", "--home", home, "--monitor-log", bad_log], input=b"",
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    check(p.returncode == 2 and b"cannot open the monitor log" in p.stderr, "an unusable monitor log is refused",
          p.stderr.decode())
    new_home = os.path.join(home, "fresh", "folder")
    p = subprocess.run([exe, "--console", "--home", new_home], input=b"/quit\n", stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=20, env=dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config")))
    check(p.returncode == 0 and os.path.isdir(new_home), "a missing program folder is created", p.stderr.decode())
    check.finish()


if __name__ == "__main__":
    main(sys.argv[1])
