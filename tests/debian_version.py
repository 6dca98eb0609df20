#!/usr/bin/env python3
"""The newest entry of debian/changelog packages this version: its upstream
version, without the epoch, the Debian revision (with whatever a binNMU, a
backport or a derivative adds to it), a repack suffix or a pre-release mark
(1.0.0~rc1 comes before 1.0.0), is the project's.
So a release cannot go out with a stale Debian entry. Dates are not
compared: the entry's is the upload's. A tree without debian/ (the upstream
tarball) has nothing to check.

usage: debian_version.py PROJECT_VERSION CHANGELOG"""

import os
import re
import sys

from common import Skip, summarize, usage

ENTRY = re.compile(r"^\S+ \(([^)\s]+)\)")


def upstream(version):
    version = version.split(":", 1)[-1]
    version = version.rsplit("-", 1)[0]
    return re.split(r"[+~]", version, maxsplit=1)[0]


def check(project, changelog):
    if not os.path.exists(changelog):
        return Skip("no %s: the tree is not a Debian source (the upstream tarball)" % changelog)
    with open(changelog, encoding="utf-8") as f:
        match = ENTRY.match(f.readline())
    if not match:
        return ["%s: the first line is not an entry such as \"osztok (1.0.0-1) ...\"" % changelog]
    version = match.group(1)
    if upstream(version) != project:
        return ["%s packages %s (upstream %s), the project is %s"
                % (changelog, version, upstream(version), project)]
    return []


def main():
    if len(sys.argv) != 3:
        usage("PROJECT_VERSION CHANGELOG")
    project, changelog = sys.argv[1:]
    return summarize([("debian_changelog_packages_this_version", check(project, changelog))])


if __name__ == "__main__":
    sys.exit(main())
