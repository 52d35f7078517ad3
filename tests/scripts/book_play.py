#!/usr/bin/env python3
"""Opening book through the engine: a small book written here is loaded at
start-up, "bkm" lists it, a search plays its move, book learning rewrites the
counters in the file in place, a book the engine may not write is played
without learning, and damaged books are refused or survived.

The books are written by tools/make_book.py, which computes the book keys
from the same fixed key tables as the engine.
"""
import os, pwd, re, shutil, struct, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
from transcript import ALL, command_for  # noqa: E402
from engine_session import script_args  # noqa: E402
from make_book import TABLES, make_book, read_positions  # noqa: E402

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"


def run(exe, workdir, lines, timeout=60):
    proc = subprocess.run(command_for(exe), cwd=workdir, input="".join(l + "\n" for l in lines).encode(),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    return proc.returncode, proc.stdout.decode("utf-8", "replace").splitlines()


AFTER_E4_C5 = "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w"


def book_rescale(exe, work):
    """Learning that rescales a list of 200 entries: the file afterwards, and
    (under strace) the number of writes to the book."""
    squares = [f + r for r in "12345678" for f in "abcdefgh"]
    others = []
    for i in range(64 * 63):
        a, b = squares[i // 63], squares[(i // 63 + 1 + i % 63) % 64]
        if (a, b) != ("g1", "f3") and len(others) < 199:
            others.append((a + b, i % 50 + 1, i % 7))
    others[5] = (others[5][0], 0, 0)  # no games: not rescaled
    others[9] = (others[9][0], 255, 255)  # killed: not rescaled
    entries = [("g1f3", 254, 0)] + others
    def text(entries):
        return (START + " KQkq - 0 1 | e2e4 0 0\n"
                "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b | c7c5 0 0\n"
                + AFTER_E4_C5 + " | " + " | ".join(f"{m} {w} {l}" for m, w, l in entries) + "\n")
    rescaled = [("g1f3", 170, 0)] + [(m, w, l) if (w, l) in ((0, 0), (255, 255)) else (m, w * 2 // 3, l * 2 // 3)
                                      for m, w, l in others]
    before, _ = make_book(read_positions(text(entries)))
    after, _ = make_book(read_positions(text(rescaled)))
    book = os.path.join(work, "Book.vxb")
    failures = []
    lines = ["position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4", "reset", "quit"]
    strace = shutil.which("strace")
    if not strace:
        failures.append("rescale: strace is missing (make test-deps installs it)")
    log = os.path.join(work, "strace.log")
    for traced in ([False, True] if strace else [False]):
        with open(book, "wb") as f:
            f.write(before)
        prefix = [strace, "-f", "-qq", "-o", log, "-e", "trace=open,openat,write,pwrite64,pwritev,pwritev2"] \
            if traced else []
        # The leak checker of the sanitizer build stops the world with ptrace,
        # which it cannot while strace traces the process.
        env = dict(os.environ)
        if traced:
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        proc = subprocess.run(prefix + command_for(exe), cwd=work, input="".join(l + "\n" for l in lines).encode(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, env=env)
        with open(book, "rb") as f:
            learned = f.read()
        if not traced:
            if proc.returncode != 0 or learned != after:
                changed = [i for i in range(len(after)) if learned[i:i + 1] != after[i:i + 1]]
                failures.append(f"rescale: exit code {proc.returncode}, bytes {changed[:8]} differ from the "
                                f"rescaled list")
            continue
        if proc.returncode != 0 or not os.path.exists(log):
            failures.append(f"rescale under strace: exit code {proc.returncode}, "
                            f"{proc.stderr.decode('utf-8', 'replace').strip()[-300:]}")
            continue
        with open(log) as f:
            calls = f.read().splitlines()
        fds = {m.group(1) for l in calls for m in [re.search(r'"Book\.vxb", O_RDWR[^)]*\) = (\d+)$', l)] if m}
        writes = [l for l in calls if re.match(r"^\d+ +(write|pwrite64|pwritev2?)\((\d+),", l)
                  and re.match(r"^\d+ +\w+\((\d+),", l).group(1) in fds]
        if len(fds) != 1 or len(writes) != 1 or learned != after:
            failures.append(f"rescale under strace: book opened as {sorted(fds)}, {len(writes)} writes to it "
                            f"(one expected): {[w[:60] for w in writes[:3]]}")
    return failures


def main():
    args, exe = script_args()
    failures = []

    def expect(cond, what, out=None):
        if not cond:
            failures.append(what + ("" if out is None else "\n    output: " + repr(out[-12:])))

    with tempfile.TemporaryDirectory() as work:
        book = os.path.join(work, "Book.vxb")
        positions = read_positions(
            START + " KQkq - 0 1 | e2e4 0 0 | d2d4 255 255\n"
            "# after 1. e4\n"
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b | c7c5 4 2\n"
            + AFTER_E4_C5 + " | b1c3 1 0 | g1f3 6 2\n")
        data, order = make_book(positions)
        with open(book, "wb") as f:
            f.write(data)

        # "--help" prints the whole format; its check values are the tables'.
        helped = subprocess.run([sys.executable, os.path.join(HERE, "..", "..", "tools", "make_book.py"), "--help"],
                                stdout=subprocess.PIPE, timeout=60)
        text = helped.stdout.decode()
        expect(helped.returncode == 0, f"make_book.py --help: exit code {helped.returncode}")
        for word in ("INPUT FORMAT", "Offset u32", "SIGNED", "0x566D78426F6F6B31", "0x07D3ADEB"):
            expect(word in text, f"make_book.py --help does not mention {word}")
        rows = {"W1": 0, "B1": 1, "W2": 2, "B2": 3}
        checks = re.findall(r"([WB][12])\[(\d+)\] = 0x([0-9A-F]{8})", text)
        expect(len(checks) == 4, f"make_book.py --help: check values {checks}")
        for row, index, value in checks:
            expect(TABLES[rows[row]][int(index)] == int(value, 16), f"check value {row}[{index}] is not the table's")

        # Loading at start-up and the "bkm" listing.
        code, out = run(exe, work, ["bkm", "quit"])
        expect(code == 0, f"bkm: exit code {code}", out)
        expect("3 nodes in openings book" in out, "start-up does not report the book", out)
        want = ["2 moves from current pos in book:", "e2e4 ?", "d2d4 -"]
        expect(all(w in out for w in want), "bkm listing of the start position", out)

        # "go" plays the book move (the only live entry) without a search, so
        # without a thinking line; with OwnBook off the engine searches. (The
        # end of input, not "quit", ends these runs: "quit" would end the
        # search without an answer.)
        code, out = run(exe, work, ["uci", "position startpos", "go depth 5"])
        expect(any(l.startswith("bestmove e2e4") for l in out), "book move e2e4 not played", out)
        expect(not any(l.startswith("info depth") for l in out), "book move searched", out)
        code, out = run(exe, work, ["uci", "setoption name OwnBook value false", "position startpos", "go depth 5"])
        expect(any(l.startswith("info depth") for l in out) and any(l.startswith("bestmove") for l in out),
               "no search with OwnBook off", out)

        # Book learning: "reset" after a game the engine played as White
        # learns a draw for White's moves, here 2. Nf3 from the book position
        # after 1. e4 c5. The file keeps its size; only two bytes change.
        code, out = run(exe, work, ["position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4", "reset", "quit"])
        with open(book, "rb") as f:
            learned = f.read()
        expect(len(learned) == len(data), "book size changed by learning")
        changed = [i for i in range(len(data)) if data[i] != learned[i]]
        expect(len(changed) == 2, f"learning changed bytes {changed}", out)
        code, out = run(exe, work, ["position fen " + AFTER_E4_C5 + " KQkq - 0 2", "bkm", "quit"])
        expect("g1f3 70% (not less than 5 game(s))" in out, "learned draw not in the listing", out)
        # With the engine's own side to move there is nothing to learn.
        code, out = run(exe, work, ["position startpos moves e2e4 c7c5 g1f3 d7d6", "reset", "quit"])
        with open(book, "rb") as f:
            expect(f.read() == learned, "reset learned with the engine to move", out)

        # Every program reads the same book and learns the same bytes into it.
        for other in ALL:
            path = os.path.join(args.bindir, other)
            if other == os.path.basename(exe) or not os.path.exists(path):
                continue
            with open(book, "wb") as f:
                f.write(data)
            code, out = run(path, work, ["bkm", "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4", "reset",
                                         "quit"], timeout=120)
            expect(code == 0 and all(w in out for w in want), f"{other}: bkm listing", out)
            with open(book, "rb") as f:
                expect(f.read() == learned, f"{other}: learned other bytes", out)

        # A rescale rewrites the whole list in one write call, so that a kill
        # during learning leaves the old list or the new one, never a list
        # half rescaled: a draw takes 2. Nf3 (254 wins) over 254 in a list of
        # 200 entries. The system calls are counted with strace.
        rescale_failures = book_rescale(exe, work)
        failures.extend(rescale_failures)

        # A book the engine process may read but not write: one line at load,
        # the summary shows learning off, book moves are played and a game's
        # end learns nothing. Root is not bound by file permissions, so a root
        # run starts the engine as the user nobody, from a copy of the
        # program in a directory that user can reach.
        with tempfile.TemporaryDirectory() as ro:
            os.chmod(ro, 0o755)
            program = os.path.join(ro, os.path.basename(exe))
            shutil.copy(exe, program)
            os.chmod(program, 0o755)
            ro_book = os.path.join(ro, "Book.vxb")
            with open(ro_book, "wb") as f:
                f.write(data)
            os.chmod(ro_book, 0o444)

            def unprivileged():
                if os.geteuid() == 0:
                    nobody = pwd.getpwnam("nobody")
                    os.setgroups([])
                    os.setgid(nobody.pw_gid)
                    os.setuid(nobody.pw_uid)

            proc = subprocess.run(command_for(program), cwd=ro, preexec_fn=unprivileged, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=60,
                                  input=b"bkm\nposition startpos moves e2e4 c7c5 g1f3 d7d6 d2d4\nreset\nquit\n")
            out = proc.stdout.decode("utf-8", "replace").splitlines()
            expect(proc.returncode == 0, f"read-only book: exit code {proc.returncode}", out)
            at = out.index("3 nodes in openings book") if "3 nodes in openings book" in out else -1
            expect(at >= 0 and out[at + 1:at + 2] == ["Book.vxb is read-only: no book learning"],
                   "read-only book: no line at load", out[:6])
            expect("UseBookLearning = off" in out and "UseBookLearning = on" not in out,
                   "read-only book: the summary shows learning on", out[:20])
            expect(all(w in out for w in want), "read-only book: bkm listing", out)
            with open(ro_book, "rb") as f:
                expect(f.read() == data, "read-only book: the book changed")

        # Damaged books: refused at load, or cut to what lies in the file.
        cases = [
            ("signature", b"~Velmordex opening  book" + data[24:], "Invalid book format"),
            ("version", data[:24] + struct.pack("<I", 7) + data[28:], "Book version 7 not supported"),
            ("index past the end", data[:60], "Invalid book format"),
            ("list offset out of the file", data[:44] + struct.pack("<I", len(data)) + data[48:],
             "Invalid book format"),
        ]
        for name, bad, message in cases:
            with open(book, "wb") as f:
                f.write(bad)
            code, out = run(exe, work, ["bkm", "quit"])
            expect(code == 0, f"{name}: exit code {code}", out)
            expect(message in out and "No book loaded..." in out, f"{name}: not refused", out)
        # A book cut inside its last move list: the entries that remain count.
        last, count = order[-1], len(positions[order[-1]])
        with open(book, "wb") as f:
            f.write(data[:-3])
        code, out = run(exe, work, ["position fen " + last + " KQkq - 0 2", "bkm", "quit"])
        expect(code == 0 and f"{count - 1} moves from current pos in book:" in out, "cut list not cut", out)

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
