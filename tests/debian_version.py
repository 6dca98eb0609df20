#!/usr/bin/env python3
"""The newest entry of debian/changelog packages this version: its upstream
version, without the epoch, the Debian revision (with whatever a binNMU, a
backport or a derivative adds to it), a repack suffix or a pre-release mark
(1.0.0~rc1 comes before 1.0.0), is the project's.
So a release cannot go out with a stale Debian entry. Dates are not
compared: the entry's is the upload's. The entry is signed by the
Maintainer or one of the Uploaders of debian/control: anyone else's entry
lintian takes for a non-maintainer upload (no-nmu-in-changelog,
source-nmu-has-incorrect-version-number). And debian/check-version, which
debian/rules runs on the version a build's files carry, stops a package
that would name another: a checkout past a release, X.Y.Z+gitN.gHASH,
never builds as the release. A tree without debian/ (the upstream tarball)
has nothing to check.

usage: debian_version.py PROJECT_VERSION CHANGELOG"""

import os
import re
import subprocess
import sys
import tempfile

from common import Skip, need, summarize, usage

ENTRY = re.compile(r"^\S+ \(([^)\s]+)\)")
SIGNER = re.compile(r"^ -- (.+?)  ", re.M)
PEOPLE = re.compile(r"^(?:Maintainer|Uploaders):(.*(?:\n[ \t].*)*)", re.M)


def upstream(version):
    version = version.split(":", 1)[-1]
    version = version.rsplit("-", 1)[0]
    return re.split(r"[+~]", version, maxsplit=1)[0]


def check(project, changelog):
    if not os.path.isdir(os.path.dirname(changelog) or "."):
        return Skip("no %s: the tree is not a Debian source (the upstream tarball)"
                    % os.path.dirname(changelog))
    with open(changelog, encoding="utf-8") as f:
        match = ENTRY.match(f.readline())
    if not match:
        return ["%s: the first line is not an entry such as \"osztok (1.0.0-1) ...\"" % changelog]
    version = match.group(1)
    if upstream(version) != project:
        return ["%s packages %s (upstream %s), the project is %s"
                % (changelog, version, upstream(version), project)]
    return []


def signed(changelog):
    """Problems with the newest entry's signer, who must be in debian/control."""
    if not os.path.isdir(os.path.dirname(changelog) or "."):
        return Skip("no %s: the tree is not a Debian source" % os.path.dirname(changelog))
    with open(changelog, encoding="utf-8") as f:
        signer = SIGNER.search(f.read())
    control = os.path.join(os.path.dirname(changelog), "control")
    if not os.path.exists(control):  # a changelog alone, as downstream() writes
        return []
    with open(control, encoding="utf-8") as f:
        source = f.read().split("\n\n", 1)[0]
    people = {p.strip() for field in PEOPLE.findall(source) for p in field.split(",") if p.strip()}
    if not signer or signer.group(1) not in people:
        return ["%s: the newest entry is signed by %s, not by debian/control's Maintainer %s; "
                "lintian takes it for a non-maintainer upload: sign it as HACKING.md, "
                "Releasing, says" % (changelog, signer.group(1) if signer else "no one",
                                     " or ".join(sorted(people)))]
    return []


# What others make of an upload of 1.1.0, each of which packages it, and
# entries that do not.
DOWNSTREAM = [("1.1.0-2", True), ("1.1.0-1+b1", True), ("1.1.0-1ubuntu1", True),
              ("1.1.0-1~bpo12+1", True), ("1.1.0-1+deb12u1", True), ("1:1.1.0-1", True),
              ("1.1.0+dfsg-1", True), ("1.1.0~rc1-1", True), ("1.1.1-1", False),
              ("1.10.0-1", False), ("11.0-1", False)]


def downstream():
    """The check on a changelog whose newest entry is each of DOWNSTREAM."""
    problems = []
    with tempfile.TemporaryDirectory() as work:
        changelog = os.path.join(work, "changelog")
        for version, packages in DOWNSTREAM:
            with open(changelog, "w", encoding="utf-8") as f:
                f.write("osztok (%s) unstable; urgency=medium\n" % version)
            if (check("1.1.0", changelog) == []) != packages:
                problems.append("%s is %staken as packaging 1.1.0" % (version, "not " * packages))
    return problems


# (what the build's files say, the entry's upstream version, whether the
# package may build); a stopped build names the command that makes the entry.
BUILDS = [("1.1.0", "1.1.0", True), ("1.1.0", "1.1.0+dfsg", True), ("1.1.0", "1.1.0~rc1", True),
          ("1.1.0+git2.gabc1234", "1.1.0+git2.gabc1234", True),
          ("1.1.0+git2.gabc1234", "1.1.0+git2.gabc1234+ds", True),
          ("1.1.0+git2.gabc1234", "1.1.0", "tools/debian-snapshot.sh"),
          ("1.1.0+git2.gabc1234", "1.1.0+git1.gdef5678", "tools/debian-snapshot.sh"),
          ("1.1.0+git2.gabc1234", "1.1.0+git2", "tools/debian-snapshot.sh"),
          ("1.1.0+unknown", "1.1.0", "full clone"), ("1.1.0+unknown.gabc1234", "1.1.0", "full clone"),
          ("1.1.0", "1.1.0+git2.gabc1234", "Releasing"), ("1.1.0", "1.0.0", "Releasing"),
          ("1.1.0", "1.1.1", "Releasing"), ("1.1.0", "1.1.0.1", "Releasing")]


def builds(changelog):
    """Problems with debian/check-version's verdict on each of BUILDS."""
    script = os.path.join(os.path.dirname(changelog), "check-version")
    if not os.path.isdir(os.path.dirname(changelog) or "."):
        return Skip("no %s: the tree is not a Debian source" % os.path.dirname(changelog))
    problems = []
    for built, packaged, verdict in BUILDS:
        run = subprocess.run(["sh", script, built, packaged], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=30)
        said = run.stdout.decode(errors="replace").strip()
        if verdict is True and (run.returncode or said):
            problems.append("%s packaged as %s stops: %s" % (built, packaged, said or run.returncode))
        elif verdict is not True and (run.returncode != 1 or verdict not in said):
            problems.append("%s packaged as %s: status %d, and it says %r, not %s"
                            % (built, packaged, run.returncode, said, verdict))
    return problems


def main():
    if len(sys.argv) != 3:
        usage("PROJECT_VERSION CHANGELOG")
    project, changelog = sys.argv[1:]
    if os.path.isdir(os.path.dirname(changelog) or "."):
        need("PROJECT_VERSION CHANGELOG", files=[changelog])
    return summarize([("debian_changelog_packages_this_version", check(project, changelog)),
                      ("newest_entry_signed_by_the_maintainer", signed(changelog)),
                      ("downstream_versions", downstream()),
                      ("package_is_what_it_builds", lambda: builds(changelog))])


if __name__ == "__main__":
    sys.exit(main())
