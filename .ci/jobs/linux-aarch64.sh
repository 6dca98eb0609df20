#!/bin/bash
# The static arm64 program and its tarball pass their tests under qemu-user,
# the program run alone in an empty root.
# needs: g++-aarch64-linux-gnu qemu-user qemu-user-static
set -euo pipefail
cmake --workflow --preset linux-aarch64
