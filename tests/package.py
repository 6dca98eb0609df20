#!/usr/bin/env python3
"""Builds the package that the build is configured for, unpacks it the way
an installer would, checks what it holds and runs the installed program
through one transcript; lintian judges a .deb where it is installed.

usage: package.py CPACK CPACK_CONFIG [--sanitized] [--crlf] [emulator...]

--sanitized: the build is instrumented, so not one that anybody would
release, and lintian's verdict on it means nothing."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

from common import runner, summarize
from transcripts import ROWS, check

# What each kind of package must hold, beside the program.
DEB_FILES = ["usr/share/doc/osztok/README.md", "usr/share/doc/osztok/copyright",
             "usr/share/doc/osztok/changelog.gz", "usr/share/man/man1/osztok.1.gz",
             "usr/share/man/hu/man1/osztok.1.gz"]
ZIP_FILES = ["README.md", "LICENSE"]


def unpack(package, root):
    """The unpacked program and the files that must come with it."""
    if package.endswith(".deb"):
        subprocess.run(["dpkg", "-x", package, root], check=True, timeout=60)
        return os.path.join(root, "usr/bin/osztok"), [os.path.join(root, f) for f in DEB_FILES]
    with zipfile.ZipFile(package) as z:
        z.extractall(root)
    (top,) = glob.glob(os.path.join(root, "*"))
    return os.path.join(top, "osztok.exe"), [os.path.join(top, f) for f in ZIP_FILES]


def make(cpack, config, work):
    """The one package that cpack makes, or the problems that stopped it."""
    made = subprocess.run([cpack, "--config", config, "-B", work], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=120)
    if made.returncode != 0:
        return None, ["cpack failed:"] + made.stdout.decode(errors="replace").splitlines()
    packages = glob.glob(os.path.join(work, "*.deb")) + glob.glob(os.path.join(work, "*.zip"))
    if len(packages) != 1:
        return None, ["expected one package, cpack made %s" % packages]
    return packages[0], []


def holds_its_files(package, program, companions, root):
    return ["missing from %s: %s" % (os.path.basename(package), os.path.relpath(f, root))
            for f in [program] + companions if not os.path.isfile(f)]


def lintian_finds_nothing(package, sanitized):
    if sanitized:
        return "a sanitized build is not a release"
    if not package.endswith(".deb"):
        return "lintian judges Debian packages only"
    if not shutil.which("lintian"):
        return "lintian is not installed"
    done = subprocess.run(["lintian", "-I", "--fail-on", "error,warning,info", package],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    # As root it warns about itself; that is no finding about the package.
    said = [line for line in done.stdout.decode(errors="replace").splitlines()
            if line and "running with root privileges is not recommended" not in line]
    if done.returncode != 0 or said:
        return ["lintian exit status %d" % done.returncode] + said
    return []


def main():
    cpack, config, *rest = sys.argv[1:]
    sanitized = rest[:1] == ["--sanitized"]
    emulator, crlf = runner(rest[sanitized:])
    with tempfile.TemporaryDirectory() as work:
        package, problems = make(cpack, config, work)
        if not package:
            return summarize([("package_is_made", problems)])
        root = os.path.join(work, "root")
        program, companions = unpack(package, root)
        missing = holds_its_files(package, program, companions, root)
        return summarize([
            ("package_holds_its_files", missing),
            ("installed_program_runs", missing or check(emulator + [program], crlf, *ROWS[0])),
            ("lintian_finds_nothing", lintian_finds_nothing(package, sanitized)),
        ])


if __name__ == "__main__":
    sys.exit(main())
