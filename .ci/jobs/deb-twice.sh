#!/bin/bash
# Two package builds in one tree, then a clean, leave it as git has it.
# needs: Build-Depends dpkg-dev devscripts
set -euo pipefail
. .ci/lib.sh
fresh $deb/twice
git clone -q . $deb/twice/osztok
cd $deb/twice/osztok
# Past a release, the snapshot's entry, as in a packager's checkout; a
# build without it must stop, not pass the snapshot off as the release.
bash tools/debian-snapshot.sh
if ! git diff --quiet debian/changelog; then
  git stash -q
  ! DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b >../refused.log 2>&1 ||
    { echo "a checkout past the release built as the release" && exit 1; }
  grep 'run tools/debian-snapshot.sh' ../refused.log >/dev/null || { cat ../refused.log && exit 1; }
  debian/rules clean >/dev/null && git stash pop -q
fi
before=$(tree_state .)
DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b >/dev/null
DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b >/dev/null
debian/rules clean >/dev/null
as_before . "$before"
