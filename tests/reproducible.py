#!/usr/bin/env python3
"""The same source makes the same packages: two builds in separate folders,
a little more than a second apart and with no SOURCE_DATE_EPOCH given, must
give byte-identical packages. Their tests are off: only the packages count.

usage: reproducible.py CMAKE CPACK SOURCE_DIR [--source] [configure option...]

--source: the source package too."""

import glob
import hashlib
import os
import subprocess
import sys
import tempfile
import time

from common import summarize


def build(cmake, cpack, source, with_source, options, folder, env):
    """The packages that one build makes, by name, with their checksums."""
    configs = ["CPackConfig.cmake"] + (["CPackSourceConfig.cmake"] if with_source else [])
    steps = [[cmake, "-S", source, "-B", folder, "-DBUILD_TESTING=OFF"] + options,
             [cmake, "--build", folder]]
    steps += [[cpack, "--config", os.path.join(folder, c), "-B", folder] for c in configs]
    for step in steps:
        done = subprocess.run(step, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                              timeout=300)
        if done.returncode != 0:
            raise RuntimeError("%s failed:\n%s" % (" ".join(step), done.stdout.decode(errors="replace")))
    packages = {}
    for pattern in ("*.deb", "*.zip", "*.tar.gz"):
        for path in glob.glob(os.path.join(folder, pattern)):
            with open(path, "rb") as f:
                packages[os.path.basename(path)] = hashlib.sha256(f.read()).hexdigest()
    return packages


def same_packages(cmake, cpack, source, with_source, options):
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    with tempfile.TemporaryDirectory() as work:
        try:
            first = build(cmake, cpack, source, with_source, options,
                          os.path.join(work, "one"), env)
            time.sleep(1.1)  # a build that stamps its own time differs now
            second = build(cmake, cpack, source, with_source, options,
                           os.path.join(work, "two", "more"), env)
        except RuntimeError as e:
            return str(e).splitlines()
    if not first:
        return ["no package was made"]
    return ["%s differs: %s, then %s" % (name, digest, second.get(name))
            for name, digest in sorted(first.items()) if second.get(name) != digest] + \
           ["made only the second time: " + name for name in sorted(set(second) - set(first))]


def main():
    cmake, cpack, source, *options = sys.argv[1:]
    with_source = options[:1] == ["--source"]
    return summarize([("packages_are_reproducible",
                       same_packages(cmake, cpack, source, with_source, options[with_source:]))])


if __name__ == "__main__":
    sys.exit(main())
