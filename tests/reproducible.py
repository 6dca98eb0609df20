#!/usr/bin/env python3
"""The same source makes the same packages (the Windows zip, a Linux
tarball): two builds in separate folders, a little more than a second
apart, under the umasks 022 and 077, with no SOURCE_DATE_EPOCH given, must
give byte-identical packages. Their tests are off: only the packages count. (The Debian packages are checked by reprotest.)

usage: reproducible.py CMAKE CPACK SOURCE_DIR [configure option...]"""

import glob
import hashlib
import os
import sys
import tempfile
import time

from common import need, step, summarize, usage


def build(cmake, cpack, source, options, folder, umask, env):
    """The packages that one build makes, by name, with their checksums."""
    for cmd in ([cmake, "-S", source, "-B", folder, "-DBUILD_TESTING=OFF"] + options,
                [cmake, "--build", folder],
                [cpack, "--config", os.path.join(folder, "CPackConfig.cmake"), "-B", folder]):
        step(cmd, umask, env)
    packages = {}
    for path in glob.glob(os.path.join(folder, "*.zip")) + glob.glob(os.path.join(folder, "*.tar.gz")):
        with open(path, "rb") as f:
            packages[os.path.basename(path)] = (hashlib.sha256(f.read()).hexdigest(), path)
    return packages


def differences(first, second, how):
    return ["%s differs %s" % (name, how) for name, (digest, _) in sorted(first.items())
            if second.get(name, (None,))[0] != digest] + \
           ["%s made only %s" % (name, how) for name in sorted(set(second) - set(first))]


def same_packages(cmake, cpack, source, options):
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    with tempfile.TemporaryDirectory() as work:
        try:
            first = build(cmake, cpack, source, options, os.path.join(work, "one"), 0o022, env)
            time.sleep(1.1)  # a build that stamps its own time differs now
            second = build(cmake, cpack, source, options,
                           os.path.join(work, "two", "more"), 0o077, env)
        except RuntimeError as e:
            return str(e).splitlines()
    if not first:
        return ["no package was made"]
    return differences(first, second, "a second later under umask 077")


def main():
    if len(sys.argv) < 4:
        usage("CMAKE CPACK SOURCE_DIR [CONFIGURE_OPTION...]")
    cmake, cpack, source, *options = sys.argv[1:]
    need("CMAKE CPACK SOURCE_DIR [CONFIGURE_OPTION...]", folders=[source], programs=[cmake, cpack])
    return summarize([("packages_are_reproducible", same_packages(cmake, cpack, source, options))])


if __name__ == "__main__":
    sys.exit(main())
