#!/usr/bin/env python3
"""The source package holds exactly the files that the repository tracks:
no build folder, no repository, nothing a run left behind.

usage: source_package.py CPACK CPACK_SOURCE_CONFIG SOURCE_DIR"""

import glob
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

from common import summarize


def holds_the_tracked_files(cpack, config, source):
    if not shutil.which("git") or not os.path.exists(os.path.join(source, ".git")):
        return "not in a git checkout"
    tracked = subprocess.run(["git", "-C", source, "ls-files"], stdout=subprocess.PIPE,
                             check=True, timeout=60, text=True).stdout.split()
    with tempfile.TemporaryDirectory() as work:
        made = subprocess.run([cpack, "--config", config, "-B", work], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=300)
        if made.returncode != 0:
            return ["cpack failed:"] + made.stdout.decode(errors="replace").splitlines()
        (tarball,) = glob.glob(os.path.join(work, "*.tar.gz"))
        with tarfile.open(tarball) as tar:
            packed = [m.name.split("/", 1)[1] for m in tar.getmembers() if not m.isdir()]
    extra, missing = sorted(set(packed) - set(tracked)), sorted(set(tracked) - set(packed))
    return (["not tracked: " + f for f in extra[:20]] + ["missing: " + f for f in missing[:20]])


def main():
    cpack, config, source = sys.argv[1:]
    return summarize([("source_package_holds_the_tracked_files",
                       holds_the_tracked_files(cpack, config, source))])


if __name__ == "__main__":
    sys.exit(main())
