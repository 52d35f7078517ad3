#!/usr/bin/env python3
"""Tablebases in the engine: odd files in the table directory and the root
filter with "searchmoves".

- A FIFO or a directory in place of a table file is not a table: setting
  "SyzygyPath" answers at once ("Found 34 tablebases." for a WDL file,
  "readyok" within a second), a search still answers (without the DTZ file
  the WDL filter decides) and "quit" ends the engine with exit code 0.
  A file that cannot be mapped only disables its table, with its message.
- The DTZ filter may keep none of the "searchmoves": the list then stays
  whole and the WDL filter decides (KRvKR, where only a1a8 draws), in
  both orders and with MultiPV 2.
- On a clock, a root that the filter leaves with one move shows only the
  lines of that move's brief search.

The test tables are <repo>/tests/data/syzygy.
"""
import os, queue, shutil, subprocess, sys, tempfile, threading, time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from engine_session import script_args  # noqa: E402
from transcript import command_for, ALL  # noqa: E402

TABLES = os.path.normpath(os.path.join(HERE, "..", "data", "syzygy"))
FOUND = "info string Found %d tablebases."
KQVK = "position fen 8/8/8/3k4/8/8/8/KQ6 w - - 0 1"
KRVK = "position fen 8/8/8/3k4/8/8/8/KR6 w - - 0 1"
KRVKR = "position fen 8/8/8/8/3k4/8/3r4/R3K3 w - - 0 1"


