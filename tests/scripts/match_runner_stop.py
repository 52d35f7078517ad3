#!/usr/bin/env python3
"""A match runner stopped by its process id ends what it started: bench/
match_fairymax.py, sent SIGTERM while its xboard match plays, must leave no
process of the match's session (xvfb-run, Xvfb, xboard and the engines)
and no scratch folder (each xboard runs in a session of its own, which no
signal to the runner reaches by itself), and must stop the match before it
removes the match's folder; bench/strength.py, sent SIGTERM while its UCI
games play in worker processes, must leave no worker, no program and no
folder. Release build only."""
import os, shutil, signal, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from engine_session import find_stockfish, report, script_args  # noqa: E402


def processes():
    """{pid: (parent pid, session id)} of every process now running (a
    zombie has ended and only waits for init to reap it)."""
    found = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if fields[0] != "Z":
                    found[int(name)] = (int(fields[1]), int(fields[3]))
            except (OSError, IndexError, ValueError):
                pass
    return found


def start_runner(args, scratch, env):
    """Starts a runner script in scratch, its output into scratch/runner.log
    (a file, not a pipe: processes the runner leaves behind would keep a
    pipe open)."""
    with open(os.path.join(scratch, "runner.log"), "w") as log:
        return subprocess.Popen([sys.executable] + args, cwd=scratch, env=env, stdout=log,
                                stderr=subprocess.STDOUT)


def stop_runner(runner, scratch, failures, name):
    """Sends the runner SIGTERM and waits for it; returns its output."""
    runner.send_signal(signal.SIGTERM)
    try:
        runner.wait(timeout=60)
    except subprocess.TimeoutExpired:
        runner.kill()
        runner.wait()
        failures.append(f"{name}: the runner did not end within 60 s of SIGTERM")
    with open(os.path.join(scratch, "runner.log"), errors="replace") as f:
        return f.read()


def command_name(pid):
    """The command name of process pid, or None once it has ended."""
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return None


def end_leftovers(pids, failures, name):
    """Fails on each of pids still running, and ends it."""
    names = []
    for pid in pids:
        comm = command_name(pid)
        if comm is None:
            continue
        names.append(comm)
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    if names:
        failures.append(f"{name}: left running after SIGTERM: {names}")


def scratch_folders_left(scratch, failures, name):
    folders = [n for n in os.listdir(scratch) if n.startswith("vmx_")]
    if folders:
        failures.append(f"{name}: left the scratch folders {folders}")


def xboard_match_stopped(exe, failures):
    """bench/match_fairymax.py with a real xboard match."""
    name = "bench/match_fairymax.py"
    scratch = tempfile.mkdtemp(prefix="vmx_runner_stop_")
    env = dict(os.environ, TMPDIR=scratch)
    runner = start_runner([os.path.join(ROOT, "bench", "match_fairymax.py"),
                           "--engine", exe, "--games", "2", "--tc", "0:30", "--inc", "0"], scratch, env)
    # The match's session: the one its xvfb-run leads, a child of the
    # runner; it counts once xboard has started the engine in it.
    session, deadline = None, time.monotonic() + 60
    while time.monotonic() < deadline and runner.poll() is None:
        table = processes()
        leaders = [pid for pid, (ppid, sid) in table.items() if ppid == runner.pid and sid == pid]
        if leaders and sum(1 for _, sid in table.values() if sid == leaders[0]) >= 4:
            session = leaders[0]
            break
        time.sleep(0.2)
    if session is None:
        failures.append(f"{name}: the match did not start within 60 s")
    out = stop_runner(runner, scratch, failures, name)
    if session is not None:
        time.sleep(1)
        end_leftovers([pid for pid, (_, sid) in processes().items() if sid == session], failures, name)
    scratch_folders_left(scratch, failures, name)
    shutil.rmtree(scratch, ignore_errors=True)
    return out


