#!/bin/bash
# The libcxx workflow: the program built by clang++ with libc++ passes the
# suites that drive it.
# needs: clang libc++-dev libc++abi-dev
set -euo pipefail
cmake --workflow --preset libcxx
