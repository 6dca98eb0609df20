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
# Past a release, tools/debian-snapshot.sh adds the snapshot's entry
# (HACKING.md, Debian packaging) in a clone, whose git knows how far past
# the release it is; nothing is committed.
git clone -q . $deb/src/clone
(cd $deb/src/clone && bash tools/debian-snapshot.sh)
mv $deb/src/clone/debian $deb/src/osztok/ && rm -rf $deb/src/clone
cd $deb/src/osztok && dpkg-source -b .
