#!/bin/bash
# usage: bash tools/debian-release-entry.sh X.Y.Z
#
# Gives debian/changelog the release's entry, X.Y.Z-1, without an editor,
# signed as debian/control's Maintainer whoever runs it: signed by anyone
# not named there, it is to lintian a non-maintainer upload. Before the
# first upload to Debian, while debian/changelog has one entry ("Initial
# release."), that entry stays the only one, with the new version, signed
# again; after it, a new entry says "New upstream release.". It commits
# nothing: the release commit holds it (HACKING.md, Releasing).
set -euo pipefail
fail() {
  echo "tools/debian-release-entry.sh: $*" >&2
  exit 1
}
[[ $# == 1 && $1 =~ ^[0-9]+\.[0-9]+\.[0-9]+(~[0-9a-z.]+)?$ ]] || { echo "usage: bash tools/debian-release-entry.sh X.Y.Z" >&2 && exit 2; }
cd "$(dirname "$0")/.."
command -v dch >/dev/null || fail "needs dch: install the Debian package devscripts"
DEBEMAIL=$(sed -n 's/^Maintainer: //p' debian/control)
export DEBEMAIL
unset DEBFULLNAME
if [[ $(grep -c '^osztok (' debian/changelog) == 1 ]]; then
  sed -i "1s/(.*)/($1-1)/" debian/changelog
  dch -r --no-multimaint ""
else
  dch -v "$1-1" "New upstream release."
  dch -r -D unstable ""
fi
