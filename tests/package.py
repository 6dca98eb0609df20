#!/usr/bin/env python3
"""Builds the package that the build is configured for, unpacks it the way
an installer would, checks what it holds and runs the installed program
through one transcript.

usage: package.py CPACK CPACK_CONFIG [--crlf] [emulator...]"""

import glob
import os
import subprocess
import sys
import tempfile
import zipfile

from common import runner, summarize
from transcripts import ROWS, check


def unpack(package, root):
    """The installed program and the files that must come with it."""
    if package.endswith(".deb"):
        subprocess.run(["dpkg", "-x", package, root], check=True, timeout=60)
        return os.path.join(root, "usr/bin/osztok"), []
    with zipfile.ZipFile(package) as z:
        z.extractall(root)
    (top,) = glob.glob(os.path.join(root, "*"))
    return os.path.join(top, "osztok.exe"), [os.path.join(top, "README.md")]


def main():
    cpack, config, *rest = sys.argv[1:]
    emulator, crlf = runner(rest)
    with tempfile.TemporaryDirectory() as work:
        return summarize([("installed_package_runs", install_and_run(cpack, config, work, crlf, emulator))])


def install_and_run(cpack, config, work, crlf, emulator):
    made = subprocess.run([cpack, "--config", config, "-B", work], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=120)
    if made.returncode != 0:
        return ["cpack failed:"] + made.stdout.decode(errors="replace").splitlines()
    packages = glob.glob(os.path.join(work, "*.deb")) + glob.glob(os.path.join(work, "*.zip"))
    if len(packages) != 1:
        return ["expected one package, cpack made %s" % packages]
    root = os.path.join(work, "root")
    program, companions = unpack(packages[0], root)
    missing = ["missing from %s: %s" % (os.path.basename(packages[0]), os.path.relpath(f, root))
               for f in [program] + companions if not os.path.isfile(f)]
    return missing or check(emulator + [program], crlf, *ROWS[0])


if __name__ == "__main__":
    sys.exit(main())
