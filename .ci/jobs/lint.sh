#!/bin/bash
# clang-format, the lint workflow (clang-tidy), shellcheck, pyflakes3,
# node --check and acorn (ECMAScript 2015) find nothing; the PNG icon is
# its SVG's.
# needs: clang clang-format clang-tidy shellcheck pyflakes3 librsvg2-bin nodejs node-acorn
set -euo pipefail
mapfile -t cpp < <(git ls-files '*.cpp')
mapfile -t python < <(git ls-files '*.py')
mapfile -t modules < <(git ls-files '*.mjs')
# Every shell script, by its name or its first line.
shell=()
while IFS= read -r file; do
  first=
  [[ $file == *.sh ]] || IFS= read -r first <"$file" || true
  if [[ $file == *.sh || $first =~ ^\#!/bin/(ba)?sh ]]; then shell+=("$file"); fi
done < <(git ls-files)
clang-format --dry-run --Werror "${cpp[@]}"
# The menu entry's PNG icon is its SVG's, as HACKING says to make it.
rsvg-convert -w 48 -h 48 linux/osztok.svg | cmp - linux/osztok.png
shellcheck -x "${shell[@]}"
pyflakes3 "${python[@]}"
for file in "${modules[@]}"; do node --check "$file"; done
acorn --ecma2015 --silent web/*.js
cmake --workflow --preset lint
