"""The sound-modem button starts the real Dire Wolf from its own folder (so
the direwolf.conf there is used), the box shows DIREWOLF, and the terminal
then connects to it over TCP."""
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peerlib  # noqa: E402


def main(exe):
    peerlib.require("direwolf")
    # The panel looks for any process named direwolf: other tests' Dire Wolfs
    # must not be seen, so this one runs with its own process list.
    if os.environ.get("HARBOR_OWN_PIDS") != "1":
        if os.geteuid() == 0 and shutil.which("unshare"):
            env = dict(os.environ, HARBOR_OWN_PIDS="1")
            os.execvpe("unshare", ["unshare", "-pf", "--mount-proc", sys.executable, os.path.abspath(__file__), exe],
                       env)
        if subprocess.run(["pgrep", "-x", "direwolf"], capture_output=True).returncode == 0:
            print("SKIP: another Dire Wolf runs and no private process list can be made")
            sys.exit(peerlib.SKIP)
    work = peerlib.workdir()
    checks = peerlib.Checks()
    home = os.path.join(work, "home")
    modem = os.path.join(work, "modem folder")
    os.makedirs(home)
    os.makedirs(modem)
    # Dire Wolf under the name the panel knows, beside its configuration.
    os.symlink(shutil.which("direwolf"), os.path.join(modem, "direwolf"))
    with open(os.path.join(modem, "direwolf.conf"), "w") as f:
        f.write("ADEVICE udp:7399 null\nCHANNEL 0\nMYCALL N0CALL\nMODEM 9600\nAGWPORT 0\nKISSPORT 8100\n")
    with open(os.path.join(home, "soundmodempacket.DAT"), "w") as f:
        f.write('"%s"\r\n' % os.path.join(modem, "direwolf"))
    term = None
    try:
        term = peerlib.Terminal(exe, home, "N0CALL-1")
        term.send("/soundmodem")
        checks.check(term.wait_for("MODEM: DIREWOLF", 10) or term.wait_for("MODEM: STARTING DIREWOLF...", 1),
                     "the box names the modem once started")
        # Dire Wolf listens on 8100 only if it read the direwolf.conf in its
        # own folder (its default is 8001).
        def listening():
            try:
                socket.create_connection(("127.0.0.1", 8100), timeout=0.5).close()
                return True
            except OSError:
                return False
        checks.check(peerlib.wait_until(listening, 30, 0.2),
                     "Dire Wolf runs with the configuration from its folder")
        checks.check(os.path.exists(os.path.join(home, "soundmodem.log")), "its output goes to soundmodem.log")
        time.sleep(1.2)  # Dire Wolf looks at a new KISS client once a second
        term.send("/tcp")
        checks.check(term.wait_for("STATUS: TCP connected", 10), "the terminal connects to it over TCP")
        term.send("/soundmodem")
        checks.check(term.wait_for("BOX: direwolf is already running.", 5), "a second press finds it running")
    finally:
        if term:
            term.stop()
        # Started detached: stop exactly the one from our folder.
        out = subprocess.run(["pgrep", "-f", os.path.join(modem, "direwolf")], capture_output=True, text=True).stdout
        for pid in out.split():
            try:
                os.kill(int(pid), signal.SIGTERM)
            except OSError:
                pass
        time.sleep(0.5)
        if checks.failed and os.path.exists(os.path.join(home, "soundmodem.log")):
            print(open(os.path.join(home, "soundmodem.log"), errors="replace").read()[-3000:])
            print(term.text()[-3000:] if term else "")
        shutil.rmtree(work, ignore_errors=True)
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1])
