"""Files both ways between the terminal and a standard YAPP peer running on
Dire Wolf's own AX.25 link layer: the edge sizes on channel 1, a batch and
two files on channel 3 with 128-byte packets, and a 20,000-byte file each way
with lost transmissions, and a file each way on an AX.25 2.2 link with 256-byte
packets, which Dire Wolf sends in segments. Every file must arrive sha256-equal.
HARBOR_PEER_FULL=1 sends every size both ways on every channel;
HARBOR_PEER_MODEM=1200 runs the air at 1200 bd; HARBOR_PEER_ONLY=TAG runs one
session; HARBOR_PEER_DUMP=FILE writes the terminal's output, every frame
included, to FILE."""
import hashlib
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import peerlib  # noqa: E402

PEER = os.path.join(HERE, "yapp_peer", "yapp_peer.py")
TERM, FAR = "N0CALL-1", "N0CALL-2"
SIZES = [0, 1, 127, 128, 255, 256, 257, 258, 20000]


def sha(data):
    return hashlib.sha256(data).hexdigest()


class Peer(peerlib.Process):
    def __init__(self, work, tag, files, block, loss=0.0, modem=9600):
        self.rx = os.path.join(work, "peer-rx-" + tag)
        os.makedirs(self.rx, exist_ok=True)
        args = [sys.executable, PEER, "serve", "--call", FAR, "--modem", str(modem), "--block", str(block),
                "--dir", self.rx, "--seconds", "900", "--timeout", "120", "--send-delay", "3"]
        for path in files:
            args += ["--send", path]
        if loss:
            args += ["--drop-bursts", "A:p%s" % loss, "--drop-bursts", "B:p%s" % loss]
        super().__init__(args, "yapp_peer")
        if not self.wait_for("READY", 60):
            raise RuntimeError("yapp_peer did not start:\n" + self.text())

    def received(self, name, data):
        return "RECEIVED %s %d %s" % (name, len(data), sha(data)) in self.text()


