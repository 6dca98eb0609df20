#!/bin/bash
# The package built again under another path, time, locale, umask and more
# is the same bytes.
# needs: Build-Depends reprotest faketime disorderfs devscripts
set -euo pipefail
. .ci/lib.sh
fresh $deb/reprotest
git clone -q . $deb/reprotest/osztok
cd $deb/reprotest/osztok
# Past a release, the snapshot's entry, as in a packager's checkout.
bash tools/debian-snapshot.sh
# Every variation but user_group, which needs sudo and a second user.
reprotest --vary=-user_group --build-command 'DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b' . '../*.deb' -- null
