#!/usr/bin/env python3
"""Training games for the parameter tuner: the engine against itself and
against Debian-packaged engines, from the opening set plus random plies, at
fast fixed-node or fixed-depth limits.

Games run in bounded chunks: every call plays --games games (at most --cores
at a time) and appends them to DIR/games-NNNN.pgn, the next free chunk
number, so that an interrupted or repeated run never overwrites finished
games. A game that is dropped (an engine answered no move or a wrong one)
or lost when the engines had to be restarted is played again, so the chunk
holds --games games; the counts of both are printed at the end (after as
many replacements as --games, the run gives up on replacing and says so). Stockfish serves as the referee (legal moves, check, the position
after each move); the games are written with coordinate moves, which the
engine's "pgneval" reads, and tools/tuning/pgn_to_training.sh turns them into
training lines.

  tools/tuning/gen_games.py --out data/games --games 200 --cores 3
"""
import argparse
import glob
import os
import queue
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from built import require  # noqa: E402

GAMES = "/usr/games"


class Uci:
    """One UCI engine process. Its output is read by a thread of its own, so
    that an engine that falls silent is noticed (wait_for's timeout)."""

    def __init__(self, cmd, cwd, options=()):
        self.proc = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.send("uci")
        self.wait_for("uciok")
        for name, value in options:
            self.send(f"setoption name {name} value {value}")
        self.ready()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except OSError:
            raise RuntimeError("engine ended")

    def wait_for(self, prefix, timeout=60.0):
        """Lines up to and including the first that starts with prefix."""
        lines = []
        deadline = time.time() + timeout
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.time()))
            except queue.Empty:
                raise RuntimeError("engine stalled")
            if line is None:
                raise RuntimeError("engine ended")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def ready(self):
        self.send("isready")
        self.wait_for("readyok")

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(5)
        except Exception:
            self.proc.kill()
            self.proc.wait()


class Player:
    """An engine with its search limit; best(fen, moves) gives (move, score
    for the side to move in centipawns or None)."""

    def __init__(self, name, cmd, cwd, go, options=()):
        self.name, self.go = name, go
        self.uci = Uci(cmd, cwd, options)

    def new_game(self):
        self.uci.send("ucinewgame")
        self.uci.ready()

    def best(self, fen, moves):
        self.uci.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
        self.uci.send("go " + self.go)
        lines = self.uci.wait_for("bestmove")
        score = None
        for line in lines:
            m = re.search(r"score (cp|mate) (-?\d+)", line)
            if m:
                score = int(m.group(2)) if m.group(1) == "cp" else (30000 if int(m.group(2)) > 0 else -30000)
        return lines[-1].split()[1], score