# A stand-in for xvfb-run that plays no game: it marks that it runs, and
# when the match is stopped it notes whether the match's folder (xboard's
# -fd) was already gone, that is, removed while xboard could still write.
FAKE_XVFB_RUN = """#!/bin/sh
while [ $# -gt 0 ]; do [ "$1" = -fd ] && work=$2; shift; done
trap '[ -d "$work" ] || echo gone > "$VMX_NOTE"; exit 0' TERM
: > "$VMX_NOTE.started"
while :; do sleep 0.1; done
"""


def match_stopped_before_its_folder_goes(exe, failures):
    """bench/match_fairymax.py stops its match before it removes the
    match's folder."""
    name = "bench/match_fairymax.py, folder"
    scratch = tempfile.mkdtemp(prefix="vmx_runner_stop_")
    bin_dir, tmp = os.path.join(scratch, "bin"), os.path.join(scratch, "tmp")
    os.makedirs(bin_dir)
    os.makedirs(tmp)
    fake = os.path.join(bin_dir, "xvfb-run")
    with open(fake, "w") as f:
        f.write(FAKE_XVFB_RUN)
    os.chmod(fake, 0o755)
    note = os.path.join(scratch, "note")
    env = dict(os.environ, TMPDIR=tmp, VMX_NOTE=note, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
    runner = start_runner([os.path.join(ROOT, "bench", "match_fairymax.py"), "--engine", exe, "--games", "2"],
                          scratch, env)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and runner.poll() is None and not os.path.exists(note + ".started"):
        time.sleep(0.1)
    if not os.path.exists(note + ".started"):
        failures.append(f"{name}: the stand-in match did not start within 30 s")
    out = stop_runner(runner, scratch, failures, name)
    if os.path.exists(note):
        failures.append(f"{name}: the match's folder was removed before the match was stopped")
    scratch_folders_left(tmp, failures, name)
    shutil.rmtree(scratch, ignore_errors=True)
    return out


def descendants(pid, table):
    """The pids of every process below pid in table."""
    found, todo = [], [pid]
    while todo:
        parent = todo.pop()
        children = [p for p, (ppid, _) in table.items() if ppid == parent]
        found += children
        todo += children
    return found


def uci_match_stopped(exe, failures):
    """bench/strength.py with its UCI games (the engine against itself, in
    worker processes): stopped, it ends its workers and their programs and
    removes its folders."""
    name = "bench/strength.py"
    if find_stockfish() is None:
        print(f"{name}: stockfish (the games' rules oracle) is not installed; not run")
        return ""
    scratch = tempfile.mkdtemp(prefix="vmx_runner_stop_")
    env = dict(os.environ, TMPDIR=scratch)
    runner = start_runner([os.path.join(ROOT, "bench", "strength.py"), "--opponents", "builtin", "--games", "2",
                           "--workers", "1", "--tc", "60000+0", "--bindir", os.path.dirname(exe),
                           "--program", os.path.basename(exe)], scratch, env)
    # Under way once both programs of the game run below the runner.
    engine = os.path.basename(exe)[:15]
    below, deadline = [], time.monotonic() + 60
    while time.monotonic() < deadline and runner.poll() is None:
        table = processes()
        below = descendants(runner.pid, table)
        if sum(1 for pid in below if command_name(pid) == engine) >= 2:
            break
        time.sleep(0.2)
    else:
        failures.append(f"{name}: the games did not start within 60 s")
    out = stop_runner(runner, scratch, failures, name)
    time.sleep(1)
    end_leftovers([pid for pid in below if pid in processes()], failures, name)
    scratch_folders_left(scratch, failures, name)
    shutil.rmtree(scratch, ignore_errors=True)
    return out


def main():
    a, exe = script_args()
    if a.sanitize == "1":
        print("the match runners are stopped with the release build only")
        return 0
    failures = []
    out = xboard_match_stopped(exe, failures)
    out += match_stopped_before_its_folder_goes(exe, failures)
    out += uci_match_stopped(exe, failures)
    if failures:
        print(out[-2000:])
    return report("match runner stop", failures)


if __name__ == "__main__":
    sys.exit(main())
