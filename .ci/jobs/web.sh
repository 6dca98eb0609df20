#!/bin/bash
# The web workflow: the WebAssembly module passes the suites under node,
# and the page its cases in Chromium, Firefox and WebKit.
# needs: clang lld wasi-libc libc++-dev-wasm32 libclang-rt-dev-wasm32 binaryen nodejs chromium firefox-esr webkit2gtk-driver xvfb xauth npm-ci
set -euo pipefail
cmake --workflow --preset web
