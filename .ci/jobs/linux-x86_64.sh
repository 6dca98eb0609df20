#!/bin/bash
# The static x86-64 program and its tarball pass their tests, the program
# run alone in an empty root.
set -euo pipefail
cmake --workflow --preset linux-x86_64
