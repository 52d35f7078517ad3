#!/usr/bin/env python3
"""40-game match against fairymax (see match_fairymax.sh)."""
import argparse, os, re, shutil, subprocess, sys, tempfile, time

BAD = re.compile(r"illegal|time|flag|crash|terminated|exited|disconnect|false|forfeit", re.I)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", default="build/velmordex_x64_popcnt")
    ap.add_argument("--games", type=int, default=40)
    ap.add_argument("--tc", default="0:20")
    ap.add_argument("--inc", default="0.2")
    ap.add_argument("--keep", action="store_true", help="keep the PGN and logs")
    a = ap.parse_args()
    engine = os.path.abspath(a.engine)
    work = tempfile.mkdtemp(prefix="vmx_match_")
    pgn = os.path.join(work, "match.pgn")
    env = dict(os.environ, PATH=os.environ.get("PATH", "") + os.pathsep + "/usr/games")
    cmd = ["xvfb-run", "-a", "xboard", "-noGUI", "-xncp", "-mg", str(a.games), "-fcp", engine, "-fd", work,
           "-scp", "fairymax", "-tc", a.tc, "-inc", a.inc, "-sgf", pgn, "-autoCallFlag", "true",
           "-adjudicateDrawMoves", "200", "-xponder"]
    t0 = time.monotonic()
    with open(os.path.join(work, "xboard.log"), "w") as log:
        proc = subprocess.Popen(cmd, cwd=work, stdout=log, stderr=subprocess.STDOUT, env=env,
                                start_new_session=True)
        results = []
        while proc.poll() is None:
            time.sleep(2)
            if os.path.exists(pgn):
                text = open(pgn, encoding="latin-1").read()
                results = re.findall(r'\[White "([^"]*)"\]\s*\[Black "([^"]*)"\]\s*\[Result "([^"]*)"\]', text)
                if len([r for r in results if r[2] != "*"]) >= a.games:
                    break
        try:
            os.killpg(proc.pid, 15)
        except ProcessLookupError:
            pass
    text = open(pgn, encoding="latin-1").read() if os.path.exists(pgn) else ""
    wins = losses = draws = bad = 0
    for block in re.split(r"\n(?=\[Event )", text):
        m = re.search(r'\[White "([^"]*)"\]\s*\[Black "([^"]*)"\]\s*\[Result "([^"]*)"\]', block)
        if not m or m.group(3) == "*":
            continue
        white, _, result = m.groups()
        ends = re.findall(r"\{([^}]*)\}\s*(?:1-0|0-1|1/2-1/2)\s*$", block.strip())
        why = ends[-1] if ends else ""
        ours_white = "elmordex" in white
        if result == "1/2-1/2":
            draws += 1
        elif (result == "1-0") == ours_white:
            wins += 1
        else:
            losses += 1
        if BAD.search(why):
            bad += 1
            print(f"game {m.group(0).split()[1]}: {result} {{{why}}}")
    n = wins + losses + draws
    print(f"{n} games in {time.monotonic() - t0:.0f} s: +{wins} -{losses} ={draws} "
          f"(score {wins + draws / 2:.1f}/{n}); {bad} ended by an illegal move, a crash or time")
    if a.keep or bad:
        print(f"games in {pgn}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
