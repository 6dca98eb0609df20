#!/bin/bash
# With only cmake, the compiler and make, found by the PATH alone, and no
# python3, the program builds and runs, and the one test left says that
# python3 is missing.
set -euo pipefail
. .ci/lib.sh
# CMake searches no system folder either, so it finds no git and no python3,
# as on a machine without them.
bin=build-ci/bare/bin
fresh build-ci/bare && mkdir $bin
for tool in cmake ctest c++ as ld make; do ln -s "$(command -v $tool)" $bin/$tool; done
bare=(env -i PATH="$PWD/$bin" HOME="$HOME")
"${bare[@]}" cmake -S . -B build-ci/bare/build -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
"${bare[@]}" cmake --build build-ci/bare/build
output=$(printf '12\nn\n' | build-ci/bare/build/osztok)
[[ $output == *'A(z) 12 '* ]] || { echo "the program wrote: $output"; exit 1; }
listed=$("${bare[@]}" ctest --test-dir build-ci/bare/build -N | sed -n 's/^ *Test *#[0-9]*: //p')
[[ $listed == python3_is_missing ]] || { echo "ctest lists: $listed"; exit 1; }
if "${bare[@]}" ctest --test-dir build-ci/bare/build >build-ci/bare/ctest.log 2>&1; then
  echo "the tests passed without python3:" && cat build-ci/bare/ctest.log && exit 1
fi