def write_files(work, prefix, sizes, seed):
    files = {}
    for i, n in enumerate(sizes):
        name = "%s%d.bin" % (prefix, n)
        data = peerlib.blob(n, seed + i)
        path = os.path.join(work, "send", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        files[name] = (path, data)
    return files


def received_by_terminal(home, name):
    path = os.path.join(home, "Received", name)
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def run_session(checks, exe, work, tag, channel, block, from_peer, to_peer, loss=0.0, wait=300, modem=9600,
                window=False, v22=False):
    """One Dire Wolf pair: the terminal calls the peer on `channel`, the
    peer sends `from_peer` as one batch, then the terminal sends `to_peer`
    one at a time."""
    home = os.path.join(work, "home-" + tag)
    peer = term = None
    began = time.time()
    try:
        peer = Peer(work, tag, [p for p, _ in from_peer.values()], block, loss, modem)
        term = peerlib.Terminal(exe, home, TERM)
        if window:
            term.send("/link maxframe 4")
            term.send("/link paclen 256")
        if v22:
            term.send("/link version 2.2")
            term.send("/link maxframe 32")
            term.send("/link paclen 256")
        term.open_tcp()
        if os.environ.get("HARBOR_PEER_DUMP"):
            term.send("/detail on")
        term.send("/pane %d" % channel)
        term.send("C " + FAR)
        checks.check(term.wait_for("Connected to " + FAR, 60), "%s: the terminal connects on channel %d"
                     % (tag, channel))
        start = time.time()
        got = peerlib.wait_until(
            lambda: all(received_by_terminal(home, n) == d for n, (_, d) in from_peer.items()), wait, 0.5)
        for name, (_, data) in from_peer.items():
            checks.check(received_by_terminal(home, name) == data, "%s: %s (%d bytes) from the peer arrives whole"
                         % (tag, name, len(data)))
        if got and from_peer:
            total = sum(len(d) for _, d in from_peer.values())
            print("MEASURE: %s peer->terminal %d bytes in %.1f s" % (tag, total, time.time() - start), flush=True)

        # The file is saved at the end-of-file mark; the transfer ends with
        # the peer's ET, and only then is the link free for a send.
        if from_peer:
            checks.check(term.wait_for("*** YAPP receive complete ***", 60), "%s: the peer's transfer ends" % tag)
        for name, (path, data) in to_peer.items():
            start = time.time()
            term.send("/send " + path)
            ok = peerlib.wait_until(lambda: peer.received(name, data), wait, 0.5)
            checks.check(ok, "%s: %s (%d bytes) reaches the peer sha256-equal" % (tag, name, len(data)))
            if ok and len(data) >= 1000:
                print("MEASURE: %s terminal->peer %d bytes in %.1f s" % (tag, len(data), time.time() - start),
                      flush=True)
            if not ok:
                break
            # The peer answers AT; the terminal says so before the next file.
            peerlib.wait_until(lambda: term.text().count("*** YAPP transfer complete ***") >=
                               list(to_peer).index(name) + 1, 30, 0.2)
        checks.check("STALLED" not in peer.text() and "FAILED" not in peer.text(), "%s: the peer saw no failure"
                     % tag)
    finally:
        print("MEASURE: session %s took %.1f s" % (tag, time.time() - began), flush=True)
        if checks.failed or os.environ.get("HARBOR_PEER_DUMP"):
            for p in (term, peer):
                if p:
                    print("---- %s ----\n%s" % (p.name, p.text()[-6000:]))
            if os.environ.get("HARBOR_PEER_DUMP") and term:
                with open(os.environ["HARBOR_PEER_DUMP"], "w") as f:
                    f.write(term.text())
        for p in (term, peer):
            if p:
                p.stop()


def main(exe):
    peerlib.require("direwolf")
    work = peerlib.workdir()
    checks = peerlib.Checks()
    # CI runs the edge sizes both ways on channel 1, one long file from the
    # peer on channel 3 and a short one each way with loss; with
    # HARBOR_PEER_FULL=1 every size goes both ways everywhere (about 12 min).
    full = os.environ.get("HARBOR_PEER_FULL") == "1"
    modem = int(os.environ.get("HARBOR_PEER_MODEM", "9600"))
    small = [n for n in SIZES if n < 20000]
    only = os.environ.get("HARBOR_PEER_ONLY", "")   # one session by its tag, for a closer look

    def session(*args, **kw):
        if not only or args[3] == only:
            run_session(*args, **kw)
    # Channel 1, block 250.
    session(checks, exe, work, "ch1", 1, 250, write_files(work, "in", SIZES if full else small, 100),
            write_files(work, "out", SIZES if full else small, 200), modem=modem)
    # Channel 3, 128-byte packets: a batch in, files out.
    session(checks, exe, work, "ch3", 3, 128, write_files(work, "cin", SIZES if full else [257, 20000], 300),
            write_files(work, "cout", SIZES if full else [255], 400), modem=modem)
    # Lost transmissions both ways.
    size = 20000 if full else 1000
    session(checks, exe, work, "lossy", 2, 250, write_files(work, "lin", [size], 500),
            write_files(work, "lout", [size], 600), loss=0.1, wait=200 if not full else 500, modem=modem)
    # MaxFrame 4 and PacLen 256 (Dire Wolf's own defaults for a version 2.0 link), lost transmissions both ways.
    session(checks, exe, work, "window", 1, 250, write_files(work, "win", [6000], 700),
            write_files(work, "wout", [6000], 800), loss=0.1, wait=300, modem=modem, window=True)
    # AX.25 2.2, MaxFrame 32, with 256-byte packets: each is 258 bytes, longer than the agreed 256, and
    # Dire Wolf sends it in two segments. Lost transmissions both ways.
    session(checks, exe, work, "v22", 1, 256, write_files(work, "vin", [8000], 900),
            write_files(work, "vout", [8000], 1000), loss=0.15, wait=300, modem=modem, v22=True)
    checks.exit()


if __name__ == "__main__":
    main(sys.argv[1])
