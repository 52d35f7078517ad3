#!/usr/bin/env python3
"""Time control: twenty short games' worth of UCI "go wtime/btime/winc/binc
[movestogo]" calls from varied positions. The engine plays both sides; each
answer must come within the hard limit of the time budget (a third of 95 %
of the clock, or seven times the per-move share when moves to go are given)
plus 50 ms, and no clock may ever run out."""
import argparse, os, subprocess, sys, threading, time, queue

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from transcript import command_for  # noqa: E402

START = [
    "startpos",
    "fen r1bqk2r/1pppbppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQ1RK1 w kq - 4 6",
    "fen r1bqkb1r/pppp1ppp/2nn4/1B2p3/3P4/5N2/PPP2PPP/RNBQ1RK1 w kq - 1 6",
    "fen r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2Q1RK1 b - - 0 10",
    "fen 8/5pk1/6p1/3R4/7P/6P1/r4PK1/8 w - - 0 40",
    "fen 8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 50",
    "fen 2r3k1/5ppp/p3p3/1p6/3Pn3/P3PN2/1P3PPP/2R3K1 b - - 0 25",
    "fen r3k2r/ppp2ppp/2n5/3q4/3P4/2P5/P4PPP/R1BQR1K1 w kq - 0 14",
]

# (clock ms, increment ms, moves to go) per game; sudden death, increments
# and repeating controls, down to very short clocks.
CONTROLS = [(3000, 0, 0), (2000, 100, 0), (5000, 0, 10), (1000, 50, 0), (1500, 0, 1)]
GAMES = 20
PLIES = 8
SLACK_MS = 50


def hard_limit_ms(clock_ms, inc_ms, mtg):
    """MaxTime of the budget in milliseconds (the sudden-death share also
    depends on the material, so its bound there is the cap E / 3)."""
    r_cs, inc = max(clock_ms, 0) // 10, inc_ms // 10
    e = r_cs * 95 // 100 - 1
    if mtg:
        r = min(mtg, 30)
        alloc = int((e - inc + inc * r) / r)
        m = min(7 * alloc, int(e / 3))
    else:
        m = int(e / 3)
    return max(m, 1) * 10


class Engine:
    def __init__(self, exe):
        self.p = subprocess.Popen(command_for(exe), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, cwd=os.path.dirname(exe))
        self.q = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.p.stdout:
            self.q.put((time.monotonic(), raw.decode("latin-1").rstrip("\n")))
        self.q.put((time.monotonic(), None))

    def send(self, line):
        self.p.stdin.write((line + "\n").encode())
        self.p.stdin.flush()
        return time.monotonic()

    def wait_for(self, prefix, timeout=30):
        end = time.monotonic() + timeout
        while True:
            t, line = self.q.get(timeout=max(0.01, end - time.monotonic()))
            if line is None:
                raise RuntimeError("engine ended")
            if line.startswith(prefix):
                return t, line


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bindir", required=True)
    ap.add_argument("--sanitize", default="0")
    a = ap.parse_args()
    if a.sanitize == "1":
        print("timing is checked against the release build only")
        return 0
    exe = os.path.abspath(os.path.join(a.bindir, "velmordex_x64_popcnt"))
    eng = Engine(exe)
    eng.send("uci")
    eng.wait_for("uciok")
    failures, calls, worst = 0, 0, 0.0
    for g in range(GAMES):
        clock_ms, inc_ms, mtg = CONTROLS[g % len(CONTROLS)]
        start = START[g % len(START)]
        clocks = [clock_ms, clock_ms]
        moves = []
        eng.send("ucinewgame")
        side = 1 if " b " in start else 0
        for ply in range(PLIES):
            pos = f"position {start}" + (" moves " + " ".join(moves) if moves else "")
            eng.send(pos)
            go = f"go wtime {clocks[0]} btime {clocks[1]} winc {inc_ms} binc {inc_ms}"
            left = mtg - (ply // 2) % mtg if mtg else 0
            if mtg:
                go += f" movestogo {left}"
            limit = hard_limit_ms(clocks[side], inc_ms, left)
            t0 = eng.send(go)
            t1, line = eng.wait_for("bestmove")
            used = (t1 - t0) * 1000
            calls += 1
            worst = max(worst, used - limit)
            move = line.split()[1]
            if used > limit + SLACK_MS:
                failures += 1
                print(f"FAIL game {g + 1} ply {ply + 1}: {used:.0f} ms used, limit {limit} ms ({go})")
            clocks[side] -= int(used)
            if clocks[side] < 0:
                failures += 1
                print(f"FAIL game {g + 1} ply {ply + 1}: lost on time ({go})")
                break
            clocks[side] += inc_ms
            if mtg and left == 1 and side == 1:
                clocks = [clocks[0] + clock_ms, clocks[1] + clock_ms]
            if move == "0000":
                break
            moves.append(move)
            side ^= 1
    eng.send("quit")
    eng.p.wait(10)
    print(f"{calls} searches, largest overrun of the hard limit {worst:.0f} ms")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
