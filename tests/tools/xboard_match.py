"""Matches through Debian's xboard in its -noGUI match mode (under
xvfb-run), the engine against Debian's fairymax, and the finished games read
back from the PGN file with the comment that ends each one."""
import atexit, os, re, signal, subprocess, sys, threading, time

# End comments of a game that was not played out: an illegal move, a crash,
# a loss on time or a stalled engine.
BAD = re.compile(r"illegal|time|flag|crash|terminated|exited|disconnect|false|forfeit|stall|hang", re.I)


# fairymax is started through this filter: told that its opponent is a
# program, Debian's fairymax dies on its next search more often than not.
WITHOUT_COMPUTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "without_computer.sh")


def start_match(work, engine, games, tc, inc, adjudicate_moves, uci=False, xboard="xboard", fairymax="fairymax",
                ponder=False, positions=None):
    """Starts xboard in work (the engine's directory too; its output goes to
    xboard.log there); returns the process and the PGN file it writes. With
    uci the engine runs as a UCI engine through polyglot (-fUCI); with ponder
    both engines think on the opponent's time ("hard"); with positions (an
    EPD file) the games start from its positions in turn, each played with
    both colours."""
    pgn = os.path.join(work, "games.pgn")
    cmd = ["xvfb-run", "-a", xboard, "-noGUI", "-xncp", "-mg", str(games),
           "-fcp", engine, "-fd", work, "-scp", "%s %s" % (WITHOUT_COMPUTER, fairymax),
           "-tc", tc, "-inc", inc, "-sgf", pgn, "-autoCallFlag", "true",
           "-adjudicateDrawMoves", str(adjudicate_moves), "-ponder" if ponder else "-xponder"]
    if positions:
        cmd += ["-lpf", positions, "-lpi", "-2"]
    if uci:
        cmd += ["-fUCI"]
        if ponder:
            # polyglot lets an engine ponder only when it declares a "Ponder"
            # option, which this engine's option list does not have: its
            # settings file says that the engine can.
            ini = os.path.join(work, "polyglot.ini")
            with open(ini, "w") as f:
                f.write(f"[PolyGlot]\nEngineCommand = {engine}\nEngineDir = {work}\nCanPonder = true\n[Engine]\n")
            cmd += ["-adapterCommand", f"polyglot {ini}"]
    env = dict(os.environ, PATH=os.environ.get("PATH", "") + os.pathsep + "/usr/games")
    guard_runner()
    with open(os.path.join(work, "xboard.log"), "w") as log:
        proc = subprocess.Popen(cmd, cwd=work, stdout=log, stderr=subprocess.STDOUT, start_new_session=True,
                                env=env)
    RUNNING.add(proc)
    return proc, pgn


# The matches started and not yet stopped. Each xboard runs in a session of
# its own (with xvfb-run, Xvfb and the engines), so that stop() ends them all
# at once; for the same reason nothing ends them when the runner dies, so the
# runner ends them itself: on a normal exit, an exception, and SIGTERM or
# SIGHUP, which become an exit while a match runs.
RUNNING = set()
ENDING_SIGNALS = (signal.SIGTERM, signal.SIGHUP)
saved_handlers = {}


def exit_on_signal(signum, frame):
    sys.exit(128 + signum)


def guard_runner():
    """Turns SIGTERM and SIGHUP into an exit of the runner while matches
    run, where they would otherwise end it with its matches left running
    (only from the main thread, which alone may set handlers, and only for a
    signal the runner left at its default)."""
    if RUNNING or threading.current_thread() is not threading.main_thread():
        return
    for sig in ENDING_SIGNALS:
        if signal.getsignal(sig) is signal.SIG_DFL:
            saved_handlers[sig] = signal.signal(sig, exit_on_signal)


def stop_all():
    for proc in list(RUNNING):
        stop(proc)


atexit.register(stop_all)


def finished_games(pgn):
    """(White's name, result, end comment) of every finished game so far."""
    if not os.path.exists(pgn):
        return []
    text = open(pgn, encoding="latin-1").read()
    games = []
    for block in re.split(r"\n(?=\[Event )", text):
        result = re.search(r'\[Result "([^"]*)"\]', block)
        if not result or result.group(1) == "*":
            continue
        white = re.search(r'\[White "([^"]*)"\]', block)
        end = re.findall(r"\{([^}]*)\}\s*(1-0|0-1|1/2-1/2)\s*$", block.strip())
        games.append((white.group(1) if white else "", result.group(1), end[-1][0] if end else ""))
    return games


def tally(games):
    """(wins, draws, losses, forfeits) of the engine over finished_games()
    rows; a forfeit is (game number, result, end comment, the engine lost it)
    for a game ended by an illegal move, a crash or the clock."""
    wins = draws = losses = 0
    forfeits = []
    for number, (white, result, why) in enumerate(games, 1):
        ours_white = "elmordex" in white
        if result == "1/2-1/2":
            draws += 1
        elif (result == "1-0") == ours_white:
            wins += 1
        else:
            losses += 1
        if BAD.search(why):
            forfeits.append((number, result, why, (result == "0-1") == ours_white))
    return wins, draws, losses, forfeits


def group_alive(pgid):
    """True while a process of the group pgid runs (a zombie whose parent
    has gone waits for init to reap it, which may take a while here)."""
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open(f"/proc/{name}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[2]) == pgid and fields[0] != "Z":
                return True
    return False


def stop(proc):
    """Ends xboard with everything it started: SIGTERM to its process group,
    then SIGKILL to whatever of the group is left after 5 s (an X server
    that is still starting does not end on SIGTERM). After the last match
    the runner's signal handlers are what they were."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    deadline = time.monotonic() + 5
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        pass
    while group_alive(proc.pid) and time.monotonic() < deadline:
        time.sleep(0.1)
    if group_alive(proc.pid):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
    RUNNING.discard(proc)
    if not RUNNING and threading.current_thread() is threading.main_thread():
        while saved_handlers:
            sig, handler = saved_handlers.popitem()
            signal.signal(sig, handler)
