# shellcheck shell=bash
# What the jobs in .ci/jobs share, sourced by them from the checkout's top
# folder, where .ci/timed.sh runs them. It runs nothing by itself.

# Everything but the README's test command is built in build-ci/, the
# Debian packages each in a folder here, beside their trees.
# shellcheck disable=SC2034  # the jobs that source this file use it
deb=build-ci/deb
# sbuild's chroots and minimal testbeds, made by mmdebstrap once per release
# where sbuild finds them by name (RELEASE-amd64.tar), again after a week.
cache=$HOME/.cache/sbuild

# fresh DIR...: empty folders, whatever an earlier run left there.
fresh() { rm -rf "$@" && mkdir -p "$@"; }

# What git sees in a tree, ignored files included, but for the build
# folders: a build or a test run must not change it.
tree_state() {
  git -C "$1" status --porcelain --ignored --untracked-files=all | grep -Ev '^!! build(-ci)?/' || true
}

as_before() {
  [[ $(tree_state "$1") == "$2" ]] || { diff <(echo "$2") <(tree_state "$1"); echo "left in $1"; return 1; }
}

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
