#!/bin/sh
# Builds an optimized osztok and the plain loop in build-bench/ and times them.
set -e
cd "$(dirname "$0")/.."
cmake -S bench -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench >/dev/null
python3 bench/bench.py build-bench/osztok/osztok build-bench/plain build-bench
