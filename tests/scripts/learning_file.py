#!/usr/bin/env python3
"""The learning file at start-up: created empty when learning is on, left
alone when it is off, refused (unchanged) when it is not a learning file,
cut back to its last whole record when a killed run left part of one, and
never left half-made when the creation fails (here at a file-size limit,
which is reported and does not end the engine). A new file is on the disk
before it takes its name, and its name after (seen with strace), so that a
power cut leaves either no file or the whole one. Damaged chains (a long
loop, a link out of the file) cost the search nothing."""
import os, re, resource, shutil, struct, subprocess, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, ProgramEnded, script_args  # noqa: E402

TEXT = b"Velmordex learning file"
EMPTY = TEXT + bytes(4 * 65536)
RECORDS = len(EMPTY)  # offset of the first record
BUCKETS = 65536


def run(exe, workdir, ini, learn=None, lines=("quit",), limit_bytes=None, timeout=60):
    """Starts the program in workdir with this settings file and learning
    file (None: no file); limit_bytes caps the size of every file it writes.
    Returns (exit code, output, learning file after or None, seconds)."""
    for name in ("Learn.vx1", "Learn.vx1.tmp", "Velmordex.ini"):
        path = os.path.join(workdir, name)
        if os.path.exists(path):
            os.remove(path)
    with open(os.path.join(workdir, "Velmordex.ini"), "w") as f:
        f.write(ini)
    if learn is not None:
        with open(os.path.join(workdir, "Learn.vx1"), "wb") as f:
            f.write(learn)

    def cap():
        if limit_bytes is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_bytes, limit_bytes))

    start = time.monotonic()
    proc = subprocess.run(command_for(exe), cwd=workdir, input="".join(l + "\n" for l in lines).encode(),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, preexec_fn=cap)
    seconds = time.monotonic() - start
    path = os.path.join(workdir, "Learn.vx1")
    data = open(path, "rb").read() if os.path.exists(path) else None
    return proc.returncode, proc.stdout.decode("utf-8", "replace"), data, seconds


def damaged(records, head, nexts):
    """A learning file with this many records (keys that no position has),
    every bucket head set to head and record i's Next to nexts(i)."""
    heads = struct.pack("<I", head) * BUCKETS
    body = b"".join(struct.pack("<6I", 40, 0, 0, 0xDEADBEEF, 0xDEADBEEF, nexts(i)) for i in range(records))
    return TEXT + heads + body


def search(exe, work, learn):
    """'go depth 10' with the learning data in use: (best move, nodes,
    seconds, output)."""
    code, out, _, seconds = run(exe, work, "UseLearningData = on\n", learn,
                                ["uci", "position startpos moves e2e4 e7e5 g1f3", "go depth 10"], timeout=300)
    best = re.findall(r"^bestmove (\S+)", out, re.M)
    nodes = re.findall(r"^info depth 10 .*?nodes (\d+)", out, re.M)
    return (best[-1] if best else None), (nodes[-1] if nodes else None), seconds, out


# White is in check by a knight and has one move, Kg1; the knight then takes
# White's queen. A quiet search, this position, a deep search after the two
# moves and a last one there make the engine learn it (as in
# learning_shared.py).
LEARNED = "r1b2bk1/5ppp/8/8/p7/1R6/P4nPP/3Q3K w - - 0 1"


