#!/bin/bash
# On Debian 12, the oldest target, a binNMU made as the build daemons make
# it builds and passes its tests, blhc, hardening-check and the autopkgtest
# in minimal Debian 12; installed beside Debian 12's luit, it removes
# nothing.
# needs: sbuild mmdebstrap uidmap dpkg-dev devscripts subids autopkgtest blhc
set -euo pipefail
. .ci/lib.sh
# The build reads no debian/ file: a binNMU's changelog builds as before.
mapfile -t autopkgtest < <(autopkgtest_in bookworm)
sbuild_in bookworm $deb/bookworm --no-run-lintian --make-binNMU="Rebuild on the oldest target." --binNMU=1 \
  --maintainer="osztok CI <ci@osztok.invalid>" "${autopkgtest[@]}" $deb/src/osztok_*.dsc
sbuild_passed $deb/bookworm/build.log Autopkgtest
blhc --all $deb/bookworm/build.log
dpkg-deb -x $deb/bookworm/osztok_*_amd64.deb $deb/bookworm/unpacked
# Built with -fcf-protection, but the C library's start files carry no CET
# marking, Debian 12's and unstable's alike.
hardening-check --nocfprotection $deb/bookworm/unpacked/usr/bin/osztok
# Beside Debian 12's luit, in x11-utils, installing the package removes
# nothing: apt's plan, its Recommends too, in minimal Debian 12.
package=$(echo $deb/bookworm/osztok_*_amd64.deb)
mmdebstrap --variant=minbase --include=x11-utils --quiet --customize-hook="copy-in $package /tmp" \
  --customize-hook="chroot \"\$1\" sh -c 'apt-get install -s -o APT::Install-Recommends=1 /tmp/${package##*/} >/tmp/plan && ! grep ^Remv /tmp/plan'" \
  bookworm /dev/null "deb $(mirror) bookworm main"
