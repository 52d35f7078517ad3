#!/usr/bin/env python3
"""Where the engine finds values.txt: the working folder first, then beside
the program, then the data folder share/velmordex beside the program's
folder; with none of them, the built-in values and a notice that says so
(also as an info string after "uciok"). A name that is no file (a folder, a
FIFO) is reported and passed over. Each layout puts a link to the program
and parameter files in a scratch tree and checks the file the start-up
summary names, and that "reload" after "uci" names it again. Then the
installed engine (tools/install.sh, which `make install` runs) started from
an empty folder must search exactly as the build's program started in the
build folder, and POPCNT or the machine decide which program is installed,
if any."""
import filecmp, os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import LineProcess, ProgramEnded, report, script_args  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SHIPPED = os.path.join(ROOT, "values.txt")
OTHER = os.path.join(ROOT, "tests", "data", "evl_values_params.txt")
INSTALL = os.path.join(ROOT, "tools", "install.sh")

# (name, where the program lies, {file: parameter file}, the file the summary
# must name or None for the built-in values). Paths are relative to the
# scratch tree; the engine starts in its folder "work". A parameter file
# None is an empty file; DIR and FIFO put a folder or a FIFO under the name.
DIR, FIFO = "folder", "fifo"
LAYOUTS = [
    ("beside the program", "bin/engine", {"bin/values.txt": SHIPPED}, "bin/values.txt"),
    ("the working folder wins", "bin/engine", {"bin/values.txt": SHIPPED, "work/values.txt": OTHER},
     "work/values.txt"),
    ("the data folder", "bin/engine", {"share/velmordex/values.txt": SHIPPED}, "share/velmordex/values.txt"),
    ("beside wins over the data folder", "bin/engine",
     {"bin/values.txt": OTHER, "share/velmordex/values.txt": SHIPPED}, "bin/values.txt"),
    ("an empty file in the working folder", "bin/engine", {"bin/values.txt": SHIPPED, "work/values.txt": None},
     "work/values.txt"),
    ("none anywhere", "bin/engine", {}, None),
    ("a folder in the working folder, the data folder's file", "bin/engine",
     {"work/values.txt": DIR, "share/velmordex/values.txt": SHIPPED}, "share/velmordex/values.txt"),
    ("a FIFO in the working folder, the file beside the program", "bin/engine",
     {"work/values.txt": FIFO, "bin/values.txt": SHIPPED}, "bin/values.txt"),
    ("only a folder", "bin/engine", {"work/values.txt": DIR}, None),
]


