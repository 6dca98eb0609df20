#!/bin/bash
# On Debian unstable, the upload target, the source package made again with
# its tools builds and passes its tests; lintian at its strictest shows no
# tag but those overridden with their reason, and piuparts, the autopkgtest
# in minimal unstable and blhc pass.
# needs: sbuild mmdebstrap uidmap dpkg-dev devscripts subids autopkgtest piuparts blhc
set -euo pipefail
. .ci/lib.sh
# lintian fails on any tag it shows but the missing ITP's (HACKING.md,
# Debian packaging).
lintian=(-I -E --pedantic --display-experimental --show-overrides
  --suppress-tags=initial-upload-closes-no-bugs "--fail-on=error,warning,info,pedantic,experimental")
mirror=$(mirror)
mapfile -t autopkgtest < <(autopkgtest_in sid)
# sbuild runs piuparts with no PATH, so it finds no chroot: it gets ours.
# Debian 12's piuparts does not know sid's debconf working folder.
sbuild_in sid $deb/sid --source --source-only-changes --run-lintian --lintian-opts="${lintian[*]}" \
  --run-piuparts --piuparts-root-arg=env --piuparts-root-arg="PATH=$PATH" \
  --piuparts-opts="-b $cache/sid-minbase.tar.gz -d sid -m $mirror --ignore=/var/cache/debconf/tmp.ci/" \
  "${autopkgtest[@]}" $deb/src/osztok_*.dsc
sbuild_passed $deb/sid/build.log Lintian Piuparts Autopkgtest
[[ $(grep -A1 '^Package-List:' $deb/sid/osztok_*.dsc) == *' optional '* ]] ||
  { echo "the source package for unstable names no priority"; exit 1; }
blhc --all $deb/sid/build.log
