#!/usr/bin/env python3
"""Transcript runner: starts an engine program, writes lines to its standard
input and checks what it prints.

A transcript file holds one directive per line:

  # text            comment
  !programs NAMES   run against these programs (blank-separated names, or
                    "all" for the five); default: the --default program.
                    Programs missing from the build directory are skipped
                    (the sanitizer build has only one), but at least one
                    must exist.
  !exit N           expected exit code (default 0)
  !timeout S        seconds the whole run may take (default 30)
  !exact            the output must equal the expected lines exactly, in
                    order, with nothing else (the default is: expected lines
                    appear in this order, other lines may come between)
  !file NAME        create NAME in the working directory with the lines up
                    to a line "!end"
  !stdin-open       do not close standard input after the last input line;
                    the program must end by itself
  > TEXT            send TEXT plus a newline
  >raw TEXT         send TEXT with Python escapes (\\r, \\n) and no newline
  !wait MS          sleep MS milliseconds before the next input
  !waitfor REGEX    wait (within the timeout) until an output line matches
  !waitcount N REGEX  wait (within the timeout) until N output lines match
  < TEXT            expected output line, exactly
  ~ REGEX           expected output line, a full match of the regular expression
  !not REGEX        no output line matches REGEX (checked over the whole output)
  !count N REGEX    exactly N output lines match REGEX

Exit status 0 when every program passed.
"""
import argparse, os, re, shutil, subprocess, sys, threading, time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_program import command_for  # noqa: E402,F401  (the one rule for starting a program)

ALL = ["velmordex_x64_popcnt_mp", "velmordex_x64_mp", "velmordex_x64_popcnt",
       "velmordex_x64", "velmordex_x86"]


def parse(path):
    steps, expect, nots, counts, files = [], [], [], [], {}
    opts = {"programs": None, "exit": 0, "timeout": 30.0, "exact": False, "close": True}
    lines = open(path, encoding="utf-8").read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if line.startswith("#") or line.strip() == "":
            continue
        if line.startswith(">raw "):
            steps.append(("send", line[5:].encode().decode("unicode_escape")))
        elif line.startswith("> ") or line == ">":
            steps.append(("send", line[2:] + "\n"))
        elif line.startswith("< ") or line == "<":
            expect.append(("exact", line[2:]))
        elif line.startswith("~ "):
            expect.append(("regex", line[2:]))
        elif line.startswith("!programs "):
            opts["programs"] = line.split()[1:]
        elif line.startswith("!exit "):
            opts["exit"] = int(line.split()[1])
        elif line.startswith("!timeout "):
            opts["timeout"] = float(line.split()[1])
        elif line == "!exact":
            opts["exact"] = True
        elif line == "!stdin-open":
            opts["close"] = False
        elif line.startswith("!wait "):
            steps.append(("wait", int(line.split()[1]) / 1000.0))
        elif line.startswith("!waitfor "):
            steps.append(("waitfor", (1, line[len("!waitfor "):])))
        elif line.startswith("!waitcount "):
            _, n, rx = line.split(" ", 2)
            steps.append(("waitfor", (int(n), rx)))
        elif line.startswith("!not "):
            nots.append(line[len("!not "):])
        elif line.startswith("!count "):
            _, n, rx = line.split(" ", 2)
            counts.append((int(n), rx))
        elif line.startswith("!file "):
            name = line.split(None, 1)[1]
            body = []
            while i < len(lines) and lines[i] != "!end":
                body.append(lines[i])
                i += 1
            i += 1
            files[name] = "".join(l + "\n" for l in body)
        else:
            raise SystemExit(f"{path}:{i}: cannot read directive: {line!r}")
    return opts, steps, expect, nots, counts, files