class Engine:
    """The engine with its output read line by line as it comes."""

    def __init__(self, exe, workdir):
        self.proc = subprocess.Popen(command_for(exe), cwd=workdir, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("latin-1").rstrip("\r\n"))
        self.lines.put(None)

    def send(self, line):
        try:
            self.proc.stdin.write((line + "\n").encode())
            self.proc.stdin.flush()
        except OSError:  # the engine has gone; the waits report it
            pass

    def wait_for(self, prefix, seconds):
        """The first new line beginning with prefix, or None after seconds."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                return None
            self.seen.append(line)
            if line.startswith(prefix):
                return line

    def quit(self):
        try:
            self.send("quit")
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            return self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None


def linked_tables(base):
    """A directory with links to every test table file."""
    path = tempfile.mkdtemp(prefix="vmx_tbf_", dir=base)
    for f in os.listdir(TABLES):
        if f.endswith(".rtbw") or f.endswith(".rtbz"):
            os.symlink(os.path.join(TABLES, f), os.path.join(path, f))
    return path


def unmappable_file():
    """A regular file that reads but cannot be mapped (a sysfs attribute)."""
    import mmap
    for f in ("/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled"):
        try:
            fd = os.open(f, os.O_RDONLY)
        except OSError:
            continue
        try:
            mmap.mmap(fd, 4096, prot=mmap.PROT_READ).close()
        except (OSError, ValueError):
            return f
        finally:
            os.close(fd)
    return None


def odd_file_case(exe, work, name, kind, found, position, problems):
    """One odd entry in place of a table file."""
    path = linked_tables(work)
    entry = os.path.join(path, name)
    os.unlink(entry)
    if kind == "fifo":
        os.mkfifo(entry)
    elif kind == "directory":
        os.mkdir(entry)
    else:
        os.symlink(kind, entry)
    eng = Engine(exe, work)
    try:
        eng.send("uci")
        if eng.wait_for("uciok", 60) is None:
            problems.append("no uciok")
            return
        start = time.monotonic()
        eng.send("setoption name SyzygyPath value " + path)
        eng.send("isready")
        ready = eng.wait_for("readyok", 1.0)
        took = time.monotonic() - start
        if ready is None:
            problems.append("no readyok within a second")
            return
        if FOUND % found not in eng.seen:
            problems.append("expected %r" % (FOUND % found))
        eng.send(position)
        eng.send("go depth 5")
        if eng.wait_for("bestmove", 60) is None:
            problems.append("no bestmove")
        eng.send("isready")
        if eng.wait_for("readyok", 30) is None:
            problems.append("no readyok after the search")
    finally:
        code = eng.quit()
        if code != 0:
            problems.append("exit code %r" % code)
        shutil.rmtree(path, ignore_errors=True)
    return eng.seen, took


def main():
    args, _ = script_args()
    if not os.path.exists(os.path.join(TABLES, "KRvK.rtbw")):
        print("SKIP: no Syzygy test tables at " + TABLES)
        return 0
    programs = [p for p in ALL if os.path.exists(os.path.join(args.bindir, p))]
    exe = os.path.abspath(os.path.join(args.bindir, "velmordex_x64_popcnt" if "velmordex_x64_popcnt" in programs
                                       else programs[0]))
    failures = 0
    work = tempfile.mkdtemp(prefix="vmx_tbfiles_")
    try:
        cases = [
            # (entry, what is put there, expected count, position searched)
            ("KQvK.rtbw", "fifo", 34, KRVK),
            ("KQvK.rtbw", "directory", 34, KRVK),
            ("KQvK.rtbz", "fifo", 35, KQVK),
            ("KQvK.rtbz", "directory", 35, KQVK),
        ]
        target = unmappable_file()
        if target:
            cases += [("KQvK.rtbw", target, 35, KQVK), ("KQvK.rtbz", target, 35, KQVK)]
        else:
            print("note: no unmappable file on this system; those cases skipped")
        for name, kind, found, position in cases:
            problems = []
            result = odd_file_case(exe, work, name, kind, found, position, problems)
            label = "%s as %s" % (name, kind)
            if result and kind not in ("fifo", "directory"):
                seen = result[0]
                # In UCI mode the message is an "info string", which a GUI shows.
                said = [l for l in seen if l.startswith("info string MapViewOfFile() failed, name = " + name)]
                if not said:
                    problems.append("no MapViewOfFile message")
            if problems:
                failures += 1
                print("FAIL %s: %s" % (label, "; ".join(problems)))
            else:
                print("ok   %s (readyok after %.3f s)" % (label, result[1]))

        # searchmoves: the DTZ filter keeps none of them (Kxd2 wins); a1a8
        # draws, a1a2 loses the rook.
        for moves, multipv in (("a1a8 a1a2", 1), ("a1a2 a1a8", 1), ("a1a8 a1a2", 2), ("a1a2 a1a8", 2)):
            eng = Engine(exe, work)
            problems = []
            try:
                eng.send("uci")
                eng.send("setoption name SyzygyPath value " + TABLES)
                if multipv > 1:
                    eng.send("setoption name MultiPV value %d" % multipv)
                eng.send("isready")
                if eng.wait_for("readyok", 60) is None:
                    problems.append("no readyok")
                eng.send(KRVKR)
                eng.send("go depth 6 searchmoves " + moves)
                best = eng.wait_for("bestmove", 120)
                if best is None or best.split()[1] != "a1a8":
                    problems.append("answered %r" % best)
            finally:
                code = eng.quit()
                if code != 0:
                    problems.append("exit code %r" % code)
            label = "searchmoves %s, MultiPV %d" % (moves, multipv)
            if problems:
                failures += 1
                print("FAIL %s: %s" % (label, "; ".join(problems)))
                print("\n".join("  | " + l for l in eng.seen[-15:]))
            else:
                print("ok   " + label)

        # On a clock the DTZ filter leaves one move (Kxd2): its brief search
        # shows lines of its own, and no line of a search not made (depth 1
        # with no nodes, as a first line printed before the filter showed
        # for the table's move of the search before).
        eng = Engine(exe, work)
        problems = []
        try:
            eng.send("uci")
            eng.send("setoption name SyzygyPath value " + TABLES)
            eng.send(KRVKR)
            eng.send("go depth 3")
            eng.wait_for("bestmove", 60)
            del eng.seen[:]
            eng.send(KRVKR)
            eng.send("go wtime 10000 btime 10000 winc 100 binc 100")
            best = eng.wait_for("bestmove", 60)
            infos = [l for l in eng.seen if l.startswith("info depth")]
            if best is None or best.split()[1] != "e1d2":
                problems.append("answered %r" % best)
            if not infos or any(" nodes 0 " in l or " score " not in l for l in infos):
                problems.append("lines %r" % infos)
        finally:
            eng.quit()
        if problems:
            failures += 1
            print("FAIL one move left by the filter on a clock: " + "; ".join(problems))
        else:
            print("ok   one move left by the filter on a clock")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