def place(exe, path):
    """A hard link to exe at path (the kernel then names path as the running
    program), or a copy where links cannot be made."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        os.link(exe, path)
    except OSError:
        shutil.copy2(exe, path)


def start(argv, cwd, commands):
    text = "\n".join(commands + ["quit"]) + "\n"
    p = subprocess.run(argv, cwd=cwd, input=text, capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout.splitlines()


def check_layout(exe, name, program, files, expected, failures):
    tree = tempfile.mkdtemp(prefix="vmx_values_search_")
    try:
        work = os.path.join(tree, "work")
        os.makedirs(work)
        place(exe, os.path.join(tree, program))
        for rel, source in files.items():
            os.makedirs(os.path.dirname(os.path.join(tree, rel)), exist_ok=True)
            if source is None:
                open(os.path.join(tree, rel), "w").close()
            elif source == DIR:
                os.mkdir(os.path.join(tree, rel))
            elif source == FIFO:
                os.mkfifo(os.path.join(tree, rel))
            else:
                shutil.copy(source, os.path.join(tree, rel))
        code, out = start(command_for(os.path.join(tree, program), bare=False), work, ["uci", "reload", "isready"])
        # The summary's line, and after "reload" the same as an info string.
        summary = [l for l in out if "Values file = " in l]
        want = 'Values file = "%s"' % os.path.join(tree, expected) if expected else \
            "Values file = none (built-in values)"
        if code != 0 or summary != [want, "info string " + want]:
            failures.append(f"{name}: exit {code}, summary {summary}, expected [{want!r}] and its info string")
        errors = [l for l in out if l.endswith("Error loading values.txt")]
        notices = [l for l in out if "playing with the built-in values" in l]
        refusal = '"values.txt" is not a regular file; ignored'
        refusals = [l for l in out if l.endswith(refusal)]
        refused = DIR in files.values() or FIFO in files.values()
        # A name that is no file is reported at each load (start-up and
        # "reload"), as a file that cannot be loaded.
        if refused and (refusals != [refusal, "info string " + refusal] or
                        errors != ["Error loading values.txt", "info string Error loading values.txt"]):
            failures.append(f"{name}: refusals {refusals}, errors {errors}")
        if not refused and refusals:
            failures.append(f"{name}: refusals {refusals}")
        if expected:
            if notices or (errors and not refused):
                failures.append(f"{name}: a file was found, yet the engine says {errors + notices}")
        else:
            # At start-up the error and the notice naming the three folders;
            # after "uciok" the notice again, and on "reload" both, as info
            # strings, which a GUI shows.
            folders = [work, os.path.join(tree, "bin"), os.path.join(tree, "share", "velmordex")]
            uci = out.index("uciok") if "uciok" in out else len(out)
            want_errors = ["Error loading values.txt", "info string Error loading values.txt"]
            plain = notices[0] if notices else ""
            want_notices = [plain, "info string " + plain, "info string " + plain]
            # The notice says only what is true: after a refused name, not
            # that none was found.
            truthful = ("could be read" in plain) if refused else plain.startswith("values.txt was found neither")
            if errors != want_errors or notices != want_notices or not truthful or \
                    not all(f"({f})" in plain for f in folders) or out.index(notices[1]) < uci:
                failures.append(f"{name}: errors {errors}, notices {notices}")
    finally:
        shutil.rmtree(tree, ignore_errors=True)


def search_lines(argv, cwd):
    """The last info line (time and speed dropped) and the bestmove of a few
    fixed-depth searches in one process."""
    eng = LineProcess(argv, cwd=cwd)
    keep = []
    try:
        eng.send("uci")
        eng.send("setoption name OwnBook value false")
        for pos in ("startpos", "fen r1bqkb1r/pp1n1ppp/2p1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQkq - 1 6"):
            eng.send("ucinewgame")
            eng.send("position " + pos)
            eng.send("go depth 8")
            out = eng.until(lambda l: l.startswith("bestmove"))
            keep += [re.sub(r" (time|nps) \d+", "", l) for l in out
                     if l.startswith("info depth 8 ") or l.startswith("bestmove")]
    except ProgramEnded:
        pass
    code, _ = eng.close()
    return code, keep


def check_install(bindir, failures):
    usage = subprocess.run(["sh", INSTALL], capture_output=True, text=True)
    if usage.returncode != 2 or "usage:" not in usage.stderr:
        failures.append(f"install.sh without arguments: exit {usage.returncode}, {usage.stderr!r}")
    if not os.path.exists(os.path.join(bindir, "velmordex_x64_popcnt_mp")):
        print("no velmordex_x64_popcnt_mp in this build: the installed engine is not compared")
        return
    prefix = tempfile.mkdtemp(prefix="vmx_install_")
    elsewhere = tempfile.mkdtemp(prefix="vmx_install_cwd_")
    try:
        p = subprocess.run(["sh", INSTALL, bindir, prefix], capture_output=True, text=True)
        installed = os.path.join(prefix, "bin", "velmordex")
        if p.returncode != 0 or not os.path.isfile(os.path.join(prefix, "share", "velmordex", "values.txt")):
            failures.append(f"install.sh: exit {p.returncode}, {p.stderr!r}")
            return
        code_a, a = search_lines([installed], elsewhere)
        code_b, b = search_lines(command_for(os.path.join(bindir, "velmordex_x64_popcnt_mp"), bare=False), bindir)
        if code_a or code_b or len(a) < 4 or a != b:
            failures.append(f"installed engine from an empty folder {a} differs from the build's in the build "
                            f"folder {b}")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(elsewhere, ignore_errors=True)
    check_install_choice(bindir, failures)


# (the POPCNT argument, what uname -m says, the exit code, the program
# installed or None, a text the output must hold)
CHOICES = [
    ("yes", "x86_64", 0, "velmordex_x64_popcnt_mp", "POPCNT=yes"),
    ("no", "x86_64", 0, "velmordex_x64_mp", "POPCNT=no"),
    ("maybe", "x86_64", 2, None, "give yes, no or nothing"),
    ("", "i686", 1, None, "supports x86_64 Linux only"),
    ("no", "aarch64", 1, None, "supports x86_64 Linux only"),
]


def check_install_choice(bindir, failures):
    """POPCNT picks the installed program whatever the processor, and the
    output names it and why; a wrong POPCNT or another machine installs
    nothing (uname is replaced by a script that names the machine)."""
    for popcnt, machine, code, program, text in CHOICES:
        scratch = tempfile.mkdtemp(prefix="vmx_install_choice_")
        try:
            fake = os.path.join(scratch, "fakebin")
            os.makedirs(fake)
            with open(os.path.join(fake, "uname"), "w") as f:
                f.write(f"#!/bin/sh\necho {machine}\n")
            os.chmod(os.path.join(fake, "uname"), 0o755)
            env = dict(os.environ, PATH=fake + os.pathsep + os.environ.get("PATH", ""))
            prefix = os.path.join(scratch, "prefix")
            p = subprocess.run(["sh", INSTALL, bindir, prefix, popcnt], capture_output=True, text=True, env=env)
            installed = os.path.join(prefix, "bin", "velmordex")
            out = p.stdout + p.stderr
            case = f"install.sh POPCNT={popcnt!r} on {machine}"
            if p.returncode != code or text not in out:
                failures.append(f"{case}: exit {p.returncode}, {out!r}")
            elif program is None and os.path.exists(prefix):
                failures.append(f"{case}: installed {os.listdir(prefix)}")
            elif program and (f"installed {program} as" not in out
                              or not filecmp.cmp(installed, os.path.join(bindir, program), shallow=False)):
                failures.append(f"{case}: {installed} is not {program}; {out!r}")
        finally:
            shutil.rmtree(scratch, ignore_errors=True)


def main():
    args, exe = script_args()
    failures = []
    for name, program, files, expected in LAYOUTS:
        check_layout(exe, name, program, files, expected, failures)
    check_install(os.path.abspath(args.bindir), failures)
    return report("values_search", failures)


if __name__ == "__main__":
    sys.exit(main())
