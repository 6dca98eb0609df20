#!/usr/bin/env python3
"""The source package holds exactly the files that git tracks, and two that
the packing adds: MANIFEST, the list of its files, and SOURCE_DATE_EPOCH,
the time of the last commit. It does so from a checkout under a folder
named build-*, with an untracked file beside the tracked ones, and, made
again from the unpacked package without git, it holds exactly its own
files. Files are 0644 or 0755 and folders 0755, whatever the umask.

usage: source_package.py CMAKE CPACK SOURCE_DIR"""

import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

from common import summarize

ADDED = {"MANIFEST", "SOURCE_DATE_EPOCH"}


def step(cmd, cwd=None):
    done = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=300)
    if done.returncode != 0:
        raise RuntimeError("%s failed:\n%s" % (" ".join(cmd), done.stdout.decode(errors="replace")))
    return done.stdout.decode()


def pack(cmake, cpack, source):
    """Makes the source package of `source`, with a stray file beside it;
    returns the tarball's path."""
    with open(os.path.join(source, "notes.txt"), "w") as stray:
        stray.write("not part of the source\n")
    build = os.path.join(source, "build")
    step([cmake, "-S", source, "-B", build, "-DBUILD_TESTING=OFF"])
    step([cpack, "--config", os.path.join(build, "CPackSourceConfig.cmake"), "-B", build])
    (tarball,) = [os.path.join(build, f) for f in os.listdir(build) if f.endswith(".tar.gz")]
    return tarball


def members(tarball):
    """The files by path below the top folder, and the problems with modes."""
    files, problems = set(), []
    with tarfile.open(tarball) as tar:
        for m in tar.getmembers():
            path = m.name.split("/", 1)[1] if "/" in m.name else ""
            allowed = (0o755,) if m.isdir() else (0o644, 0o755)
            if m.mode not in allowed:
                problems.append("mode %o: %s" % (m.mode, m.name))
            if m.isfile():
                files.add(path)
    return files, problems


def compare(packed, expected):
    return (["not expected: " + f for f in sorted(packed - expected)][:20]
            + ["missing: " + f for f in sorted(expected - packed)][:20])


def main():
    cmake, cpack, source = sys.argv[1:]
    if not shutil.which("git") or not os.path.exists(os.path.join(source, ".git")):
        return summarize([("source_package_from_git", "not in a git checkout")])
    tracked = set(step(["git", "-C", source, "-c", "core.quotePath=false", "ls-files"]).splitlines())
    with tempfile.TemporaryDirectory() as work:
        # The working tree's tracked files, staged in a repository of their
        # own under a folder whose name a careless ignore pattern would take.
        clone = os.path.join(work, "build-x", "osztok")
        for f in tracked:
            os.makedirs(os.path.dirname(os.path.join(clone, f)), exist_ok=True)
            shutil.copy2(os.path.join(source, f), os.path.join(clone, f))
        step(["git", "init", "-q", clone])
        step(["git", "-C", clone, "add", "-A"])
        try:
            tarball = pack(cmake, cpack, clone)
            from_git, problems = members(tarball)
            unpacked = os.path.join(work, "build-y")
            with tarfile.open(tarball) as tar:
                tar.extractall(unpacked)
            (top,) = os.listdir(unpacked)
            again, again_problems = members(pack(cmake, cpack, os.path.join(unpacked, top)))
        except RuntimeError as e:
            return summarize([("source_package_from_git", str(e).splitlines())])
    return summarize([
        ("source_package_from_git", compare(from_git, tracked | ADDED) + problems),
        ("source_package_from_its_own_files", compare(again, from_git) + again_problems),
    ])


if __name__ == "__main__":
    sys.exit(main())
