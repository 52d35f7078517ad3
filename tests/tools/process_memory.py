"""The memory of a running process, for the benchmarks that print it."""


def resident_kb(pid):
    """Resident memory of a running process in kB, from /proc (None where
    there is no /proc or the process has gone)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None
