#!/usr/bin/env python3
"""Times the program on three loads, each with the figure that fits it and,
where there is one, next to what it should be held against: the worst entry
next to a plain division loop, a huge word next to `wc -w` over the same
bytes (CPU time), and many small entries per entry. Best of a few runs,
output to /dev/null. Also the peak memory of the huge word next to that of
a plain `12 n`. Then how the cost grows: the time of one search against the
number, for the program and the plain loop, written as a table. Every wait
is bounded: a program that hangs fails the benchmark with a message.

usage: bench.py PROGRAM PLAIN_LOOP WORK_FOLDER SCALING_TABLE"""

import math
import os
import platform
import select
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from texts import QUESTION  # noqa: E402  (the tests' one list of the texts)

RUNS = 3
WORST = 2147483647
HUGE = 256 << 20  # bytes in the huge word
POINTS = 12  # numbers from 10^4 to WORST, evenly spaced on a log scale
PATIENCE = 300  # seconds that one run may take at most; the longest takes a few
SCALING_RUNS = 5  # a short run is the more easily disturbed
WORK = 4 * 10**8  # candidates in each timed run of the scaling, at least one search


def best(cmd, given=None, path=None, runs=RUNS):
    """The best wall-clock and CPU seconds of `runs` runs, input from bytes or
    from a file. The bytes go to a file first, so that no run waits on a pipe."""
    if given is not None:
        with tempfile.NamedTemporaryFile(delete=False) as f:
            f.write(given)
        try:
            return best(cmd, path=f.name, runs=runs)
        finally:
            os.remove(f.name)
    wall = cpu = float("inf")
    for _ in range(runs):
        with open(path or os.devnull, "rb") as f:
            start = time.perf_counter()
            proc = subprocess.Popen(cmd, stdin=f, stdout=subprocess.DEVNULL)
            status, usage = bounded_wait(proc, cmd)
            wall = min(wall, time.perf_counter() - start)
            cpu = min(cpu, usage.ru_utime + usage.ru_stime)
            if os.waitstatus_to_exitcode(status) != 0:
                raise RuntimeError("%s failed" % cmd)
    return wall, cpu


def bounded_wait(proc, cmd):
    """The wait status and resource usage of proc, which must end in time."""
    deadline = time.monotonic() + PATIENCE
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            proc.returncode = os.waitstatus_to_exitcode(status)
            return status, usage
        if time.monotonic() > deadline:
            proc.kill()
            proc.wait()
            raise RuntimeError("%s still ran after %ds: killed" % (" ".join(cmd), PATIENCE))
        time.sleep(0.001)


def peak_kib(pid):
    with open("/proc/%d/status" % pid, "rb") as status:
        for line in status:
            if line.startswith(b"VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for %d" % pid)


def held_peak(cmd, path):
    """Feeds the file but its closing answer "n\n", waits for the question
    that follows the report, and reads the peak memory then (the kernel's
    figure at the end would include this script's own); then answers n."""
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def feed():
        left = os.path.getsize(path) - 2
        try:
            with open(path, "rb") as f:
                while left > 0:
                    chunk = f.read(min(left, 1 << 20))
                    left -= len(chunk)
                    proc.stdin.write(chunk)
            proc.stdin.flush()
        except BrokenPipeError:  # the program has ended: the wait below says so
            pass

    feeder = threading.Thread(target=feed, daemon=True)
    feeder.start()
    try:
        seen = b""
        deadline = time.monotonic() + PATIENCE
        while not seen.endswith(QUESTION):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([proc.stdout], [], [], left)[0]:
                raise RuntimeError("%s: no question within %ds, only %r"
                                   % (" ".join(cmd), PATIENCE, seen[-80:]))
            piece = os.read(proc.stdout.fileno(), 4096)
            if not piece:
                raise RuntimeError("output ended early: %r" % seen[-80:])
            seen += piece
        peak = peak_kib(proc.pid)
        feeder.join(PATIENCE)
        proc.stdin.write(b"n\n")
        proc.stdin.close()
        proc.wait(timeout=PATIENCE)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return peak


