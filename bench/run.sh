#!/bin/sh
# Builds an optimized osztok and the plain loop in build-bench/, times them,
# and writes how the cost grows to bench/scaling.tsv and bench/scaling.svg.
set -e
cd "$(dirname "$0")/.."
command -v gnuplot >/dev/null || {
    echo "bench/run.sh draws with gnuplot: install the Debian package gnuplot-nox" >&2
    exit 1
}
cmake -S bench -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench >/dev/null
python3 -B bench/bench.py build-bench/osztok/osztok build-bench/plain build-bench bench/scaling.tsv
gnuplot -e "table='bench/scaling.tsv'; plot_file='bench/scaling.svg'" bench/scaling.gp
