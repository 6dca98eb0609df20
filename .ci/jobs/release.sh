#!/bin/bash
# HACKING's release steps, by its tools in a scratch clone, make the Debian
# entry the Maintainer's, the release files, SHA256SUMS that checks them all
# and the tag; the tag and the tarball make the same bytes again; the -2
# source package is made one upstream commit past the release.
# needs: Build-Depends dpkg-dev devscripts g++-aarch64-linux-gnu g++-mingw-w64-x86-64-posix clang lld wasi-libc libc++-dev-wasm32 libclang-rt-dev-wasm32 binaryen
set -euo pipefail
. .ci/lib.sh
work=build-ci/release
version=$(awk '/^project\(osztok VERSION/ { split($3, v, "."); print v[1] "." v[2] "." v[3] + 1 }' CMakeLists.txt)
export GIT_AUTHOR_NAME=CI GIT_AUTHOR_EMAIL=ci@osztok.invalid GIT_COMMITTER_NAME=CI GIT_COMMITTER_EMAIL=ci@osztok.invalid
fresh $work
git clone -q . $work/osztok
(
  cd $work/osztok
  # The version in project() and in CHANGELOG.md's heading, as step 1 says.
  sed -i "s/^project(osztok VERSION [0-9.]*/project(osztok VERSION $version/" CMakeLists.txt
  grep -q '^## Unreleased$' CHANGELOG.md || sed -i "0,/^## /s//## Unreleased\n\n- A release made by CI.\n\n## /" CHANGELOG.md
  sed -i "s/^## Unreleased$/## $version (2099-01-15)/" CHANGELOG.md
  bash tools/debian-release-entry.sh "$version"
  python3 -B tests/debian_version.py "$version" debian/changelog
  git commit -qam "Release $version"
  bash tools/release.sh
  test "$(git rev-parse "v$version^{commit}")" = "$(git rev-parse HEAD)"
)
files=$PWD/$work/osztok-$version-release
[[ $(ls $work) == "osztok"$'\n'"osztok-$version-release" ]] || { echo "left in $work:"; ls $work; exit 1; }
# tools/release.sh knows which files it makes; SHA256SUMS checks them all.
diff <(cd "$files" && printf '%s: OK\n' osztok-*) <(cd "$files" && sha256sum -c SHA256SUMS)
git clone -q -c advice.detachedHead=false -b "v$version" $work/osztok $work/tag
(umask 077 && bash $work/tag/tools/release.sh --check "$files")
tar -xzf "$files/osztok-$version.tar.gz" -C $work
(cd $work && bash "osztok-$version/tools/release.sh" --check "${files##*/}")
# The release's checkout and its tarball, the orig, make one source package.
cp "$files/osztok-$version.tar.gz" $work/osztok_"$version".orig.tar.gz
(cd $work/osztok && dpkg-buildpackage -S -us -uc >../from-git.log 2>&1) || { cat $work/from-git.log && exit 1; }
# The -2 one upstream commit past the release, the release's tarball its orig.
(cd $work/osztok && echo >>README.md && git commit -qam "Past $version" && bash tools/debian-revision.sh "A revision made by CI.")
[[ -f $work/osztok_$version-2.dsc ]]
