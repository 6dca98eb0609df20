#!/usr/bin/env python3
"""Whole-process times of the worst entry and of a long transcript of small
entries, best of a few runs, output to /dev/null."""

import subprocess
import sys
import time

RUNS = 3


def candidates(n):
    return max(0, n // 2 - 1)


def best_time(cmd, given):
    best = float("inf")
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(cmd, input=given, stdout=subprocess.DEVNULL, check=True)
        best = min(best, time.perf_counter() - start)
    return best


def main():
    cmd = sys.argv[1:]
    worst = 2147483647
    small = [1 + i % 100 for i in range(100000)]
    loads = [
        ("worst entry %d" % worst, b"%d n\n" % worst, [worst]),
        ("%d small entries (1 to 100)" % len(small),
         b" i\n".join(b"%d" % n for n in small) + b" n\n", small),
    ]
    for name, given, entries in loads:
        seconds = best_time(cmd, given)
        tested = sum(candidates(n) for n in entries)
        print("%-36s %8.3f s  %7.2f ns per candidate  %9.2f us per entry"
              % (name, seconds, seconds / tested * 1e9, seconds / len(entries) * 1e6))


if __name__ == "__main__":
    main()
