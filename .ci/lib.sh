# shellcheck shell=bash
# What the jobs of .ci/run share. Sourced by it; runs nothing by itself.

## The machine

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q ' installed$'
}

updated=
apt_update() {
  [[ $updated ]] || { apt-get update -q; updated=1; }
}

# Installs what is missing from Debian's packages, and says so first.
install() {
  local need=() package
  for package in "$@"; do
    installed "$package" || need+=("$package")
  done
  ((${#need[@]})) || return 0
  echo "changing this machine: apt-get install ${need[*]}"
  apt_update
  apt-get install -y -q --no-install-recommends "${need[@]}"
}

add_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  echo "changing this machine: dpkg --add-architecture $1"
  dpkg --add-architecture "$1"
  updated=
}

# Root's own range of user ids, which an unprivileged container needs.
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

## Jobs that cannot run here

# A job that cannot run on this machine says why and returns: a developer's
# run goes on and lists it at the end; CI fails instead, since a skipped
# check is no check.
skipped=()
skip() {
  if [[ ${CI:-} ]]; then
    echo "CI cannot skip: $*"
    return 1
  fi
  echo "skipped: $*"
  skipped+=("$current ($*)")
}

## The Debian packages

deb=build-ci/deb

need_debian_tools() {
  install debhelper devscripts lintian blhc dpkg-dev file
}

# lintian at its strictest, for every release's lintian:
# - no one has filed an ITP for osztok yet, so its first upload closes no
#   bug; once there is one, the entry names it and this suppression goes;
# - a warning that it runs as root is about the machine, not the package.
LINTIAN=(-I -E --pedantic --fail-on none --suppress-tags initial-upload-closes-no-bugs)
# The lintian of Debian 12 and 13 does not know today's Policy (4.7.4),
# under which a package of priority optional, the default, names none.
LINTIAN_OLDER=("${LINTIAN[@]}" --suppress-tags "newer-standards-version,recommended-field")
lintian_log_is_silent() {
  if grep -v 'running with root privileges' "$1"; then
    echo "lintian reports the above"
    return 1
  fi
}

lint() {
  local log
  log=$(mktemp)
  lintian "${LINTIAN_OLDER[@]}" "$@" >"$log" 2>&1
  lintian_log_is_silent "$log"
  rm -f "$log"
}

# A package build's log shows that its tests ran, and passed.
tests_passed() {
  grep -E '^100% tests passed, 0 tests failed out of [0-9]+$' "$1"
}

# dpkg-buildpackage writes beside the tree: each build gets a folder of its
# own in build-ci/deb. Packages that other jobs compare with are made once.
clone() {
  rm -rf "${deb:?}/$1"
  git clone -q . "$deb/$1/osztok"
}

need_deb() {
  [[ -f $deb/git/done ]] && return
  need_debian_tools
  clone git
  (cd $deb/git/osztok && dpkg-buildpackage -us -uc -b) 2>&1 | tee $deb/git/build.log
  touch $deb/git/done
}

# The upstream tarball as the orig tarball, and the Debian source package
# made from it, as an uploader makes it.
need_dsc() {
  [[ -f $deb/src/done ]] && return
  need_debian_tools
  clone src
  cmake -S . -B build-ci/dist -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-ci/dist --target dist
  local version
  version=$(dpkg-parsechangelog -l debian/changelog -S Version)
  cp build-ci/dist/osztok-"${version%-*}".tar.gz $deb/src/osztok_"${version%-*}".orig.tar.gz
  (cd $deb/src/osztok && dpkg-source -b .)
  touch $deb/src/done
}

## Clean chroots

# The machine's own Debian mirror, from its apt sources, whatever their form:
# a chroot of another release takes the same one.
mirror=
need_mirror() {
  [[ $mirror ]] && return
  local codename
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
  apt_update >/dev/null
  # shellcheck disable=SC2016  # a field of apt's, not the shell's
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 'Origin: Debian' \
    "Codename: $codename" | head -1)
  [[ $mirror ]] || { echo "this machine's apt sources name no Debian mirror for $codename"; return 1; }
}

# apt's options for a chroot of the release: where the mirror's Release
# file for it is past its date (a frozen mirror of sid), apt is told to take
# it all the same, in that chroot alone.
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

# Builds the source package in a clean chroot of the release, with only
# build-essential and the Build-Depends, as Debian's build daemons do, with
# its tests; then lints it with that release's lintian (.ci/in-chroot does
# both). The packages, the build log and lintian's go to build-ci/deb.
in_chroot() {
  local release=$1 out=$deb/chroot-$1 options
  shift
  need_dsc
  install mmdebstrap
  need_mirror
  mapfile -t options < <(apt_options "$release" "$mirror")
  rm -rf "$out"
  mkdir -p "$out/in"
  cp .ci/in-chroot $deb/src/osztok_* "$out/in"
  printf '%s\n' "$@" >"$out/in/lintian-options"
  # shellcheck disable=SC2016  # $1, the chroot, is mmdebstrap's
  mmdebstrap --variant=buildd "${options[@]}" \
    --customize-hook="copy-in $out/in /" \
    --customize-hook='chroot "$1" sh /in/in-chroot' \
    --customize-hook="sync-out /in $out" \
    "$release" /dev/null "deb $mirror $release main"
  tests_passed "$out/build.log"
  lintian_log_is_silent "$out/lintian.log"
}

# A clean testbed of the release: only its essential packages and apt, as a
# tarball, for piuparts and autopkgtest.
testbed() {
  local release=$1 options
  install mmdebstrap
  need_mirror
  mapfile -t options < <(apt_options "$release" "$mirror")
  mmdebstrap --variant=minbase --quiet "${options[@]}" "$release" "$deb/$release.tar.gz" \
    "deb $mirror $release main"
}

# The package's own tests, in a container of a clean testbed that gets only
# what debian/tests/control asks for.
autopkgtest_in() {
  local testbed=$1 release=$2 package=$3 source=$4
  install autopkgtest uidmap
  add_subids
  autopkgtest -U "$package" "$source" -- unshare -t "$testbed" -r "$release"
}
