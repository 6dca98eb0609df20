#!/bin/bash
# usage: bash tools/debian-revision.sh "What the revision changes."
#
# A later Debian revision of the release that debian/changelog names,
# X.Y.Z-2 after X.Y.Z-1, from the changes to debian/ in the checkout: its
# entry, signed as debian/control's Maintainer, a commit of both, "Debian
# X.Y.Z-2", and its source package, made beside the checkout with the orig
# tarball that the archive holds already, never one made again:
# ../osztok-X.Y.Z-2/ is debian/ of that commit, into which origtargz
# unpacks ../osztok_X.Y.Z.orig.tar.gz (where it is not there, origtargz
# fetches it from the archive), and dpkg-source -b leaves
# ../osztok_X.Y.Z-2.dsc for sbuild. The upstream files are the release's,
# whatever the checkout holds since. Needs devscripts and dpkg-dev.
set -euo pipefail
fail() {
  echo "tools/debian-revision.sh: $*" >&2
  exit 1
}
[[ $# == 1 && $1 ]] || { echo 'usage: bash tools/debian-revision.sh "What the revision changes."' >&2 && exit 2; }
cd "$(dirname "$0")/.."
for tool in dch:devscripts origtargz:devscripts dpkg-source:dpkg-dev; do
  command -v "${tool%:*}" >/dev/null || fail "needs ${tool%:*}: install the Debian package ${tool#*:}"
done
[[ -z $(git status --porcelain -- . ':(exclude)debian') ]] ||
  fail "a revision changes debian/ alone: commit or stash the rest that git status shows"
DEBEMAIL=$(sed -n 's/^Maintainer: //p' debian/control)
export DEBEMAIL
unset DEBFULLNAME
dch -i "$1"
dch -r -D unstable ""
version=$(dpkg-parsechangelog -S Version)
git commit -qam "Debian $version"
tree=../osztok-$version
[[ ! -e $tree ]] || fail "$tree is there already"
mkdir "$tree"
git archive --prefix=debian/ HEAD:debian | tar -x -C "$tree"
cd "$tree"
origtargz
dpkg-source -b .
