#!/usr/bin/env python3
"""The learning file at start-up: created empty when learning is on, left
alone when it is off, refused (unchanged) when it is not a learning file,
cut back to its last whole record when a killed run left part of one, and
never left half-made when the creation fails (here at a file-size limit,
which is reported and does not end the engine). A new file is on the disk
before it takes its name, and its name after (seen with strace), so that a
power cut leaves either no file or the whole one; once it has its name it is
used, even where its folder cannot be synced. Damaged chains (a long
loop, a link out of the file) leave the search unchanged, and its lookups
read no more of such a file than a few bytes each (counted with strace)."""
import os, re, resource, select, shutil, signal, struct, subprocess, sys, tempfile, time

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
    Returns (exit code, output, learning file after or None)."""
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

    proc = subprocess.run(command_for(exe), cwd=workdir, input="".join(l + "\n" for l in lines).encode(),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, preexec_fn=cap)
    path = os.path.join(workdir, "Learn.vx1")
    data = open(path, "rb").read() if os.path.exists(path) else None
    return proc.returncode, proc.stdout.decode("utf-8", "replace"), data


def damaged(records, head, nexts):
    """A learning file with this many records (keys that no position has),
    every bucket head set to head and record i's Next to nexts(i)."""
    heads = struct.pack("<I", head) * BUCKETS
    body = b"".join(struct.pack("<6I", 40, 0, 0, 0xDEADBEEF, 0xDEADBEEF, nexts(i)) for i in range(records))
    return TEXT + heads + body


