#!/usr/bin/env python3
"""Tablebases at start-up in every program: the tables of the test directory
are found along the path of the settings file ("EGTBPath", ';'-separated,
empty items skipped), the count is reported once, "egtbstat" shows the
largest table size, and an empty path, "<empty>" or UseEGTB off register
nothing. The test tables are the repository's tests/data/syzygy.
"""
import os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from engine_session import script_args  # noqa: E402
from transcript import command_for, ALL  # noqa: E402

TABLES = os.path.normpath(os.path.join(HERE, "..", "data", "syzygy"))
FOUND = "Found %d tablebases."  # read at start-up, before any "uci": a plain line


def run(exe, workdir, settings, lines, timeout=120):
    with open(os.path.join(workdir, "Velmordex.ini"), "w") as f:
        f.write(settings)
    proc = subprocess.run(command_for(exe), cwd=workdir, input="".join(l + "\n" for l in lines).encode(),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    return proc.returncode, proc.stdout.decode("latin-1").splitlines()


def main():
    args, _ = script_args()
    if not os.path.exists(os.path.join(TABLES, "KRvK.rtbw")):
        print("FAIL: no Syzygy test tables in " + TABLES)
        return 1
    programs = [p for p in ALL if os.path.exists(os.path.join(args.bindir, p))]
    cases = [
        # (name, settings file, expected "Found" count or None, egtbstat line)
        ("test tables", "EGTBPath = %s\n" % TABLES, 35, "4 piece EGTB files found"),
        ("path list", "EGTBPath = /nonexistent;;%s;\n" % TABLES, 35, "4 piece EGTB files found"),
        ("no tables there", "EGTBPath = /nonexistent\n", 0, "EGTB files not found"),
        ("<empty>", "EGTBPath = <empty>\n", None, "EGTB files not found"),
        ("switched off", "UseEGTB = off\nEGTBPath = %s\n" % TABLES, None, "EGTB files not found"),
    ]
    failures = 0
    work = tempfile.mkdtemp(prefix="vmx_tb_")
    try:
        for prog in programs:
            exe = os.path.abspath(os.path.join(args.bindir, prog))
            # Every case in one program; the others read the test tables once.
            for name, settings, count, stat in (cases if prog == "velmordex_x64_popcnt" else cases[:1]):
                code, out = run(exe, work, settings, ["egtbstat", "quit"])
                found = [l for l in out if l.endswith(" tablebases.")]
                want = [] if count is None else [FOUND % count]
                problems = []
                if code != 0:
                    problems.append("exit code %d" % code)
                if found != want:
                    problems.append("reported %r, expected %r" % (found, want))
                if stat not in out:
                    problems.append("no line %r" % stat)
                if problems:
                    failures += 1
                    print("FAIL %s / %s: %s" % (prog, name, "; ".join(problems)))
                    print("\n".join("  | " + l for l in out[-20:]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
