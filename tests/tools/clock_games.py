"""Twenty short games' worth of UCI "go wtime/btime/winc/binc [movestogo]"
calls from varied positions, the engine playing both sides on real clocks:
each answer is timed from the "go" to the "bestmove" and compared with the
hard limit of the engine's time budget (a third of 95 % of the clock, or
seven times the per-move share when moves to go are given)."""
import os
from dataclasses import dataclass

from engine_session import Engine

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
    """MaxTime of the budget in milliseconds: 95 % of the clock less the
    100 ms move overhead is usable (E) (the sudden-death share also depends
    on the material, so its bound there is the cap E / 3)."""
    e = max(clock_ms, 0) * 95 // 100 - 100
    if mtg:
        r = min(mtg, 30)
        alloc = int((e - inc_ms + inc_ms * r) / r)
        m = min(7 * alloc, int(e / 3))
    else:
        m = int(e / 3)
    return max(m, 1)


@dataclass
class Search:
    game: int
    ply: int
    go: str
    used: float   # milliseconds from "go" to "bestmove"
    limit: int    # the hard limit in milliseconds
    clock: int    # the mover's clock at the "go"

    @property
    def overrun(self):
        return self.used - self.limit

    @property
    def lost(self):
        return self.used > self.clock

    def __str__(self):
        return f"game {self.game} ply {self.ply}: {self.used:.0f} ms used, limit {self.limit} ms ({self.go})"


def play(exe):
    """Plays the games; returns every search as a Search."""
    eng = Engine(os.path.abspath(exe))
    eng.send("uci")
    eng.wait_for("uciok")
    searches = []
    for g in range(GAMES):
        clock_ms, inc_ms, mtg = CONTROLS[g % len(CONTROLS)]
        start = START[g % len(START)]
        clocks = [clock_ms, clock_ms]
        moves = []
        eng.send("ucinewgame")
        side = 1 if " b " in start else 0
        for ply in range(PLIES):
            eng.send(f"position {start}" + (" moves " + " ".join(moves) if moves else ""))
            go = f"go wtime {clocks[0]} btime {clocks[1]} winc {inc_ms} binc {inc_ms}"
            left = mtg - (ply // 2) % mtg if mtg else 0
            if mtg:
                go += f" movestogo {left}"
            t0 = eng.send(go)
            t1, line = eng.wait_for("bestmove")
            s = Search(g + 1, ply + 1, go, (t1 - t0) * 1000, hard_limit_ms(clocks[side], inc_ms, left), clocks[side])
            searches.append(s)
            if s.lost:
                break
            clocks[side] += inc_ms - int(s.used)
            if mtg and left == 1 and side == 1:
                clocks = [clocks[0] + clock_ms, clocks[1] + clock_ms]
            move = line.split()[1]
            if move == "0000":
                break
            moves.append(move)
            side ^= 1
    eng.quit()
    return searches


def load():
    """The machine's load: the one-minute load average and the processors."""
    return f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors"
