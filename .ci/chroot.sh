#!/bin/bash
# usage: bash .ci/chroot.sh RELEASE VARIANT FILE
# A chroot tarball of a Debian release, which .ci/jobs.mk makes once for
# the jobs that need it: the variant buildd for sbuild (build-essential),
# minbase for piuparts and the autopkgtest (only the essential packages and
# apt).
set -euo pipefail
. .ci/lib.sh
release=$1 variant=$2 file=$3 options=()
mirror=$(mirror)
# Where the mirror's Release file for it is past its date (a frozen mirror
# of sid), apt takes it all the same, in that chroot alone.
/usr/lib/apt/apt-helper -q download-file "${mirror}dists/$release/InRelease" "$PWD/build-ci/$release.InRelease" >/dev/null
until=$(sed -n 's/^Valid-Until: //p' "build-ci/$release.InRelease")
if [[ $until ]] && (($(date -d "$until" +%s) < $(date +%s))); then
  echo "the mirror's $release Release expired on $until: apt's Check-Valid-Until is off in its chroots"
  options=(--aptopt='Acquire::Check-Valid-Until "false"')
fi
mkdir -p "$cache"
# Made under a name of the same ending (mmdebstrap's format), moved whole.
mmdebstrap --variant="$variant" --quiet "${options[@]}" "$release" "$cache/new-${file##*/}" "deb $mirror $release main"
mv "$cache/new-${file##*/}" "$file"
