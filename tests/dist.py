#!/usr/bin/env python3
"""The source tarball that `cmake --build BUILD --target dist` writes holds
exactly the files of the commit but Debian's packaging, each with the
commit's bytes (a packager builds from the tarball or from the git tree,
and the two must agree), 0644 or 0755 and folders 0755, and is the same
bytes from two clones under folders named build-x, made under the umasks
022 and 077. It holds VERSION too, the version it is named for, which a
build of it takes. A commit that changes debian/ alone leaves it as it
was, name and bytes: it is Debian's. Built, the tarball's tree says its
version in the manual pages; a plain git archive of the commit, which
cannot know it, says X.Y.Z+unknown.

usage: dist.py CMAKE SOURCE_DIR TARBALL_NAME"""

import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

from common import Skip, need, step, summarize, usage


def tarball(cmake, source, work, umask, packaging=False):
    """The tarball made in a fresh clone of `source` under `umask`, with a
    commit on top that changes debian/ alone if `packaging`."""
    clone = os.path.join(work, "build-x", "umask-%03o%s" % (umask, "-debian" * packaging), "osztok")
    build = os.path.join(clone, "build")
    step(["git", "clone", "-q", source, clone], umask)
    if packaging:
        os.makedirs(os.path.join(clone, "debian"), exist_ok=True)
        with open(os.path.join(clone, "debian", "packaging-only"), "w") as f:
            f.write("a change to the packaging alone\n")
        step(["git", "-C", clone, "add", "debian"])
        step(["git", "-C", clone, "-c", "user.name=dist.py", "-c", "user.email=dist@osztok.invalid",
              "commit", "-q", "-m", "Packaging only"])
    step([cmake, "-S", clone, "-B", build, "-DBUILD_TESTING=OFF"], umask)
    step([cmake, "--build", build, "--target", "dist"], umask)
    (made,) = [os.path.join(build, f) for f in os.listdir(build) if f.endswith(".tar.gz")]
    with open(made, "rb") as f:
        return os.path.basename(made), f.read()


def says(cmake, archive, work):
    """The version that the manual page of a build of the tree in the
    tar.gz `archive` (bytes) says."""
    tree = os.path.join(work, "says")
    shutil.rmtree(tree, ignore_errors=True)
    with tarfile.open(fileobj=io.BytesIO(archive)) as tar:
        # Python 3.12 warns unless told how far to trust the archive.
        tar.extractall(tree, **({"filter": "data"} if hasattr(tarfile, "data_filter") else {}))
    (top,) = os.listdir(tree)
    step([cmake, "-S", os.path.join(tree, top), "-B", os.path.join(tree, "build"),
          "-DBUILD_TESTING=OFF"])
    with open(os.path.join(tree, "build", "release", "man", "man1", "osztok.1"), encoding="utf-8") as f:
        match = re.search(r'^\.TH .* "osztok (\S+)"', f.read(), re.M)
    return match.group(1) if match else "nothing"


def members(tarball, name, blobs):
    """The files by path below the top folder, and the problems with modes,
    with VERSION and with files whose bytes are not the commit's (`blobs`:
    git's object id of each file)."""
    files, problems = set(), []
    version = name[len("osztok-"):-len(".tar.gz")]
    with tarfile.open(fileobj=io.BytesIO(tarball)) as tar:
        for m in tar.getmembers():
            allowed = (0o755,) if m.isdir() else (0o644, 0o755)
            if m.mode not in allowed:
                problems.append("mode %o: %s" % (m.mode, m.name))
            if m.isfile():
                path = m.name.split("/", 1)[1]
                files.add(path)
                data = tar.extractfile(m).read()
                blob = hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest()
                if path in blobs and blob != blobs[path]:
                    problems.append("not the commit's bytes: " + path)
        said = tar.extractfile("osztok-%s/VERSION" % version).read() \
            if "VERSION" in files else b"nothing"
        if said != version.encode() + b"\n":
            problems.append("VERSION says %r, not %s" % (said, version))
        files.discard("VERSION")
    return files, problems


def main():
    if len(sys.argv) != 4:
        usage("CMAKE SOURCE_DIR TARBALL_NAME")
    cmake, source, expected = sys.argv[1:]
    need("CMAKE SOURCE_DIR TARBALL_NAME", folders=[source], programs=[cmake])
    if not os.path.exists(os.path.join(source, ".git")):
        # Built from the tarball itself: there is no commit to pack.
        return summarize([("tarball_from_two_clones",
                           Skip("%s is not a git checkout" % source))])
    if not shutil.which("git"):
        return summarize([("tarball_from_two_clones",
                           ["the tarball is made by git: install the Debian package git"])])
    # debian/ belongs to the Debian package, whose own source carries it.
    blobs = {}
    for line in step(["git", "-C", source, "-c", "core.quotePath=false", "ls-tree", "-r",
                      "HEAD"]).splitlines():
        info, path = line.split("\t", 1)
        if not path.startswith("debian/"):
            blobs[path] = info.split()[2]
    upstream = set(blobs)
    with tempfile.TemporaryDirectory() as work:
        try:
            (name, one), (other, two) = (tarball(cmake, source, work, u) for u in (0o022, 0o077))
            packaged = tarball(cmake, source, work, 0o022, packaging=True)
            version = name[len("osztok-"):-len(".tar.gz")]
            plain = step(["git", "-C", source, "rev-parse", "HEAD"]).strip()
            from_tarball = says(cmake, one, work)
            from_plain = says(cmake, subprocess.run(
                ["git", "-C", source, "archive", "--format=tar.gz", "--prefix=plain/", "HEAD"],
                stdout=subprocess.PIPE, check=True).stdout, work)
        except RuntimeError as e:
            return summarize([("tarball_from_two_clones", str(e).splitlines())])
    files, problems = members(one, name, blobs)
    problems += ["not upstream's: " + f for f in sorted(files - upstream)][:20]
    problems += ["missing: " + f for f in sorted(upstream - files)][:20]
    return summarize([
        ("tarball_named_for_the_version", [] if name == expected else
         ["named %s, not %s: it packs HEAD, so commit what it must hold" % (name, expected)]),
        ("tarball_holds_the_commit_but_debian", problems),
        ("tarball_from_two_clones", [] if (name, one) == (other, two)
         else ["%s differs between umask 022 and 077" % name]),
        ("debian_commit_moves_nothing", [] if packaged == (name, one)
         else ["a commit that changes debian/ alone makes %s, not %s as before" % (packaged[0], name)]
         if packaged[0] != name else ["a commit that changes debian/ alone changes %s" % name]),
        ("built_it_says_what_it_is", [] if from_tarball == version else
         ["a build of %s says %s" % (name, from_tarball)]),
        ("plain_export_says_unknown",
         [] if from_plain == "%s+unknown" % version.split("+")[0] else
         ["a build of a plain git archive of %s says %s" % (plain[:7], from_plain)]),
    ])


if __name__ == "__main__":
    sys.exit(main())
