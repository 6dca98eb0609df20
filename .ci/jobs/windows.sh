#!/bin/bash
# The windows workflow: the MinGW-w64 build passes its tests under Wine,
# its zip holds the page.
# needs: g++-mingw-w64-x86-64-posix wine wine64 clang lld wasi-libc libc++-dev-wasm32 libclang-rt-dev-wasm32 binaryen
set -euo pipefail
cmake --workflow --preset windows
