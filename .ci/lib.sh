# shellcheck shell=bash
# What the jobs of .ci/run share. Sourced by it; runs nothing by itself.

## The machine

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' installed$'
}

# Installs what is missing from Debian's packages, and says so first. Only
# .ci/run calls it, before any job starts: two jobs would fight over dpkg.
install() {
  local need=() package
  for package in "$@"; do
    installed "$package" || need+=("$package")
  done
  ((${#need[@]})) || return 0
  echo "changing this machine: apt-get install ${need[*]}"
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${need[@]}"
}

# Root's own range of user ids, which sbuild's and autopkgtest's unprivileged
# containers need.
add_subids() {
  local file
  for file in /etc/subuid /etc/subgid; do
    grep -q '^root:' "$file" 2>/dev/null && continue
    echo "changing this machine: a range of ids for root in $file"
    echo 'root:1000000:65536' >>"$file"
  done
}

# What git sees in a tree, ignored files included, but for the build
# folders: a build or a test run must not change it.
tree_state() {
  git -C "$1" status --porcelain --ignored --untracked-files=all | grep -Ev '^!! build(-ci)?/' || true
}

as_before() {
  local now
  now=$(tree_state "$1")
  [[ $now == "$2" ]] || { diff <(echo "$2") <(echo "$now"); echo "left in $1"; return 1; }
}

# readme_block HEADING N: the lines of the Nth code block after the
# README's heading.
readme_block() {
  awk -v heading="$1" -v n="$2" '
    $0 == heading { found = 1; next }
    found && /^```/ { if (inside) { if (++seen == n) exit; inside = 0 } else inside = 1; next }
    found && inside && seen == n - 1 { print }' README.md
}

## The Debian packages

deb=build-ci/deb

# lintian at its strictest, every tag shown. No one has filed an ITP for
# osztok yet, so its first upload closes no bug; once there is one, the
# entry names it and this suppression goes (an override instead would turn
# into unused-override on every later upload).
LINTIAN=(-I -E --pedantic --suppress-tags initial-upload-closes-no-bugs)
# The lintian of Debian 12 and 13 predates Policy 4.7.4, under which a
# package of the default priority, optional, names none: it flags the
# Standards-Version, and the Priority as a missing recommended field (only
# that field: lintian_is_silent lets that one tag through for it alone).
LINTIAN_OLDER=("${LINTIAN[@]}" --suppress-tags newer-standards-version)
OLDER_PRIORITY=': recommended-field ([^ ]+ )*Priority( \[[^]]*\])?$'

# lintian's output, or a build log's lintian part: no tag but the ones
# allowed (a regular expression, or none).
lintian_is_silent() {
  local log=$1 allowed=${2:-} tags
  tags=$(grep -aE '^[EWIPXO]: osztok[^:]*: ' "$log" || true)
  [[ -z $allowed ]] || tags=$(grep -vE "$allowed" <<<"$tags" || true)
  if [[ $tags ]]; then
    echo "$tags"
    echo "lintian reports the above"
    return 1
  fi
}

# The host's lintian, Debian 12's.
lint() {
  local log
  log=$(mktemp)
  lintian "${LINTIAN_OLDER[@]}" "$@" >"$log" 2>&1 || { cat "$log"; return 1; }
  lintian_is_silent "$log" "$OLDER_PRIORITY"
  rm -f "$log"
}

# A package build's log shows that its tests ran, and passed.
tests_passed() {
  grep -aE '^100% tests passed, 0 tests failed out of [0-9]+$' "$1"
}

# dpkg-buildpackage writes beside the tree: each build gets a folder of its
# own in build-ci/deb.
clone() {
  rm -rf "${deb:?}/$1"
  git clone -q . "$deb/$1/osztok"
}

# The Debian source package as a downstream maker takes it, unpacked.
unpack() {
  rm -rf "${deb:?}/$1"
  mkdir -p "$deb/$1"
  dpkg-source -x "$(echo $deb/src/osztok_*.dsc)" "$deb/$1/osztok" >/dev/null
}

## sbuild

# sbuild's chroots and the testbeds: tarballs that mmdebstrap makes once per
# release in sbuild's own cache folder, where sbuild would find them by name
# (RELEASE-amd64.tar); .ci/run says how long they are kept. Each takes the machine's own
# Debian mirror from its apt sources, with only the release changed.
cache=$HOME/.cache/sbuild

mirror() {
  local codename
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
  # shellcheck disable=SC2016  # a field of apt's, not the shell's
  apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 'Origin: Debian' \
    "Codename: $codename" | head -1 | grep . ||
    { echo "this machine's apt sources name no Debian mirror for $codename" >&2; return 1; }
}

# mmdebstrap's apt options for the release: where the mirror's Release file
# for it is past its date (a frozen mirror of sid), apt takes it all the
# same, in that chroot alone.
apt_options() {
  local release=$1 mirror=$2 until
  /usr/lib/apt/apt-helper -q download-file "${mirror}dists/$release/InRelease" \
    "$PWD/build-ci/$release.InRelease" >/dev/null
  until=$(sed -n 's/^Valid-Until: //p' "build-ci/$release.InRelease")
  if [[ $until ]] && (($(date -d "$until" +%s) < $(date +%s))); then
    echo "the mirror's $release Release expired on $until: apt's Check-Valid-Until is off in its chroots" >&2
    echo '--aptopt=Acquire::Check-Valid-Until "false"'
  fi
}

# tarball RELEASE VARIANT FILE: buildd for sbuild (build-essential), minbase
# for piuparts and the autopkgtest (only the essential packages and apt).
tarball() {
  local release=$1 variant=$2 file=$3 mirror options
  mirror=$(mirror)
  mapfile -t options < <(apt_options "$release" "$mirror")
  mkdir -p "$cache"
  # Made under another name of the same ending, which tells mmdebstrap the
  # format, then moved in whole.
  mmdebstrap --variant="$variant" --quiet "${options[@]}" "$release" "$cache/new-${file##*/}" \
    "deb $mirror $release main"
  mv "$cache/new-${file##*/}" "$file"
}

# sbuild as Debian's build daemons run it: a clean chroot from the release's
# tarball, only build-essential and the Build-Depends, the package's tests,
# and that release's own lintian inside it. The changes name the package's
# distribution the package is for (unstable unless a later -d says
# otherwise), whatever the chroot. Writes in the current folder.
# shellcheck disable=SC2034  # .ci/run's
SBUILD=(sbuild --verbose --chroot-mode=unshare --run-lintian -d unstable)

# sbuild's verdicts, from its log: the build, lintian (silent but for the
# tags allowed, a regular expression or none), and each further check named.
sbuild_passed() {
  local log=$1 allowed=$2 check
  shift 2
  grep -aqx 'Status: successful' "$log" || { echo "sbuild: the build failed"; return 1; }
  grep -aqx 'Running lintian...' "$log" || { echo "sbuild: lintian did not run"; return 1; }
  lintian_is_silent "$log" "$allowed"
  for check in "$@"; do
    grep -aqx "$check: pass" "$log" || { echo "sbuild: $check did not pass"; return 1; }
  done
}
