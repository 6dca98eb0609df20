#!/bin/bash
# In 32 bits, with its Build-Depends resolved for a cross build, sbuild
# --host builds the i386 package, and its tests pass under qemu-i386.
# needs: sbuild mmdebstrap uidmap dpkg-dev devscripts subids
set -euo pipefail
. .ci/lib.sh
# sbuild tests a cross build only where DEB_BUILD_OPTIONS is set. The
# kernel may refuse i386 programs, so qemu-i386 runs them, as the toolchain
# file that the chroot's setup writes and .ci/qemu-i386.sbuildrc names says.
DEB_BUILD_OPTIONS=parallel=2 SBUILD_CONFIG=$PWD/.ci/qemu-i386.sbuildrc \
  sbuild_in bookworm $deb/i386 --no-run-lintian --host=i386 --profiles=cross --add-depends=qemu-user:native \
  --chroot-setup-commands="echo 'set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)' >/etc/qemu-i386.cmake" \
  $deb/src/osztok_*.dsc
sbuild_passed $deb/i386/build.log
test "$(dpkg-deb -f $deb/i386/osztok_*_i386.deb Architecture)" = i386
