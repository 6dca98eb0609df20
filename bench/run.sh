#!/bin/sh
# Builds an optimized osztok and the plain loop in build-bench/, and the web
# build's osztok.wasm and page, times them with hyperfine (whole processes,
# input from a file, output to /dev/null; the module under node, as the
# tests run it) and the page in Chromium, Firefox and WebKit with
# bench/page.mjs, takes the peak memory from GNU time, and writes how the
# cost grows to bench/scaling.tsv and bench/scaling.svg. Every run is
# bounded by timeout: a program that hangs fails the benchmark. It installs
# nothing.
set -e
cd "$(dirname "$0")/.."
need() {
    command -v "$1" >/dev/null || {
        echo "bench/run.sh needs $1: install the Debian package $2" >&2
        exit 1
    }
}
need hyperfine hyperfine
need gnuplot gnuplot-nox
need python3 python3
need node nodejs
[ -x /usr/bin/time ] || { echo "bench/run.sh needs GNU time: install the Debian package time" >&2; exit 1; }

cmake -S bench -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench >/dev/null
# The web build names the Debian package of any tool it lacks.
cmake --preset web -B build-bench/web -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench/web >/dev/null
osztok=build-bench/osztok/osztok plain=build-bench/plain work=build-bench/work
rm -rf $work && mkdir -p $work
# The inputs, and the numbers of the scaling (see bench.py).
numbers=$(python3 -B bench/bench.py inputs $work)

# The page first, as it names what it lacks (puppeteer-core, a browser);
# each of its waits is bounded in it, and the whole here.
timeout 1800 node bench/page.mjs build-bench/web/osztok.html $osztok $work

# Each run may take 300 s at most; hyperfine fails on a run that fails.
bounded="timeout 300"
hyperfine --runs 3 --export-json $work/worst.json \
    -n osztok "$bounded $osztok <$work/worst.in >/dev/null" \
    -n plain "$bounded $plain <$work/worst-plain.in >/dev/null" \
    -n node "$bounded node tests/wasi.mjs build-bench/web/osztok.html <$work/worst.in >/dev/null"
hyperfine --runs 3 --export-json $work/small.json \
    -n osztok "$bounded $osztok <$work/small.in >/dev/null"
hyperfine --runs 3 --export-json $work/huge.json \
    -n osztok "$bounded $osztok <$work/huge.in >/dev/null" \
    -n "wc -w" "$bounded wc -w <$work/huge.in >/dev/null"
# The peak memory of the huge word, next to a plain "12 n".
for input in huge plain12; do
    $bounded /usr/bin/time -f %M -o $work/$input.peak $osztok <$work/$input.in >/dev/null
done
# One search against n: each n's entries, and as many entries of 1, which
# search nothing, so that the difference is the search alone.
# bench.py tells the results apart by their input files.
hyperfine --runs 5 --export-json $work/scaling.json -L n "$numbers" \
    "$bounded $osztok <$work/osztok-{n}.in >/dev/null" \
    "$bounded $osztok <$work/osztok-base-{n}.in >/dev/null" \
    "$bounded $plain <$work/plain-{n}.in >/dev/null" \
    "$bounded $plain <$work/plain-base-{n}.in >/dev/null"

python3 -B bench/bench.py report $work bench/scaling.tsv
gnuplot -e "table='bench/scaling.tsv'; plot_file='bench/scaling.svg'" bench/scaling.gp
