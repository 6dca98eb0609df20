#!/bin/bash
# usage: bash tools/release.sh
# Makes the release of HEAD, whose version CMakeLists.txt and CHANGELOG.md
# name, in a fresh clone beside this checkout, and tags HEAD vX.Y.Z. Beside
# the checkout it leaves osztok-X.Y.Z-release/ with the four upstream
# release files and SHA256SUMS over them:
#   osztok-X.Y.Z.tar.gz               the source, by git archive, without debian/
#   osztok-X.Y.Z-linux-x86_64.tar.gz  the static Linux programs, one folder each
#   osztok-X.Y.Z-linux-aarch64.tar.gz
#   osztok-X.Y.Z-win64.zip            the Windows build, its files at its root
# The Debian source package for an upload is not made here: it is the one
# that sbuild makes again with unstable's tools (HACKING.md, Debian).
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
  echo "tools/release.sh: $*" >&2
  exit 1
}
for tool in aarch64-linux-gnu-g++:g++-aarch64-linux-gnu x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix; do
  command -v "${tool%%:*}" >/dev/null || fail "needs ${tool%%:*}: install the Debian package ${tool#*:}"
done
version=$(sed -n 's/^project(osztok VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -z $(git status --porcelain) ]] || fail "the release is HEAD: commit or stash what git status shows"
! git rev-parse -q --verify "refs/tags/v$version" >/dev/null || fail "v$version is tagged already"
top=$(cd .. && pwd)/osztok-$version
files=$top-release
[[ ! -e $top && ! -e $files ]] || fail "$top or $files is there already"

# Built from a clone, so that nothing in this checkout is packed by mistake.
git clone -q . "$top"
mkdir "$files"
cmake -S "$top" -B "$top-build" -DBUILD_TESTING=OFF
cmake --build "$top-build" --target dist
cp "$top-build/osztok-$version.tar.gz" "$files/"
for preset in linux-x86_64 linux-aarch64 windows; do
  (cd "$top" && cmake --preset $preset -B "$top-$preset" -DBUILD_TESTING=OFF)
  cmake --build "$top-$preset"
  cpack --config "$top-$preset/CPackConfig.cmake" -B "$top-$preset"
  cp "$top-$preset/osztok-$version-"* "$files/"
done
(cd "$files" && sha256sum osztok-"$version"* >SHA256SUMS)
[[ $(wc -l <"$files/SHA256SUMS") == 4 ]] || fail "expected four release files in $files"
git tag -a -m "osztok $version" "v$version"
echo "osztok $version: $files; tagged v$version"