class Referee:
    """Stockfish as the rules: legal moves, check and the FEN after moves."""

    def __init__(self, cwd):
        self.uci = Uci([os.path.join(GAMES, "stockfish")], cwd)

    def state(self, fen, moves):
        """(FEN, legal moves, in check) of the position after moves."""
        self.uci.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
        self.uci.send("d")
        lines = self.uci.wait_for("Checkers:")
        now = next(l[5:] for l in lines if l.startswith("Fen: "))
        check = lines[-1][len("Checkers:"):].strip() != ""
        self.uci.send("go perft 1")
        lines = self.uci.wait_for("Nodes searched")
        legal = [l.split(":")[0] for l in lines if re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?: ", l)]
        return now, legal, check


def insufficient(fen):
    men = [c for c in fen.split()[0] if c.isalpha() and c not in "kK"]
    return not men or (len(men) == 1 and men[0] in "nNbB")


def piece_on(fen, square):
    """Letter of the man on square ("e2") of the FEN's board, "" when empty."""
    rows = fen.split()[0].split("/")
    row = rows[8 - int(square[1])]
    file = 0
    for c in row:
        if c.isdigit():
            file += int(c)
        else:
            if file == ord(square[0]) - ord("a"):
                return c
            file += 1
    return ""


def pgn_move(fen, move):
    """Coordinate move as "pgneval" reads it: the piece letter (none for a
    pawn), the two squares and an upper-case promotion letter after "="."""
    letter = piece_on(fen, move[:2]).upper()
    return ("" if letter == "P" else letter) + move[:4] + ("=" + move[4].upper() if len(move) > 4 else "")


def play_game(white, black, referee, start, max_plies, adjudicate):
    """Plays one game; returns (moves, result text, reason)."""
    for p in (white, black):
        p.new_game()
    moves, seen, text = [], {}, []
    big = 0
    while True:
        fen, legal, check = referee.state(start, moves)
        key = " ".join(fen.split()[:4])
        seen[key] = seen.get(key, 0) + 1
        white_to_move = fen.split()[1] == "w"
        if not legal:
            if check:
                return text, ("0-1" if white_to_move else "1-0"), "mate"
            return text, "1/2-1/2", "stalemate"
        if seen[key] >= 3:
            return text, "1/2-1/2", "repetition"
        if int(fen.split()[4]) >= 100:
            return text, "1/2-1/2", "fifty moves"
        if insufficient(fen):
            return text, "1/2-1/2", "material"
        if len(moves) >= max_plies:
            return text, "1/2-1/2", "length"
        player = white if white_to_move else black
        move, score = player.best(start, moves)
        if move not in legal:
            return text, ("0-1" if white_to_move else "1-0"), f"illegal move {move} by {player.name}"
        moves.append(move)
        text.append(pgn_move(fen, move))
        # Both sides agreeing on a large score for 8 plies in a row ends the game.
        white_score = None if score is None else (score if white_to_move else -score)
        if white_score is not None and abs(white_score) >= adjudicate:
            sign = 1 if white_score > 0 else -1
            big = big + sign if big * sign >= 0 else sign
            if abs(big) >= 8:
                return text, ("1-0" if big > 0 else "0-1"), "adjudicated"
        else:
            big = 0


def player_specs(args):
    """Name -> (command, go arguments, options) of every usable opponent."""
    engine = os.path.abspath(args.engine)
    specs = {
        "velmordex": ([engine], f"nodes {args.nodes}", ()),
        "stockfish": ([os.path.join(GAMES, "stockfish")], f"nodes {args.nodes}",
                      (("Threads", 1), ("Hash", 16), ("Skill Level", args.stockfish_skill))),
        # glaurung's helper threads spin while it waits: one thread keeps it to its own core.
        "glaurung": ([os.path.join(GAMES, "glaurung")], f"nodes {args.nodes}", (("Hash", 16), ("Threads", 1))),
        "toga2": ([os.path.join(GAMES, "toga2")], f"depth {args.depth}", (("Hash", 16),)),
    }
    return {k: v for k, v in specs.items() if os.access(v[0][0], os.X_OK)}


def random_start(referee, openings, rng, plies):
    fen = rng.choice(openings)
    moves = []
    for _ in range(rng.randint(0, plies)):
        now, legal, _ = referee.state(fen, moves)
        if not legal:
            break
        moves.append(rng.choice(legal))
    now, legal, _ = referee.state(fen, moves)
    return now if legal else fen


def replace_game(args, jobs, lock, stats, kind):
    """Counts a game that was not played out (kind: "dropped" or
    "restarts") and puts it back in the queue, unless as many games as the
    chunk holds have been replaced already."""
    with lock:
        stats[kind] += 1
        if stats["dropped"] + stats["restarts"] <= max(args.games, 1):
            jobs[0] += 1
        elif not stats.get("gave_up"):
            stats["gave_up"] = True
            print("too many games dropped or lost to restarts: no more replacements", file=sys.stderr)


def worker(index, args, openings, specs, jobs, lock, out_path, stats):
    rng = random.Random(args.seed * 1000 + index + int(time.time()))
    scratch = tempfile.mkdtemp(prefix="vmx_games_")  # built-in values unless --values names a file
    if args.values:
        shutil.copy(args.values, os.path.join(scratch, "values.txt"))
    else:
        # An empty file: the built-in values, not the file beside the program.
        open(os.path.join(scratch, "values.txt"), "w").close()
    players, referee = {}, None
    try:
        players = {name: Player(name, cmd, scratch, go, opts) for name, (cmd, go, opts) in specs.items()}
        referee = Referee(scratch)
        while True:
            with lock:
                if jobs[0] <= 0:
                    break
                jobs[0] -= 1
            opponent = rng.choice(args.opponents)
            if opponent not in players:
                opponent = "velmordex"
            pair = [players["velmordex"], players[opponent]]
            if rng.random() < 0.5:
                pair.reverse()
            start = random_start(referee, openings, rng, args.random_plies)
            try:
                moves, result, reason = play_game(pair[0], pair[1], referee, start, args.max_plies,
                                                  args.adjudicate)
            except RuntimeError as e:
                print(f"worker {index}: {e}; restarting the engines, the game is played again", file=sys.stderr)
                for p in list(players.values()) + [referee]:
                    p.uci.proc.kill()
                    p.uci.proc.wait()
                players = {name: Player(name, cmd, scratch, go, opts) for name, (cmd, go, opts) in specs.items()}
                referee = Referee(scratch)
                replace_game(args, jobs, lock, stats, "restarts")
                continue
            if reason.startswith("illegal move"):
                # An engine that answers no move or a wrong one has a fault, not a lost
                # position: its game would teach the tuner a false result.
                print(f"worker {index}: dropped a game, played again: {reason}", file=sys.stderr)
                replace_game(args, jobs, lock, stats, "dropped")
                continue
            text = [f'[Event "training"]', f'[White "{pair[0].name}"]', f'[Black "{pair[1].name}"]',
                    f'[Result "{result}"]', f'[PlyCount "{len(moves)}"]', f'[SetUp "1"]',
                    f'[FEN "{start}"]', f'[Termination "{reason}"]', ""]
            # Move numbers matter: the reader starts the moves at the first "1".
            black_first = start.split()[1] == "b"
            parts = ["1..."] if black_first else []
            for i, m in enumerate(moves):
                if (i + black_first) % 2 == 0:
                    parts.append(f"{(i + black_first) // 2 + 1}.")
                parts.append(m)
            body = " ".join(parts)
            text.append((body + " " if body else "") + result)
            text.append("")
            with lock:
                with open(out_path, "a") as f:
                    f.write("\n".join(text) + "\n")
                stats["games"] += 1
                stats["plies"] += len(moves)
                stats[result] = stats.get(result, 0) + 1
                if stats["games"] % 10 == 0:
                    print(f"{stats['games']} games, {stats['plies']} plies, "
                          f"1-0 {stats.get('1-0', 0)} 0-1 {stats.get('0-1', 0)} "
                          f"draws {stats.get('1/2-1/2', 0)}, {time.time() - stats['t0']:.0f} s", flush=True)
    finally:
        for p in list(players.values()) + ([referee] if referee else []):
            p.uci.close()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True, help="folder of the games-NNNN.pgn chunks")
    ap.add_argument("--games", type=int, default=100, help="games in this chunk")
    ap.add_argument("--cores", type=int, default=3, help="games played at once (one core each)")
    ap.add_argument("--engine", default=os.path.join(ROOT, "build", "velmordex_x64_popcnt"),
                    help="the engine's program (default build/velmordex_x64_popcnt)")
    ap.add_argument("--opponents", default="velmordex,stockfish,glaurung,toga2",
                    help="comma-separated, drawn at random for each game")
    ap.add_argument("--nodes", type=int, default=20000, help="node limit of the node-limited players")
    ap.add_argument("--depth", type=int, default=5, help="depth limit of toga2 (it has no node limit)")
    ap.add_argument("--stockfish-skill", type=int, default=3, help="stockfish's Skill Level as a player")
    ap.add_argument("--random-plies", type=int, default=4, help="at most this many random plies after the opening")
    ap.add_argument("--max-plies", type=int, default=400, help="a longer game ends as a draw")
    ap.add_argument("--adjudicate", type=int, default=1000, help="centipawns held for 8 plies that end a game")
    ap.add_argument("--seed", type=int, default=1, help="random openings and opponents (mixed with the clock)")
    ap.add_argument("--values", help="parameter file the engine plays with (default: the built-in values)")
    ap.add_argument("--openings", default=os.path.join(ROOT, "tests", "data", "openings", "openings.epd"),
                    help="start positions (EPD; default the repository's opening set)")
    args = ap.parse_args()
    args.opponents = args.opponents.split(",")
    require("tools/tuning/gen_games.py", args.engine)

    os.makedirs(args.out, exist_ok=True)
    chunks = sorted(glob.glob(os.path.join(args.out, "games-*.pgn")))
    number = int(re.search(r"(\d+)", os.path.basename(chunks[-1])).group(1)) + 1 if chunks else 1
    out_path = os.path.join(args.out, f"games-{number:04d}.pgn")
    openings = [" ".join(l.split()[:4]) + " 0 1" for l in open(args.openings) if l.strip()]
    specs = player_specs(args)
    print(f"chunk {out_path}: {args.games} games on {args.cores} cores, players {', '.join(specs)}", flush=True)

    jobs, lock = [args.games], threading.Lock()
    stats = {"games": 0, "plies": 0, "dropped": 0, "restarts": 0, "t0": time.time()}
    threads = [threading.Thread(target=worker, args=(i, args, openings, specs, jobs, lock, out_path, stats))
               for i in range(args.cores)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print(f"done: {stats['games']} games, {stats['plies']} plies in {time.time() - stats['t0']:.0f} s -> {out_path}; "
          f"played again: {stats['dropped']} dropped, {stats['restarts']} lost to restarts")
    if stats["games"] < args.games:
        print(f"{args.games - stats['games']} of the {args.games} games are missing", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
