#!/bin/bash
# usage: bash tools/debian-snapshot.sh
#
# Gives debian/changelog the entry of a snapshot, for a package built past
# a release. Run it in a tree with debian/: a git checkout, or an unpacked
# dist tarball with debian/ added. Where the tree's version, as CMake says
# it (cmake/version.cmake), is X.Y.Z+gitN.gHASH and the newest entry is
# not of it, it adds the entry X.Y.Z+gitN.gHASH-R, signed as debian/control's
# Maintainer, where R is one more than the commits since HASH (which change
# debian/ alone), 1 without git. At a release it changes nothing. The entry
# is the snapshot's alone: never commit it. debian/rules stops any build
# whose entry is not the tree's version.
set -euo pipefail
fail() {
  echo "tools/debian-snapshot.sh: $*" >&2
  exit 1
}
[[ $# == 0 ]] || { echo "usage: bash tools/debian-snapshot.sh" >&2 && exit 2; }
cd "$(dirname "$0")/.."
[[ -f debian/changelog && -f debian/control ]] ||
  fail "no debian/changelog in $PWD: run it in a tree with Debian's packaging"
for tool in cmake:cmake dch:devscripts dpkg-parsechangelog:dpkg-dev; do
  command -v "${tool%%:*}" >/dev/null || fail "needs ${tool%%:*}: install the Debian package ${tool#*:}"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The version is CMake's to say: configure, and read what it wrote.
cmake -S . -B "$work/build" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2 && fail "CMake could not configure this tree, which says the version"; }
version=$(cat "$work/build/dist/VERSION")
case $version in
*+unknown*) fail "this tree says $version: it cannot know its version (no git, or a shallow" \
  "clone); run it in a full clone, or in an unpacked dist tarball" ;;
*+git*) ;;
*) echo "$version is a release: debian/changelog stays as it is" && exit ;;
esac
packaged=$(dpkg-parsechangelog -S Version)
epoch=
[[ $packaged != *:* ]] || epoch=${packaged%%:*}:
if [[ ${packaged#*:} == "$version"-* ]]; then
  echo "debian/changelog packages $version already, as $packaged"
  exit
fi
revision=1
if [[ -e .git ]] && command -v git >/dev/null; then
  revision=$(($(git rev-list --count "$(git rev-list -1 HEAD -- . ':(exclude)debian')..HEAD") + 1))
fi
env -u DEBFULLNAME DEBEMAIL="$(sed -n 's/^Maintainer: //p' debian/control)" \
  dch --no-conf -v "$epoch$version-$revision" -D unstable "Snapshot of upstream's $version: no release."
echo "debian/changelog: $epoch$version-$revision, a snapshot's entry: do not commit it"
