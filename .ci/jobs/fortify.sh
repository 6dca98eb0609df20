#!/bin/bash
# A distribution's -D_FORTIFY_SOURCE=3 builds with warnings as errors.
set -euo pipefail
CXXFLAGS='-O2 -D_FORTIFY_SOURCE=3' cmake -S . -B build-ci/fortify -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-ci/fortify
