"""The air between two Dire Wolfs: raw transmit audio (S16_LE mono 44100 Hz)
from ALSA's file plugin on stdin, to the other instance's UDP audio input.
Audio is released at ten times real time; after each transmission a tenth of
a second of silence follows, so the receiver's carrier detect drops again.
AIR_DROP=p loses each transmission with probability p (AIR_SEED seeds it).

usage: air.py UDP_PORT
"""
import os
import random
import select
import socket
import sys
import time

RATE_BYTES = 2 * 44100
SPEED = 10.0
GAP = 0.05
TAIL = b"\0" * (RATE_BYTES // 10)


def main():
    port = int(sys.argv[1])
    drop = float(os.environ.get("AIR_DROP", "0"))
    rng = random.Random(int(os.environ.get("AIR_SEED", "1")))
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    stdin = sys.stdin.buffer.raw
    burst = None          # audio of the transmission under way
    last = 0.0

    def send(data):
        start = time.time()
        for off in range(0, len(data), 1000):
            chunk = data[off:off + 1000]
            sock.sendto(chunk, ("127.0.0.1", port))
            due = start + (off + len(chunk)) / (RATE_BYTES * SPEED)
            delay = due - time.time()
            if delay > 0:
                time.sleep(delay)

    def finish(audio):
        send(b"\0" * len(audio) if rng.random() < drop else audio)
        send(TAIL)

    while True:
        ready, _, _ = select.select([stdin], [], [], GAP)
        if ready:
            data = stdin.read(65536)
            if not data:
                break
            burst = (burst or b"") + data
            last = time.time()
        elif burst is not None and time.time() - last >= GAP:
            finish(burst)
            burst = None
    if burst:
        finish(burst)


if __name__ == "__main__":
    main()
