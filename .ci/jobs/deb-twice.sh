#!/bin/bash
# Two package builds in one tree, then a clean, leave it as git has it.
# needs: Build-Depends dpkg-dev devscripts
set -euo pipefail
. .ci/lib.sh
fresh $deb/twice
git clone -q . $deb/twice/osztok
cd $deb/twice/osztok
# Past a release, the snapshot's entry, as in a packager's checkout.
bash tools/debian-snapshot.sh
before=$(tree_state .)
DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b >/dev/null
DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b >/dev/null
debian/rules clean >/dev/null
as_before . "$before"
