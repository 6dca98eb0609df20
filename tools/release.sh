#!/bin/bash
# usage: bash tools/release.sh              makes the release of HEAD
#        bash tools/release.sh --check DIR  checks the release files in DIR
#
# Makes the release files of HEAD, which must be the release commit of the
# version that CMakeLists.txt and CHANGELOG.md name, and tags HEAD vX.Y.Z.
# Beside this checkout it leaves only osztok-X.Y.Z-release/, with the files
# and SHA256SUMS over them:
#   osztok-X.Y.Z.tar.gz               the source, by git archive, without debian/,
#                                     with VERSION, which says X.Y.Z to its builds
#   osztok-X.Y.Z-linux-x86_64.tar.gz  the static Linux programs, one folder each
#   osztok-X.Y.Z-linux-aarch64.tar.gz
#   osztok-X.Y.Z-win64.zip            the Windows build, its files at its root
#   osztok-X.Y.Z.html                 the page that runs the program in a browser
# Everything is built in a temporary folder, from a fresh clone, and the
# folder is removed at the end.
#
# --check makes the files again from this tree, a checkout of the release
# commit or the unpacked source tarball, and checks them against DIR's
# SHA256SUMS; only a checkout can make the source tarball again.
#
# It needs what the presets linux-x86_64, linux-aarch64, windows and web
# need: the cross compilers g++-aarch64-linux-gnu and
# g++-mingw-w64-x86-64-posix, and clang with the WebAssembly packages, which
# the web build names as it configures (the "# needs:" line of
# .ci/jobs/release.sh lists them all).
#
# The Debian source package for an upload is not made here: it is the one
# that sbuild makes again with unstable's tools (HACKING.md, Debian).
set -euo pipefail
fail() {
  echo "tools/release.sh: $*" >&2
  exit 1
}
# DIR as the caller named it, from where the caller stands.
check=
case ${1:-} in
--check)
  [[ ${2:-} ]] || fail "--check needs the folder of the release files and their SHA256SUMS"
  check=$(realpath -m -- "$2")
  [[ -f $check/SHA256SUMS ]] || fail "--check: no $check/SHA256SUMS: name the folder of the release files"
  ;;
'') ;;
*) echo "usage: bash tools/release.sh [--check DIR]" >&2 && exit 2 ;;
esac
cd "$(dirname "$0")/.."
for tool in aarch64-linux-gnu-g++:g++-aarch64-linux-gnu x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix; do
  command -v "${tool%%:*}" >/dev/null || fail "needs ${tool%%:*}: install the Debian package ${tool#*:}"
done
# The web build names what it lacks as it configures.
version=$(sed -n 's/^project(osztok VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
git=
[[ ! -e .git ]] || git=yes
if [[ -z $check ]]; then
  [[ $git ]] || fail "a release is made from a git checkout; from here, --check DIR checks one"
  [[ -z $(git status --porcelain) ]] || fail "the release is HEAD: commit or stash what git status shows"
  ! grep -q '^## Unreleased' CHANGELOG.md ||
    fail "CHANGELOG.md still has its Unreleased heading: make it the release's (HACKING.md, Releasing)"
  files=$(cd .. && pwd)/osztok-$version-release
  [[ ! -e $files ]] || fail "$files is there already"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$work/files
mkdir "$out"
# Built from a clone, so that nothing in this checkout is packed by mistake.
top=$PWD
if [[ $git ]]; then
  top=$work/osztok-$version
  git clone -q . "$top"
  cmake -S "$top" -B "$work/dist" -DBUILD_TESTING=OFF
  cmake --build "$work/dist" --target dist
  if [[ ! -f $work/dist/osztok-$version.tar.gz ]]; then
    made=$(cd "$work/dist" && echo osztok-*.tar.gz)
    [[ $check ]] && fail "HEAD makes $made, not osztok-$version.tar.gz: check out v$version first"
    fail "HEAD makes $made: it is past the release commit of $version; to release it, bump the" \
      "version and commit that first (HACKING.md, Releasing)"
  fi
  [[ $check ]] || ! git rev-parse -q --verify "refs/tags/v$version" >/dev/null ||
    fail "v$version is tagged already; --check DIR checks its files"
  cp "$work/dist/osztok-$version.tar.gz" "$out/"
fi
for preset in linux-x86_64 linux-aarch64 windows web; do
  (cd "$top" && cmake --preset $preset -B "$work/$preset" -DBUILD_TESTING=OFF)
  cmake --build "$work/$preset"
done
for preset in linux-x86_64 linux-aarch64 windows; do
  cpack --config "$work/$preset/CPackConfig.cmake" -B "$work/$preset"
  cp "$work/$preset/osztok-$version-"* "$out/"
done
cp "$work/web/osztok.html" "$out/osztok-$version.html"

if [[ $check ]]; then
  cp "$check/SHA256SUMS" "$out/"
  if [[ $git ]]; then
    (cd "$out" && sha256sum -c SHA256SUMS)
  else
    echo "not a git checkout: the source tarball is not made again, the other files are checked"
    (cd "$out" && sha256sum -c --ignore-missing SHA256SUMS)
  fi
  echo "osztok $version: the files made again here match $check/SHA256SUMS"
  exit
fi
(cd "$out" && sha256sum osztok-"$version"* >SHA256SUMS)
[[ $(wc -l <"$out/SHA256SUMS") == 5 ]] || fail "expected five release files, made: $(ls "$out")"
mv "$out" "$files"
git tag -a -m "osztok $version" "v$version"
echo "osztok $version, tagged v$version: in $files"
ls -l "$files"
