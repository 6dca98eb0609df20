#!/bin/bash
# The sanitize workflow: AddressSanitizer, UndefinedBehaviorSanitizer and
# the C++ library's assertions find nothing in the tests' runs.
# needs: clang libclang-rt-dev
set -euo pipefail
cmake --workflow --preset sanitize
