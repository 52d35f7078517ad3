#!/usr/bin/env python3
"""Files that are not files: a FIFO or a directory under the name of a file
the engine opens (the parameter file, the settings file, the book, the
learning file and its temporary, and the files of "demo", "epdevl" and
"pgneval") must not block the engine. Each case puts one in the working
folder, runs a few commands and ends with "isready": the engine must answer
within the time limit, say that the name is not a regular file, carry on as
if the file were missing, and end with exit code 0. The commands come after
"uci", so their messages are "info string" lines."""
import os, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import script_args  # noqa: E402

PGN_INPUT = "source.pgn"       # the file "pgneval" reads
PGN_TRAINING = "my_eval.csv"    # the file it appends to
GAME = '[Event "x"]\n[Result "1-0"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n'

# (name, the special file, regular files to create {name: text}, commands,
#  lines the output must hold besides the refusal)
CASES = [
    ("book at start-up", "Book.vxb", {}, [], ['Error opening "Book.vxb"!']),
    ("parameter file at start-up", "values.txt", {}, [], ["Error loading values.txt"]),
    ("parameter file on reload", "values.txt", {}, ["reload"], ["Error loading values.txt"]),
    ("settings file", "Velmordex.ini", {}, [], []),
    ("book named by the settings file", "my.vxb", {"Velmordex.ini": "OpeningsBook = my.vxb\n"}, [],
     ['Error opening "my.vxb"!']),
    ("book named by a UCI option", "my.vxb", {}, ["setoption name OpeningsBook value my.vxb"],
     ['info string Error opening "my.vxb"!']),
    ("learning file", "Learn.vx1", {"Velmordex.ini": "Learning = on\n"}, [], []),
    ("learning file's temporary", "Learn.vx1.tmp", {"Velmordex.ini": "UseLearningData = on\n"}, [], []),
    ("openings of demo", "openings.epd", {}, ["demo"], []),
    ("positions of epdevl", "in.epd", {}, ["epdevl in.epd"], []),
    ("output of epdevl", "out.epd", {"in.epd": "8/8/8/4k3/8/8/8/4K2R w K - 0 1\n"}, ["epdevl in.epd"], []),
    ("games of pgneval", PGN_INPUT, {}, ["pgneval"], []),
    ("training output of pgneval", PGN_TRAINING, {PGN_INPUT: GAME}, ["pgneval"], []),
]

KINDS = ("fifo", "directory")


def run_case(exe, kind, special, files, commands):
    work = tempfile.mkdtemp(prefix="vmx_special_")
    try:
        for name, text in files.items():
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        path = os.path.join(work, special)
        if kind == "fifo":
            os.mkfifo(path)
        else:
            os.mkdir(path)
        text = "\n".join(["uci"] + commands + ["isready", "quit"]) + "\n"
        try:
            p = subprocess.run(command_for(exe), cwd=work, input=text.encode(), capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            return None, "", ""
        return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    _, exe = script_args()
    failures = 0
    for name, special, files, commands, expected in CASES:
        for kind in KINDS:
            code, out, err = run_case(exe, kind, special, files, commands)
            lines = out.splitlines()
            problems = []
            if code is None:
                problems.append("no answer within 60 seconds")
            else:
                if code != 0:
                    problems.append(f"exit code {code}")
                if "readyok" not in lines:
                    problems.append("no readyok")
                # After "uci" (every case with commands) a message is an "info string".
                refusal = ("info string " if commands else "") + f'"{special}" is not a regular file; ignored'
                for line in [refusal] + expected:
                    if line not in lines:
                        problems.append(f"no line {line!r}")
                if "runtime error" in err or "AddressSanitizer" in err:
                    problems.append("sanitizer report")
            if problems:
                failures += 1
                print(f"FAIL {name} ({kind}): " + "; ".join(problems))
            else:
                print(f"ok   {name} ({kind})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
