#!/usr/bin/env python3
"""The same source makes the same packages: builds in separate folders, a
little more than a second apart, under the umasks 022 and 002, with no
SOURCE_DATE_EPOCH given, must give byte-identical packages; and so must a
build under umask 077 from the unpacked source package, without git. Their
tests are off: only the packages count.

usage: reproducible.py CMAKE CPACK SOURCE_DIR [--source] [configure option...]

--source: the source package too, and the build from it."""

import glob
import hashlib
import os
import subprocess
import sys
import tarfile
import tempfile
import time

from common import summarize


def build(cmake, cpack, source, with_source, options, folder, umask, env):
    """The packages that one build makes, by name, with their checksums."""
    configs = ["CPackConfig.cmake"] + (["CPackSourceConfig.cmake"] if with_source else [])
    steps = [[cmake, "-S", source, "-B", folder, "-DBUILD_TESTING=OFF"] + options,
             [cmake, "--build", folder]]
    steps += [[cpack, "--config", os.path.join(folder, c), "-B", folder] for c in configs]
    for step in steps:
        done = subprocess.run(step, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                              timeout=300, preexec_fn=lambda: os.umask(umask))
        if done.returncode != 0:
            raise RuntimeError("%s failed:\n%s" % (" ".join(step), done.stdout.decode(errors="replace")))
    packages = {}
    for pattern in ("*.deb", "*.zip", "*.tar.gz"):
        for path in glob.glob(os.path.join(folder, pattern)):
            with open(path, "rb") as f:
                packages[os.path.basename(path)] = (hashlib.sha256(f.read()).hexdigest(), path)
    return packages


def differences(first, second, how):
    return ["%s differs %s" % (name, how) for name, (digest, _) in sorted(first.items())
            if second.get(name, (None,))[0] != digest] + \
           ["%s made only %s" % (name, how) for name in sorted(set(second) - set(first))]


def same_packages(cmake, cpack, source, with_source, options):
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    with tempfile.TemporaryDirectory() as work:
        try:
            first = build(cmake, cpack, source, with_source, options,
                          os.path.join(work, "one"), 0o022, env)
            time.sleep(1.1)  # a build that stamps its own time differs now
            second = build(cmake, cpack, source, with_source, options,
                           os.path.join(work, "two", "more"), 0o002, env)
            if not first:
                return ["no package was made"]
            problems = differences(first, second, "a second later under umask 002")
            if with_source:
                (tarball,) = [path for name, (_, path) in first.items() if name.endswith(".tar.gz")]
                unpacked = os.path.join(work, "unpacked")
                with tarfile.open(tarball) as tar:
                    tar.extractall(unpacked)
                (top,) = os.listdir(unpacked)
                third = build(cmake, cpack, os.path.join(unpacked, top), with_source, options,
                              os.path.join(work, "three"), 0o077, env)
                problems += differences(first, third, "from the source package under umask 077")
        except RuntimeError as e:
            return str(e).splitlines()
    return problems


def main():
    cmake, cpack, source, *options = sys.argv[1:]
    with_source = options[:1] == ["--source"]
    return summarize([("packages_are_reproducible",
                       same_packages(cmake, cpack, source, with_source, options[with_source:]))])


if __name__ == "__main__":
    sys.exit(main())
