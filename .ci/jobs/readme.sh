#!/bin/bash
# The README's test command, warnings as errors, passes and leaves no file
# behind in the checkout.
set -euo pipefail
. .ci/lib.sh
# A test run that writes bytecode beside the sources must show it.
unset PYTHONDONTWRITEBYTECODE
before=$(tree_state .)
# An option, not CXXFLAGS, which a build/ left from the quick start ignores.
command=$(grep -m1 '^cmake .* ctest ' README.md | sed 's/^cmake /&-DCMAKE_COMPILE_WARNING_AS_ERROR=ON /')
echo "$command"
bash -c "${command:?the README shows no test command}"
as_before . "$before"
