# shellcheck shell=bash
# What the jobs of .ci/run share. Sourced by it; runs nothing by itself.

# sbuild's chroots and minimal testbeds, made by mmdebstrap once per release
# where sbuild finds them by name (RELEASE-amd64.tar), again after a week.
cache=$HOME/.cache/sbuild

## The machine

# Installs what is missing from Debian's packages, and says so first; with
# --build-deps, debian/control's Build-Depends too. Only .ci/run calls it,
# before any job starts: two jobs would fight over dpkg.
install() {
  local build_deps=0 need=() package
  [[ ${1:-} != --build-deps ]] || { build_deps=1; shift; }
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == *' installed' ]] || need+=("$package")
  done
  if ((${#need[@]})); then
    echo "changing this machine: apt-get install ${need[*]}"
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${need[@]}"
  fi
  if ((build_deps)) && ! dpkg-checkbuilddeps 2>/dev/null; then
    echo "changing this machine: apt-get build-dep ./ (debian/control's Build-Depends)"
    apt-get update -q
    apt-get build-dep -y -q --no-install-recommends ./
  fi
}

# Installs what a dependency line such as "a, b | c (<< 2)" lacks, as apt
# reads it, and says so first.
satisfy() {
  [[ $(apt-get satisfy -s -q "$1" 2>&1) != *" 0 newly installed, 0 to remove "* ]] || return 0
  echo "changing this machine: apt-get satisfy \"$1\""
  apt-get update -q
  apt-get satisfy -y -q --no-install-recommends "$1"
}

# Root's own range of user ids, which sbuild's and autopkgtest's unprivileged
# containers need.
add_subids() {
  grep -qs '^root:' /etc/subuid && grep -qs '^root:' /etc/subgid && return
  echo "changing this machine: user and group ids 1000000-1065535 for root's containers"
  usermod --add-subuids 1000000-1065535 --add-subgids 1000000-1065535 root
}

# fresh DIR...: empty folders, whatever an earlier run left there.
fresh() {
  rm -rf "$@"
  mkdir -p "$@"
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

## The Debian packages

# Each release's chroot takes the machine's own Debian mirror from its apt
# sources, with only the release changed.
mirror() {
  local codename uris
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
  # shellcheck disable=SC2016  # a field of apt's, not the shell's
  uris=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 'Origin: Debian' \
    "Codename: $codename")
  [[ $uris ]] || { echo "this machine's apt sources name no Debian mirror for $codename" >&2; return 1; }
  echo "${uris%%$'\n'*}"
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

# sbuild as Debian's build daemons run it: a clean chroot from the release's
# tarball, only build-essential and the Build-Depends, and the package's
# tests. The changes name the distribution the package is for, unstable,
# whatever the chroot. lintian judges in the unstable build alone (sbuild
# runs it unless told not to).
SBUILD=(sbuild --verbose --chroot-mode=unshare -d unstable)

# sbuild_in RELEASE FOLDER [OPTION...] SOURCE: a build in the release's
# chroot into the folder, its log kept there as build.log.
sbuild_in() {
  local release=$1 out=$2
  shift 2
  fresh "$out"
  local source=${*: -1}
  [[ $source == /* ]] || set -- "${@:1:$#-1}" "$PWD/$source"
  # The autopkgtest unpacks sbuild's source package here; a -2 brings no orig.
  cp "${source%/*}"/osztok_*.orig.tar.* "$out"
  (cd "$out" && "${SBUILD[@]}" -c "$cache/$release-amd64.tar" "$@")
  cp "$(echo "$out"/osztok_*Z.build)" "$out/build.log"
}

# sbuild's verdicts, from its log: the build, the package's tests, and each
# further check named (Lintian, Piuparts, Autopkgtest).
sbuild_passed() {
  local log=$1 check
  shift
  grep -aqx 'Status: successful' "$log" || { echo "sbuild: the build failed"; return 1; }
  grep -aqE '^100% tests passed, 0 tests failed out of [0-9]+$' "$log" ||
    { echo "sbuild: the package's tests did not all run and pass"; return 1; }
  for check in "$@"; do
    grep -aqx "$check: pass" "$log" || { echo "sbuild: $check did not pass"; return 1; }
  done
}

# The autopkgtest as sbuild runs it, as root, in the release's minimal
# testbed brought up to date first; not by autopkgtest's -U, whose tee of
# apt's output reopens standard error and truncates it where it is a file.
autopkgtest_in() {
  printf '%s\n' --run-autopkgtest --autopkgtest-root-arg= \
    "--autopkgtest-opt=--setup-commands=apt-get update -q && apt-get dist-upgrade -y -q" \
    "--autopkgtest-opts=-- unshare -t $cache/$1-minbase.tar.gz -r $1"
}

