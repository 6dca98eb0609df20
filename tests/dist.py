#!/usr/bin/env python3
"""The source tarball that `cmake --build BUILD --target dist` writes holds
exactly the files of the commit but Debian's packaging, 0644 or 0755 and
folders 0755, and is the same bytes from two clones under folders named
build-x, made under the umasks 022 and 077. It holds VERSION too, the
version it is named for, which a build of it takes. A commit that changes
debian/ alone leaves it as it was, name and bytes: it is Debian's.

usage: dist.py CMAKE SOURCE_DIR TARBALL_NAME"""

import io
import os
import shutil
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


def members(tarball, name):
    """The files by path below the top folder, and the problems with modes
    and with VERSION."""
    files, problems = set(), []
    version = name[len("osztok-"):-len(".tar.gz")]
    with tarfile.open(fileobj=io.BytesIO(tarball)) as tar:
        for m in tar.getmembers():
            allowed = (0o755,) if m.isdir() else (0o644, 0o755)
            if m.mode not in allowed:
                problems.append("mode %o: %s" % (m.mode, m.name))
            if m.isfile():
                files.add(m.name.split("/", 1)[1])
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
    upstream = {f for f in step(["git", "-C", source, "-c", "core.quotePath=false", "ls-tree",
                                 "-r", "--name-only", "HEAD"]).splitlines()
                if not f.startswith("debian/")}
    with tempfile.TemporaryDirectory() as work:
        try:
            (name, one), (other, two) = (tarball(cmake, source, work, u) for u in (0o022, 0o077))
            packaged = tarball(cmake, source, work, 0o022, packaging=True)
        except RuntimeError as e:
            return summarize([("tarball_from_two_clones", str(e).splitlines())])
    files, problems = members(one, name)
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
    ])


if __name__ == "__main__":
    sys.exit(main())
