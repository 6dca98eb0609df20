#!/usr/bin/env python3
"""Whole-process times of the worst entry and of a long transcript of small
entries, best of a few runs, output to /dev/null; and the time and peak
memory of one huge word next to the peak of a plain `12 n`."""

import os
import subprocess
import sys
import time

RUNS = 3
HUGE = 1 << 30  # bytes in the huge word


def candidates(n):
    return max(0, n // 2 - 1)


def best_time(cmd, given):
    best = float("inf")
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(cmd, input=given, stdout=subprocess.DEVNULL, check=True)
        best = min(best, time.perf_counter() - start)
    return best


def peak_kib(pid):
    with open("/proc/%d/status" % pid, "rb") as status:
        for line in status:
            if line.startswith(b"VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for %d" % pid)


def held_run(cmd, zeros):
    """Feeds `zeros` zero digits and 12, waits for the question that follows
    the report, reads the peak memory then (the kernel's figure at the end
    would include this script's own), and answers n. Returns the seconds and
    the peak in KiB."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    chunk = b"0" * (1 << 20)
    for _ in range(zeros // len(chunk)):
        proc.stdin.write(chunk)
    proc.stdin.write(b"0" * (zeros % len(chunk)) + b"12 ")
    proc.stdin.flush()
    seen = b""
    while not seen.endswith(b"(I/N)"):
        piece = os.read(proc.stdout.fileno(), 4096)
        if not piece:
            raise RuntimeError("output ended early: %r" % seen[-80:])
        seen += piece
    peak = peak_kib(proc.pid)
    proc.stdin.write(b"n\n")
    proc.stdin.close()
    proc.stdout.read()
    proc.wait()
    return time.perf_counter() - start, peak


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
    _, plain = held_run(cmd, 0)
    seconds, huge = held_run(cmd, HUGE)
    print("%-36s %8.3f s  peak %d KiB (12 n: %d KiB, %+d KiB)"
          % ("a 1 GiB word (zeros, then 12)", seconds, huge, plain, huge - plain))


if __name__ == "__main__":
    main()
