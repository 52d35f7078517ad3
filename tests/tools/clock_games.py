"""Twenty short games' worth of UCI "go wtime/btime/winc/binc [movestogo]"
calls from varied positions, the engine playing both sides on clocks that
the harness keeps. Each search is measured three ways: the engine's own
count of milliseconds from the "go" to its answer (the "time" of its last
info line), the part of that count it spent waiting for a processor (the
kernel's run delay), and the wall time from writing "go" to reading
"bestmove" (which also holds the harness's own delays). The engine decides
the first less the second: that must stay within the hard limit of its time
budget (a third of 95 % of the clock less the move overhead, or seven times
the per-move share when moves to go are given) and within its clock, and
it is what the clocks are charged, so that the games take the same course
on a busy machine as on an idle one."""
import os
import queue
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
    "fen r3k2r/ppp2ppp/2n5/3q4/3P4/2P5/P4PPP/R1BQ1RK1 w kq - 0 14",
]

# (clock ms, increment ms, moves to go) per game; sudden death, increments
# and repeating controls, down to very short clocks.
CONTROLS = [(3000, 0, 0), (2000, 100, 0), (5000, 0, 10), (1000, 50, 0), (1500, 0, 1)]
GAMES = 20
PLIES = 8
# How far the engine may search past its hard limit by its own clock, not
# counting the time it waited for a processor: the last poll interval, the
# unwinding of the search and the final output.
SLACK_MS = 50
# How long the harness waits for an answer beyond the mover's clock.
ANSWER_GRACE_S = 60


def hard_limit_ms(clock_ms, inc_ms, mtg):
    """A bound on MaxTime of the budget in milliseconds: 95 % of the clock
    less the 100 ms move overhead is usable (E); moves to go are planned as
    eight more (the sudden-death share also depends on the material, so its
    bound there is the cap E / 3; the reserve kept with an increment only
    lowers these bounds)."""
    e = max(clock_ms, 0) * 95 // 100 - 100
    if mtg:
        r = min(mtg, 30) + 8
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
    clock: int            # the mover's clock at the "go" (ms)
    limit: int            # the hard limit of the budget for that clock (ms)
    wall: float = None    # ms from writing "go" to reading "bestmove"; None: no answer
    own: int = None       # the engine's own count of ms (its last info line)
    waited: float = None  # ms of that the engine waited for a processor (None: unknown)
    move: str = ""

    @property
    def engine_time(self):
        """The time the engine itself decided: its own count less the time
        it waited for a processor (0 when that is unknown)."""
        if self.own is None:
            return None
        return max(0.0, self.own - (self.waited or 0.0))

    @property
    def overrun(self):
        """Milliseconds of engine time past the hard limit."""
        return self.engine_time - self.limit if self.engine_time is not None else None

    @property
    def wall_overrun(self):
        return self.wall - self.limit if self.wall is not None else None

    def faults(self):
        """What the engine did wrong in this search, as texts."""
        if self.wall is None:
            return [f"no answer within the clock + {ANSWER_GRACE_S} s"]
        if self.move == "0000":
            return []
        if self.own is None:
            return ["no info line with the time used before the answer"]
        out = []
        if self.engine_time > self.clock:
            out.append("over its clock")
        if self.overrun > SLACK_MS:
            out.append(f"over its hard limit by more than {SLACK_MS} ms")
        return out

    def __str__(self):
        waited = "unknown" if self.waited is None else f"{self.waited:.0f} ms"
        own = "none" if self.own is None else f"{self.own} ms"
        wall = "no answer" if self.wall is None else f"{self.wall:.0f} ms"
        return (f"game {self.game} ply {self.ply}: own clock {own}, waited for a processor {waited}, "
                f"wall {wall}, hard limit {self.limit} ms, clock {self.clock} ms ({self.go})")


def play(exe, workdir):
    """Plays the games with the engine started in workdir; returns every
    search as a Search. A search without an answer ends the games."""
    eng = Engine(os.path.abspath(exe), workdir)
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
            s = Search(g + 1, ply + 1, go, clocks[side], hard_limit_ms(clocks[side], inc_ms, left))
            searches.append(s)
            eng.own_time = None
            before = eng.waited_ms()
            t0 = eng.send(go)
            try:
                t1, line = eng.wait_for("bestmove", timeout=max(clocks[side], 0) / 1000 + ANSWER_GRACE_S)
            except queue.Empty:
                eng.p.kill()
                return searches
            after = eng.waited_ms()
            s.wall = (t1 - t0) * 1000
            s.own = eng.own_time
            if before is not None and after is not None:
                s.waited = after - before
            s.move = line.split()[1] if len(line.split()) > 1 else "0000"
            if s.faults() or s.move == "0000":
                break
            clocks[side] += inc_ms - int(s.engine_time)
            if mtg and left == 1 and side == 1:
                clocks = [clocks[0] + clock_ms, clocks[1] + clock_ms]
            moves.append(s.move)
            side ^= 1
    eng.quit()
    return searches


def load():
    """The machine's load: the one-minute load average and the processors."""
    return f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors"
