"""A full-size "values.txt" of random in-range numbers, for the tests and
benchmarks that load one."""
import random

NUMBERS = 171641  # lines of a full values.txt
PRUNE_FIRST, PRUNE_LAST = 39578, 137881  # the prune statistics: pairs of hits, then total


def write_random_values(path, seed):
    rng = random.Random(seed)
    out = []
    line = 1
    while line <= NUMBERS:
        if PRUNE_FIRST <= line <= PRUNE_LAST:
            total = rng.randint(0, 5000)
            out += [str(rng.randint(0, total)), str(total)]
            line += 2
        else:
            out.append(str(rng.randint(-300, 300)))
            line += 1
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