def traced_session(exe, work, learn, inject=None):
    """Starts the program under strace in work, with learning on and this
    learning file (None: none); with a file it also learns LEARNED.
    inject makes strace fail the n-th fsync with EIO. Returns (the file
    system calls in order: "fsync <name>" and "rename <from> <to>", the
    learning-file notices, the learning file after or None, problems)."""
    for name in ("Learn.vx1", "Learn.vx1.tmp", "strace.log"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    with open(os.path.join(work, "Velmordex.ini"), "w") as f:
        f.write("Learning = on\n")
    if learn is not None:
        with open(os.path.join(work, "Learn.vx1"), "wb") as f:
            f.write(learn)
    log = os.path.join(work, "strace.log")
    prefix = [shutil.which("strace"), "-f", "-qq", "-o", log, "-e",
              "trace=open,openat,fsync,fdatasync,sync_file_range,syncfs,rename,renameat,renameat2"]
    if inject:
        prefix += ["-e", f"inject=fsync:error=EIO:when={inject}"]
    problems = []
    engine = LineProcess(prefix + command_for(exe), cwd=work)
    lines = []
    try:
        engine.send("uci")
        engine.send("isready")
        lines += engine.until(lambda l: l == "readyok")
        if learn is not None:
            for position, depth in [("startpos", 1), ("fen " + LEARNED, 1), (f"fen {LEARNED} moves h1g1 f2d1", 8),
                                    (f"fen {LEARNED} moves h1g1 f2d1", 1)]:
                engine.send("position " + position)
                engine.send(f"go depth {depth}")
                lines += engine.until(lambda l: l.startswith("bestmove"))
    except ProgramEnded as e:
        problems.append(str(e))
    code, err = engine.close()
    if code != 0:
        problems.append(f"exit code {code}, error output {err.strip()[-300:]!r}")
    names, calls = {}, []
    for line in open(log).read().splitlines():
        m = re.match(r'^\d+ +(\w+)\((.*)\) += (-?\d+)', line)
        if not m:
            continue
        call, args, result = m.group(1), m.group(2), int(m.group(3))
        paths = re.findall(r'"([^"]*)"', args)
        if call in ("open", "openat") and result >= 0 and paths:
            names[result] = paths[0]
        elif call.startswith("rename"):
            calls.append("rename " + " ".join(paths))
        elif "sync" in call:
            calls.append(f"{call} {names.get(int(args.split(',')[0]), '?')}")
    notices = [l for l in lines if "earning file" in l]
    path = os.path.join(work, "Learn.vx1")
    data = open(path, "rb").read() if os.path.exists(path) else None
    return calls, notices, data, problems


def durable_creation(exe, work):
    """The failures of the fsyncs around the creation of the learning file."""
    if not shutil.which("strace"):
        return ["durable creation: strace is missing (make test-deps installs it)"]
    # The leak checker of the sanitizer build stops the world with ptrace,
    # which it cannot while strace traces the process.
    os.environ["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    created = ["fsync Learn.vx1.tmp", "rename Learn.vx1.tmp Learn.vx1", "fsync ."]
    failed = 'Learning file "Learn.vx1" could not be created; playing without learning (Input/output error)'
    cases = [
        # name, learning file before, fsync to fail, calls expected, notices, file after
        ("a new file", None, None, created, [], EMPTY),
        # Learning a position appends without a sync.
        ("a file found", EMPTY, None, [], [], EMPTY + bytes(24)),
        ("the temporary file's sync fails", None, 1, created[:1], [failed], None),
        ("the folder's sync fails", None, 2, created, [failed], EMPTY),
    ]
    failures = []
    for name, before, inject, expected, message, after in cases:
        calls, notices, data, problems = traced_session(exe, work, before, inject)
        sizes = lambda b: None if b is None else len(b)
        if problems or calls != expected or notices != message or sizes(data) != sizes(after) or \
                os.path.exists(os.path.join(work, "Learn.vx1.tmp")):
            failures.append(f"{name}: calls {calls}, expected {expected}; notices {notices}; learning file "
                            f"{sizes(data)} bytes, expected {sizes(after)}; {problems}")
    return failures


def main():
    _, exe = script_args()
    bad_text = b"velmordex learning file" + bytes(4 * 65536)
    invalid = 'Invalid learning file "Learn.vx1"'
    torn = 'Learning file "Learn.vx1" ended with an incomplete record; it was removed (9 bytes)'
    cases = [
        # name, settings file, learning file before, file after, message expected (or None)
        ("learning on creates the file", "Learning = on\n", None, EMPTY, None),
        ("learning data on creates the file", "UseLearningData = on\n", None, EMPTY, None),
        ("learning off leaves no file", "Learning = off\n", None, None, None),
        ("records are kept", "Learning = on\n", EMPTY + bytes(24), EMPTY + bytes(24), None),
        ("a torn last record is cut off", "Learning = on\n", EMPTY + bytes(24) + bytes(9), EMPTY + bytes(24), torn),
        ("wrong signature", "Learning = on\n", bad_text, bad_text, invalid),
        ("cut in the bucket heads", "Learning = on\n", EMPTY[:5000], EMPTY[:5000], invalid),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, ini, before, after, message in cases:
            code, out, data, _ = run(exe, work, ini, before)
            if code != 0:
                failures.append(f"{name}: exit code {code}")
            if data != after:
                failures.append(f"{name}: learning file is {None if data is None else len(data)} bytes")
            notices = [l for l in out.splitlines() if "earning file" in l]
            if notices != ([message] if message else []):
                failures.append(f"{name}: notices {notices}, expected {message}")

        # A file-size limit too small for the new file (100 KB, as "ulimit -f
        # 100" sets it): the creation fails like any failed write, once
        # reported; the engine plays on without learning and leaves no file,
        # so the next start creates a sound one.
        code, out, data, _ = run(exe, work, "Learning = on\n", None,
                                 ["uci", "position startpos", "go depth 3"], limit_bytes=100 * 1024)
        notices = [l for l in out.splitlines() if "earning file" in l]
        if code != 0 or data is not None or os.path.exists(os.path.join(work, "Learn.vx1.tmp")) or notices != [
                'Learning file "Learn.vx1" could not be created; playing without learning (File too large)'] or \
                not re.search(r"^bestmove \S+", out, re.M):
            failures.append(f"creation past the file-size limit: exit code {code}, learning file "
                            f"{None if data is None else len(data)} bytes, notices {notices}, output "
                            f"{out.splitlines()[-3:]}")
        with open(os.path.join(work, "Velmordex.ini"), "w") as f:
            f.write("Learning = on\n")
        proc = subprocess.run(command_for(exe), cwd=work, input=b"quit\n", stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        data = open(os.path.join(work, "Learn.vx1"), "rb").read() if os.path.exists(
            os.path.join(work, "Learn.vx1")) else None
        if proc.returncode != 0 or data != EMPTY or b"earning file" in proc.stdout:
            failures.append("the start after a failed creation has no sound learning file")

        failures.extend(durable_creation(exe, work))

        # Damaged chains: every lookup meets them, yet the search is the same
        # as with an empty file. The loop runs through all 100,000 records
        # backwards, so a walk bounded only by the number of records reads
        # them all at every lookup; the time bound is a generous hang guard.
        n = 100000
        last = RECORDS + 24 * (n - 1)
        files = [
            ("a loop of 100000 records", damaged(n, last, lambda i: RECORDS + 24 * ((i - 1) % n))),
            ("a link out of the file", damaged(1, RECORDS, lambda i: 0x7FFFFFF0)),
            ("a link off a record boundary", damaged(3, RECORDS, lambda i: RECORDS + 24 * i + 36)),
        ]
        best0, nodes0, t0, out0 = search(exe, work, EMPTY)
        if best0 is None or nodes0 is None:
            failures.append("no search result with an empty learning file: " + out0[-300:])
        for name, learn in files:
            best, nodes, t, out = search(exe, work, learn)
            if (best, nodes) != (best0, nodes0):
                failures.append(f"{name}: bestmove {best} nodes {nodes}, with an empty file {best0} {nodes0}")
            if t > max(2 * t0, t0 + 2.0):
                failures.append(f"{name}: 'go depth 10' took {t:.2f} s, with an empty file {t0:.2f} s")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