def start(exe, workdir):
    return subprocess.Popen(command_for(exe), cwd=workdir, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def run_one(exe, workdir, opts, steps, files):
    if os.path.isdir(workdir):
        shutil.rmtree(workdir)
    os.makedirs(workdir)
    for name, body in files.items():
        with open(os.path.join(workdir, name), "w", encoding="utf-8") as f:
            f.write(body)
    proc = start(exe, workdir)
    out, err = [], []
    cond = threading.Condition()

    def reader(stream, sink):
        for raw in stream:
            with cond:
                sink.append(raw.decode("utf-8", "replace").rstrip("\n"))
                cond.notify_all()
    t1 = threading.Thread(target=reader, args=(proc.stdout, out), daemon=True)
    t2 = threading.Thread(target=reader, args=(proc.stderr, err), daemon=True)
    t1.start(); t2.start()
    deadline = time.monotonic() + opts["timeout"]
    problems = []
    try:
        for kind, arg in steps:
            if kind == "send":
                proc.stdin.write(arg.encode())
                proc.stdin.flush()
            elif kind == "wait":
                time.sleep(arg)
            elif kind == "waitfor":
                need, pattern = arg
                rx = re.compile(pattern)
                with cond:
                    while sum(1 for l in out if rx.fullmatch(l)) < need:
                        left = deadline - time.monotonic()
                        if left <= 0 or proc.poll() is not None and not t1.is_alive():
                            problems.append(f"never printed {need} lines matching {pattern!r}")
                            break
                        cond.wait(min(left, 0.1))
                if problems:
                    break
        if opts["close"]:
            proc.stdin.close()
    except BrokenPipeError:
        pass
    try:
        code = proc.wait(timeout=max(0.1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        code = None
        problems.append(f"timed out after {opts['timeout']} s")
    t1.join(5); t2.join(5)
    return code, out, err, problems


def check(opts, expect, nots, counts, code, out, err):
    problems = []
    if code is not None and code != opts["exit"]:
        problems.append(f"exit code {code}, expected {opts['exit']}")
    def match(kind, text, line):
        return line == text if kind == "exact" else re.fullmatch(text, line) is not None
    if opts["exact"]:
        if len(out) != len(expect) or not all(match(k, t, l) for (k, t), l in zip(expect, out)):
            for n, (k, t) in enumerate(expect):
                got = out[n] if n < len(out) else "<end of output>"
                if not match(k, t, got):
                    problems.append(f"line {n + 1}: expected {t!r}, got {got!r}")
                    break
            else:
                problems.append(f"{len(out) - len(expect)} extra output lines, first {out[len(expect)]!r}")
    else:
        pos = 0
        for k, t in expect:
            while pos < len(out) and not match(k, t, out[pos]):
                pos += 1
            if pos == len(out):
                problems.append(f"missing (in order) {t!r}")
                break
            pos += 1
    for rx in nots:
        bad = [l for l in out if re.fullmatch(rx, l)]
        if bad:
            problems.append(f"unexpected line matching {rx!r}: {bad[0]!r}")
    for n, rx in counts:
        c = sum(1 for l in out if re.fullmatch(rx, l))
        if c != n:
            problems.append(f"{c} lines match {rx!r}, expected {n}")
    if any("ERROR: AddressSanitizer" in l or "runtime error:" in l for l in err):
        problems.append("sanitizer report on stderr")
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bindir", required=True)
    ap.add_argument("--default", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("transcript")
    a = ap.parse_args()
    opts, steps, expect, nots, counts, files = parse(a.transcript)
    names = opts["programs"] or [a.default]
    if names == ["all"]:
        names = ALL
    exes = [(n, os.path.join(a.bindir, n)) for n in names if os.path.exists(os.path.join(a.bindir, n))]
    if not exes:
        print(f"no program of {names} in {a.bindir}")
        return 1
    failed = 0
    for name, exe in exes:
        code, out, err, problems = run_one(exe, os.path.join(a.workdir, name), opts, steps, files)
        problems += check(opts, expect, nots, counts, code, out, err)
        if problems:
            failed += 1
            print(f"FAIL {name}: " + "; ".join(problems))
            print("---- output ----")
            print("\n".join(out[-80:]))
            if err:
                print("---- stderr ----")
                print("\n".join(err[-40:]))
        else:
            print(f"ok   {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
