#!/usr/bin/env python3
"""What bench/run.sh needs beyond hyperfine and GNU time: the inputs, and
the figures from their results.

`inputs WORK` writes the input files into WORK and prints the numbers of
the scaling, comma-separated: primes (which have no divisor to write, so
that a search is the search alone) from about 10^4 to 2147483647, evenly
spaced on a log scale, each entered often enough for a measurable run.

`report WORK TABLE` prints each figure from hyperfine's JSON and GNU
time's peaks, best of the runs, and bench/page.mjs's page.json, the median
of the browsers with each one's ratio, and writes the time of one search
against n to TABLE, tab-separated, for gnuplot.

usage: bench.py inputs WORK | bench.py report WORK TABLE"""

import json
import math
import os
import platform
import sys
import time

WORST = 2147483647
HUGE = 256 << 20  # bytes in the huge word
SMALL = 100000  # small entries, 1 to 100, answered i
POINTS = 12
WORK = 4 * 10**8  # candidates in each timed run of the scaling, at least one search


def usage():
    print(__doc__.rsplit("\n", 1)[-1], file=sys.stderr)
    sys.exit(2)


def prime_at_most(x):
    def prime(n):
        return n > 1 and all(n % d for d in range(2, math.isqrt(n) + 1))
    while not prime(x):
        x -= 1
    return x


def numbers():
    """n, and how many times it is entered, for each point of the scaling."""
    for k in range(POINTS):
        n = prime_at_most(round(10**4 * (WORST / 10**4) ** (k / (POINTS - 1))))
        yield n, max(1, WORK // (n // 2))


def program_entries(n, times):
    return b"%d i " % n * (times - 1) + b"%d n\n" % n


def plain_entries(n, times):
    return b"%d\n" % n * times


def write(work, name, data):
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)


def inputs(work):
    write(work, "worst.in", b"%d n\n" % WORST)
    write(work, "worst-plain.in", b"%d\n" % WORST)
    write(work, "small.in", b" i\n".join(b"%d" % (1 + i % 100) for i in range(SMALL)) + b" n\n")
    write(work, "plain12.in", b"12 n\n")
    with open(os.path.join(work, "huge.in"), "wb") as f:
        chunk = b"0" * (1 << 20)
        for _ in range(HUGE // len(chunk)):
            f.write(chunk)
        f.write(b"12 n\n")
    listed = []
    for n, times in numbers():
        write(work, "osztok-%d.in" % n, program_entries(n, times))
        write(work, "osztok-base-%d.in" % n, program_entries(1, times))
        write(work, "plain-%d.in" % n, plain_entries(n, times))
        write(work, "plain-base-%d.in" % n, plain_entries(1, times))
        listed.append(str(n))
    print(",".join(listed))


def best(work, name):
    """Each command's best wall-clock seconds, by its name."""
    with open(os.path.join(work, name)) as f:
        return {r["command"]: min(r["times"]) for r in json.load(f)["results"]}


def peak(work, name):
    with open(os.path.join(work, name + ".peak")) as f:
        return int(f.read().split()[-1])


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def page(work):
    """The page's figures from bench/page.mjs, in each engine: each fresh
    browser's first worst entry, and the best of its later ones, against
    the native program run just before it, by the wall clock and by
    processor time; the median of the browsers, and each one's ratio."""
    with open(os.path.join(work, "page.json")) as f:
        runs = json.load(f)
    for engine, figures in runs["engines"].items():
        native = figures["native"]
        later = len(figures["later"]) // len(native)
        best_later = [min(figures["later"][k * later:(k + 1) * later]) for k in range(len(native))]
        for name, entries in (("first", figures["first"]), ("later", best_later)):
            for what, i in (("wall", 0), ("cpu", 1)):
                ratios = [e[i] / n[i] for e, n in zip(entries, native)]
                print("%-44s %7.3f s   native %.3f s   ratio %.2f (%s)"
                      % ("the worst entry, %s, %s, %s" % (engine, name, what),
                         median(e[i] for e in entries), median(n[i] for n in native),
                         median(ratios), ", ".join("%.2f" % r for r in ratios)))
        name = "a paste of %d characters, %s, phone's width" % (runs["paste_length"], engine)
        for seconds, longest in zip(figures["paste"], figures["longest"]):
            if seconds is None:
                print("%-44s   more than %d s" % (name, runs["paste_bound"]))
            else:
                print("%-44s %7.3f s   longest frame %.3f s" % (name, seconds, longest))


def report(work, table):
    worst = best(work, "worst.json")
    print("%-44s %7.3f s   plain loop %.3f s   ratio %.2f"
          % ("the worst entry, %d" % WORST, worst["osztok"], worst["plain"],
             worst["osztok"] / worst["plain"]))
    print("%-44s %7.3f s   native %.3f s   ratio %.2f"
          % ("the worst entry, osztok.wasm under node", worst["node"], worst["osztok"],
             worst["node"] / worst["osztok"]))
    page(work)
    small = best(work, "small.json")["osztok"]
    print("%-44s %7.3f s   %.2f us per entry"
          % ("%d small entries (1 to 100)" % SMALL, small, small / SMALL * 1e6))
    huge = best(work, "huge.json")
    print("%-44s %7.3f s   wc -w %.3f s   ratio %.2f"
          % ("a %d MiB word (zeros, then 12 n)" % (HUGE >> 20), huge["osztok"], huge["wc -w"],
             huge["osztok"] / huge["wc -w"]))
    print("%-44s %7d KiB (12 n: %d KiB)"
          % ("peak memory of the huge word", peak(work, "huge"), peak(work, "plain12")))
    # The scaling's results by their input file: osztok-N, osztok-base-N, ...
    with open(os.path.join(work, "scaling.json")) as f:
        scaling = {os.path.basename(r["command"].split("<")[1].split()[0])[:-3]: min(r["times"])
                   for r in json.load(f)["results"]}
    rows = []
    for n, times in numbers():
        mine = max(scaling["osztok-%d" % n] - scaling["osztok-base-%d" % n], 0.0) / times
        loop = max(scaling["plain-%d" % n] - scaling["plain-base-%d" % n], 0.0) / times
        rows.append((n, n // 2 - 1, mine, loop))
        print("%-44s %10.3g s   plain loop %10.3g s   ratio %.2f"
              % ("one search, n = %d" % n, mine, loop, mine / loop if loop else float("nan")))
    with open(table, "w") as f:
        f.write("# %s, %s, %s; seconds of one search, best of 5, a run of n = 1 taken off\n"
                % (time.strftime("%Y-%m-%d"), platform.platform(terse=True), platform.machine()))
        f.write("# n\tcandidates\tosztok\tplain\n")
        for n, candidates, mine, loop in rows:
            f.write("%d\t%d\t%.4g\t%.4g\n" % (n, candidates, mine, loop))


def main():
    if sys.argv[1:2] == ["inputs"] and len(sys.argv) == 3:
        inputs(sys.argv[2])
    elif sys.argv[1:2] == ["report"] and len(sys.argv) == 4:
        report(sys.argv[2], sys.argv[3])
    else:
        usage()


if __name__ == "__main__":
    main()
