#!/usr/bin/env python3
"""A match runner stopped by its process id ends what it started: bench/
match_fairymax.py, sent SIGTERM while its xboard match plays, must leave no
process of the match's session (xvfb-run, Xvfb, xboard and the engines)
and no scratch folder; each xboard runs in a session of its own, which no
signal to the runner reaches by itself. Release build only."""
import os, shutil, signal, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
from engine_session import report, script_args  # noqa: E402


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


def main():
    a, exe = script_args()
    if a.sanitize == "1":
        print("the match runner is stopped with the release build only")
        return 0
    failures = []
    scratch = tempfile.mkdtemp(prefix="vmx_runner_stop_")
    env = dict(os.environ, TMPDIR=scratch)
    runner = subprocess.Popen([sys.executable, os.path.join(ROOT, "bench", "match_fairymax.py"),
                               "--engine", exe, "--games", "2", "--tc", "0:30", "--inc", "0"],
                              cwd=scratch, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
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
        failures.append("the match did not start within 60 s")
    runner.send_signal(signal.SIGTERM)
    try:
        out, _ = runner.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        runner.kill()
        out, _ = runner.communicate()
        failures.append("the runner did not end within 30 s of SIGTERM")
    if session is not None:
        time.sleep(1)
        left = [pid for pid, (_, sid) in processes().items() if sid == session]
        if left:
            names = []
            for pid in left:
                try:
                    names.append(open(f"/proc/{pid}/comm").read().strip())
                except OSError:
                    pass
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            failures.append(f"left running after SIGTERM: {names}")
    folders = [n for n in os.listdir(scratch) if n.startswith("vmx_")]
    if folders:
        failures.append(f"left the scratch folders {folders}")
    shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print(out[-1000:])
    return report("match runner stop", failures)


if __name__ == "__main__":
    sys.exit(main())