def search(exe, work, learn, limit=None):
    """'go depth 10' with the learning data in use, under strace when it is
    installed: (best move, nodes, bytes the program read from the learning
    file or None without strace, problems). With a limit the program is
    ended as soon as it has read more than limit bytes of the file, and the
    search gives no result. Five minutes are a generous hang guard."""
    for name in ("Learn.vx1", "Learn.vx1.tmp", "Velmordex.ini"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    with open(os.path.join(work, "Velmordex.ini"), "w") as f:
        f.write("UseLearningData = on\n")
    with open(os.path.join(work, "Learn.vx1"), "wb") as f:
        f.write(learn)
    with open(os.path.join(work, "commands"), "w") as f:
        f.write("uci\nposition startpos moves e2e4 e7e5 g1f3\ngo depth 10\n")
    strace = shutil.which("strace")
    # Only the calls on the learning file (-P), its reads: the engine reads
    # it by offset with pread, never through a stream's buffer. strace writes
    # to a pipe, so that the count is known while the search runs.
    reader, writer = os.pipe()
    prefix = [strace, "-f", "-qq", "-s", "0", "-P", os.path.realpath(os.path.join(work, "Learn.vx1")),
              "-e", "trace=read,pread64,readv,preadv,preadv2", "-o", f"/dev/fd/{writer}"] if strace else []
    # The leak checker of the sanitizer build stops the world with ptrace,
    # which it cannot while strace traces the process.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    with open(os.path.join(work, "commands"), "rb") as commands, open(os.path.join(work, "output"), "wb") as out, \
            open(os.path.join(work, "errors"), "wb") as err:
        # In a session of its own, so that strace and the engine end together.
        proc = subprocess.Popen(prefix + command_for(exe), cwd=work, stdin=commands, stdout=out, stderr=err, env=env,
                                pass_fds=(writer,) if strace else (), start_new_session=True)
    os.close(writer)
    problems, read, pending, ended = [], 0, b"", None
    deadline = time.monotonic() + 300
    with os.fdopen(reader, "rb", buffering=0) as trace:
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([trace], [], [], left)[0]:
                ended = "still searching after 300 s"
                break
            chunk = trace.read(65536)
            if not chunk:
                break
            lines = (pending + chunk).split(b"\n")
            pending = lines.pop()
            for line in lines:
                # "pid pread64(3, ""..., 24, 262167) = 24"; a call logged in
                # two parts ("<unfinished ...>", "<... pread64 resumed>")
                # has its result on the second line.
                m = re.search(rb"\) += (-?\d+)(?: [A-Z].*)?$", line)
                if m:
                    read += max(0, int(m.group(1)))
            if limit is not None and read > limit:
                ended = f"ended after reading more than {limit} bytes of the learning file"
                break
    if not ended:
        try:
            proc.wait(timeout=max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            ended = "still searching after 300 s"
    if ended:
        os.killpg(proc.pid, signal.SIGKILL)
    code = proc.wait()
    if ended:
        problems.append(ended)
    elif code != 0:
        problems.append(f"exit code {code}, error output "
                        f"{open(os.path.join(work, 'errors'), 'rb').read().decode('utf-8', 'replace').strip()[-300:]!r}")
    out = open(os.path.join(work, "output"), "rb").read().decode("utf-8", "replace")
    best = re.findall(r"^bestmove (\S+)", out, re.M)
    nodes = re.findall(r"^info depth 10 .*?nodes (\d+)", out, re.M)
    if not best and not ended:
        problems.append("no best move: " + repr(out[-300:]))
    return (best[-1] if best else None), (nodes[-1] if nodes else None), (read if strace else None), problems


# White is in check by a knight and has one move, Kg1; the knight then takes
# White's queen. A quiet search, this position, a deep search after the two
# moves and a last one there make the engine learn it (as in
# learning_shared.py).
LEARNED = "r1b2bk1/5ppp/8/8/p7/1R6/P4nPP/3Q3K w - - 0 1"


def traced_session(exe, work, learn, inject=None, mode=None):
    """Starts the program under strace in the folder work/run, with learning
    on and this learning file (None: none), and has it learn LEARNED (a
    record of 24 bytes, when learning is on). inject makes strace fail the
    n-th fsync with EIO. mode is the folder's mode during the run (None: as
    made); the program then runs as an ordinary user, since permissions do
    not bind root: as root, the user nobody runs a copy of the program that
    it can reach. Returns (the file system calls in order: "fsync <name>"
    and "rename <from> <to>", the learning-file notices, the learning file
    after or None, problems)."""
    folder = os.path.join(work, "run")
    os.makedirs(folder, exist_ok=True)
    os.chmod(folder, 0o755)
    for name in ("Learn.vx1", "Learn.vx1.tmp"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    with open(os.path.join(folder, "Velmordex.ini"), "w") as f:
        f.write("Learning = on\n")
    if learn is not None:
        with open(os.path.join(folder, "Learn.vx1"), "wb") as f:
            f.write(learn)
    log = os.path.join(work, "strace.log")
    prefix = [shutil.which("strace"), "-f", "-qq", "-o", log, "-e",
              "trace=open,openat,fsync,fdatasync,sync_file_range,syncfs,rename,renameat,renameat2"]
    if inject:
        prefix += ["-e", f"inject=fsync:error=EIO:when={inject}"]
    if mode is not None:
        if os.geteuid() == 0:
            prefix += ["-u", "nobody"]
            # work is the test's private folder: the user must pass it.
            os.chmod(work, 0o711)
            exe = shutil.copy(exe, os.path.join(work, "program"))
            os.chmod(exe, 0o755)
        os.chmod(folder, mode)
    problems = []
    engine = LineProcess(prefix + command_for(exe), cwd=folder)
    lines = []
    try:
        engine.send("uci")
        engine.send("isready")
        lines += engine.until(lambda l: l == "readyok")
        for position, depth in [("startpos", 1), ("fen " + LEARNED, 1), (f"fen {LEARNED} moves h1g1 f2d1", 8),
                                (f"fen {LEARNED} moves h1g1 f2d1", 1)]:
            engine.send("position " + position)
            engine.send(f"go depth {depth}")
            lines += engine.until(lambda l: l.startswith("bestmove"))
    except ProgramEnded as e:
        problems.append(str(e))
    code, err = engine.close()
    os.chmod(folder, 0o755)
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
    path = os.path.join(folder, "Learn.vx1")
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
    unsafe = 'Learning file "Learn.vx1" was created but may not survive a power loss (Input/output error)'
    learned = EMPTY + bytes(24)
    cases = [
        # name, learning file before, fsync to fail, folder mode, calls expected, notices, file after
        # Learning a position appends without a sync.
        ("a new file", None, None, None, created, [], learned),
        ("a file found", EMPTY, None, None, [], [], learned),
        ("the temporary file's sync fails", None, 1, None, created[:1], [failed], None),
        # Once renamed, the file is whole and used: only its name's survival
        # of a power cut is in doubt.
        ("the folder's sync fails", None, 2, None, created, [unsafe], learned),
        # Writing and searching a folder is all that creating and renaming
        # need; one that may not be listed cannot be opened to sync it, like
        # a file system that does not sync folders.
        ("a folder that cannot be listed", None, None, 0o333, created[:2], [], learned),
    ]
    failures = []
    for name, before, inject, mode, expected, message, after in cases:
        calls, notices, data, problems = traced_session(exe, work, before, inject, mode)
        sizes = lambda b: None if b is None else len(b)
        if problems or calls != expected or notices != message or sizes(data) != sizes(after) or \
                os.path.exists(os.path.join(work, "run", "Learn.vx1.tmp")):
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
            code, out, data = run(exe, work, ini, before)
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
        code, out, data = run(exe, work, "Learning = on\n", None,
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
        # as with an empty file, and each lookup reads no more than a bucket
        # head and a record or two. The loop runs through all 100,000 records
        # backwards, so a walk bounded only by the number of records reads
        # them all (2.4 MB) at every lookup. A hundred times what the lookups
        # read of an empty file (a bucket head each) leaves the sound walk
        # far below and that one thousands of times above.
        n = 100000
        last = RECORDS + 24 * (n - 1)
        files = [
            ("a loop of 100000 records", damaged(n, last, lambda i: RECORDS + 24 * ((i - 1) % n))),
            ("a link out of the file", damaged(1, RECORDS, lambda i: 0x7FFFFFF0)),
            ("a link off a record boundary", damaged(3, RECORDS, lambda i: RECORDS + 24 * i + 36)),
        ]
        best0, nodes0, read0, problems0 = search(exe, work, EMPTY)
        if problems0 or nodes0 is None:
            failures.append(f"no search result with an empty learning file: nodes {nodes0}; {problems0}")
        if read0 is None:
            failures.append("damaged chains: strace is missing (make test-deps installs it)")
        elif read0 <= len(TEXT):
            # Only the signature read at the start: the search made no lookup,
            # and the counts below would prove nothing.
            failures.append(f"the search with an empty learning file read {read0} bytes of it: no lookups")
        limit = None if read0 is None else 100 * read0
        for name, learn in files:
            best, nodes, read, problems = search(exe, work, learn, limit)
            if read is not None and read > limit:
                failures.append(f"{name}: the search read {read} bytes of the learning file before it was ended, "
                                f"with an empty file {read0} (at most {limit})")
            elif problems or (best, nodes) != (best0, nodes0):
                failures.append(f"{name}: bestmove {best} nodes {nodes}, with an empty file {best0} {nodes0}; "
                                f"{problems}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
