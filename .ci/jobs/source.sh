#!/bin/bash
# The Debian source package of this commit, which the sbuild jobs build, is
# made of the dist tarball, its orig, and the commit's debian/; past the
# release, as a snapshot that says so.
# needs: dpkg-dev devscripts
set -euo pipefail
. .ci/lib.sh
fresh $deb/src build-ci/dist
cmake -S . -B build-ci/dist -DBUILD_TESTING=OFF >/dev/null
cmake --build build-ci/dist --target dist
tarball=$(echo build-ci/dist/osztok-*.tar.gz) && upstream=${tarball#build-ci/dist/osztok-} && upstream=${upstream%.tar.gz}
cp "$tarball" $deb/src/osztok_"$upstream".orig.tar.gz
tar -xzf "$tarball" -C $deb/src && mv $deb/src/osztok-"$upstream" $deb/src/osztok
git archive --prefix=debian/ HEAD:debian | tar -x -C $deb/src/osztok
# Past the release, an entry for the snapshot (HACKING.md, Debian packaging),
# signed as HACKING's are, never committed.
revision=$(($(git rev-list --count "$(git rev-list -1 HEAD -- . ':(exclude)debian')..HEAD") + 1))
cd $deb/src/osztok
[[ $(dpkg-parsechangelog -S Version) == "$upstream"-* ]] ||
  DEBEMAIL=$(sed -n 's/^Maintainer: //p' debian/control) DEBFULLNAME='' \
    dch -v "$upstream-$revision" -D unstable "Snapshot of upstream's $upstream: no release."
dpkg-source -b .