def prime_at_most(x):
    """The largest prime up to x: a prime has no divisor to write, so its
    search is the search alone."""
    def prime(n):
        return n > 1 and all(n % d for d in range(2, math.isqrt(n) + 1))
    while not prime(x):
        x -= 1
    return x


def per_search(cmd, entries, n, times):
    """Seconds of one search for n: `times` searches against as many
    entries of 1, which search nothing, so that what is left is the search
    alone."""
    wall, _ = best(cmd, entries(n, times), runs=SCALING_RUNS)
    base, _ = best(cmd, entries(1, times), runs=SCALING_RUNS)
    return max(wall - base, 0.0) / times


def program_entries(n, times):
    return b"%d i " % n * (times - 1) + b"%d n\n" % n


def plain_entries(n, times):
    return b"%d\n" % n * times


def scaling(program, plain, table):
    """The time of one search against n, for both, as a table that gnuplot
    reads: one row per n, columns separated by tabs."""
    rows = []
    for k in range(POINTS):
        n = prime_at_most(round(10**4 * (WORST / 10**4) ** (k / (POINTS - 1))))
        times = max(1, WORK // (n // 2))
        mine = per_search([program], program_entries, n, times)
        loop = per_search([plain], plain_entries, n, times)
        rows.append((n, n // 2 - 1, mine, loop))
        print("%-44s %10.3g s   plain loop %10.3g s   ratio %.2f"
              % ("one search, n = %d" % n, mine, loop, mine / loop))
    with open(table, "w") as f:
        f.write("# %s, %s, %s; seconds of one search, best of %d, a run of n = 1 taken off\n"
                % (time.strftime("%Y-%m-%d"), platform.platform(terse=True), platform.machine(),
                   SCALING_RUNS))
        f.write("# n\tcandidates\tosztok\tplain\n")
        for n, candidates, mine, loop in rows:
            f.write("%d\t%d\t%.4g\t%.4g\n" % (n, candidates, mine, loop))


def main():
    program, plain, work, table = sys.argv[1:]
    mine, _ = best([program], b"%d n\n" % WORST)
    loop, _ = best([plain], b"%d\n" % WORST)
    print("%-44s %7.3f s   plain loop %.3f s   ratio %.2f"
          % ("the worst entry, %d" % WORST, mine, loop, mine / loop))

    small = [1 + i % 100 for i in range(100000)]
    wall, _ = best([program], b" i\n".join(b"%d" % n for n in small) + b" n\n")
    print("%-44s %7.3f s   %.2f us per entry" % ("%d small entries (1 to 100)" % len(small), wall,
                                                 wall / len(small) * 1e6))

    word = os.path.join(work, "huge-word")
    try:
        with open(word, "wb") as f:
            chunk = b"0" * (1 << 20)
            for _ in range(HUGE // len(chunk)):
                f.write(chunk)
            f.write(b"12 n\n")
        _, mine = best([program], path=word)
        _, wc = best(["wc", "-w"], path=word)
        print("%-44s %7.3f s   wc -w %.3f s   ratio %.2f   (CPU time)"
              % ("a %d MiB word (zeros, then 12 n)" % (HUGE >> 20), mine, wc, mine / wc))
        huge = held_peak([program], word)
    finally:
        os.remove(word)
    plain_run = os.path.join(work, "plain-run")
    with open(plain_run, "wb") as f:
        f.write(b"12 n\n")
    try:
        small_peak = held_peak([program], plain_run)
    finally:
        os.remove(plain_run)
    print("%-44s %7d KiB (12 n: %d KiB, %+d KiB)"
          % ("peak memory of the huge word", huge, small_peak, huge - small_peak))
    scaling(program, plain, table)


if __name__ == "__main__":
    main()
