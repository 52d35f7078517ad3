#!/usr/bin/env python3
"""The sigmoid tables equal an independent high-precision computation:
entry i = A / (exp(S * (C0 - i) / 1000) + 1) - A / 2, rounded to the nearest
integer with halves away from zero (HorrorSigmoid stores the value + 256),
for the built-in parameters and a sweep of amplitudes, steepnesses and
centres loaded through "values.txt"."""
import os, subprocess, sys, tempfile
from decimal import Decimal, getcontext, ROUND_HALF_UP

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from transcript import command_for  # noqa: E402
from engine_session import script_args  # noqa: E402

getcontext().prec = 60

# Lines of values.txt: EvalParams[29..32], PressureCentre, EvalParams[37..42],
# EvalParams[52..53].
LINE_EP29 = 139584
LINE_PRESSURE_CENTRE = 139588
LINE_EP37 = 139597
LINE_EP52 = 140014
BUILT_IN = {29: 10, 30: -120, 31: -1249, 32: -237, 37: -8, 38: 8, 39: 200, 40: 8, 41: 8, 42: 200,
            52: 50, 53: 50, "centre": 0}


def entry(a, s, c0, i):
    """The rounded value, or the two integers around it when the exact value
    lies closer to a rounding half than double precision can resolve."""
    x = Decimal(s * (c0 - i)) / Decimal(1000)
    a = Decimal(a)
    if x > 100000:
        v = -a / 2
    elif x < -100000:
        v = a / 2
    else:
        v = a / (x.exp() + 1) - a / 2
    r = abs(v).quantize(Decimal(1), rounding=ROUND_HALF_UP)
    rounded = int(-r if v < 0 else r)
    fraction = abs(v) - int(abs(v))
    if abs(fraction - Decimal("0.5")) <= Decimal("1e-12") * max(Decimal(1), abs(v)):
        low = int(abs(v))
        return {-low, -low - 1} if v < 0 else {low, low + 1}
    return rounded


def shift(value, offset):
    return {v + offset for v in value} if isinstance(value, set) else value + offset


def matches(have, want):
    return have in want if isinstance(want, set) else have == want


def expected(p):
    return {
        "PawnEndgameSigmoid": [entry(p[52], p[53], 150, i) for i in range(301)],
        "PressureSigmoid": [entry(p[31], p[32], p["centre"], i) for i in range(64)],
        "AttackHorrorSigmoid": [entry(p[37], p[38], p[39], i) for i in range(512)],
        "DefendHorrorSigmoid": [entry(p[40], p[41], p[42], i) for i in range(512)],
        "HorrorSigmoid": [shift(entry(p[29], p[30], 1000, i), 256) for i in range(2001)],
    }


def write_values(path, p):
    # Every line up to the last sigmoid parameter; other lines hold numbers
    # that the clean-up pass leaves alone where it matters (the tool prints
    # only the sigmoid tables).
    numbers = ["1"] * LINE_EP52 + ["1"]
    for k in range(29, 33):
        numbers[LINE_EP29 - 1 + k - 29] = str(p[k])
    numbers[LINE_PRESSURE_CENTRE - 1] = str(p["centre"])
    for k in range(37, 43):
        numbers[LINE_EP37 - 1 + k - 37] = str(p[k])
    numbers[LINE_EP52 - 1] = str(p[52])
    numbers[LINE_EP52] = str(p[53])
    with open(path, "w") as f:
        f.write("\n".join(numbers) + "\n")


def tables(exe, workdir):
    out = subprocess.run(command_for(exe) + ["sigmoids"], cwd=workdir, capture_output=True,
                         text=True, timeout=300)
    if out.returncode != 0:
        sys.exit("tabledump failed: " + out.stderr)
    result = {}
    for line in out.stdout.splitlines():
        # "fix" corrections may precede a table on the same line
        pos = line.find("table ")
        if pos >= 0:
            parts = line[pos:].split()
            result[parts[1]] = [int(v) for v in parts[2:]]
    return result


def sweep():
    cases = [dict(BUILT_IN)]
    grid = [(100, 1000, 10), (255, -237, 63), (-300, 50, 200), (1000, 1, -5), (0, 5000, 7),
            (2147483646, -1249, 31), (-2147483648, 100000, 0), (77, 0, 3), (1001, 333, 1000),
            (3, 2000000000, 40)]
    for a, s, c in grid:
        p = dict(BUILT_IN)
        p.update({29: a, 30: s, 31: a, 32: s, "centre": c, 37: a, 38: s, 39: c,
                  40: -(a // 2), 41: s, 42: 511 - c, 52: a, 53: s})
        cases.append(p)
    return cases


def main():
    args, _ = script_args()
    exe = os.path.abspath(os.path.join(args.bindir, "tabledump_x64_popcnt"))
    failures = 0
    for n, p in enumerate(sweep()):
        with tempfile.TemporaryDirectory() as work:
            if n > 0:
                write_values(os.path.join(work, "values.txt"), p)
            got = tables(exe, work)
            for name, want in expected(p).items():
                have = got.get(name)
                bad = [i for i in range(len(want)) if have is None or not matches(have[i], want[i])][:5]
                if bad:
                    print("case %d %s: entries %s differ: engine %s, exact %s" % (
                        n, name, bad, [have[i] for i in bad] if have else None, [want[i] for i in bad]))
                    failures += 1
    if failures:
        sys.exit(1)
    print("sigmoid tables exact for %d parameter sets" % len(sweep()))


if __name__ == "__main__":
    main()
