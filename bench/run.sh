#!/bin/sh
# Builds an optimized osztok in build-bench/ and times it.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench >/dev/null
python3 bench/bench.py build-bench/osztok
