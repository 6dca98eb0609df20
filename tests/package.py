#!/usr/bin/env python3
"""Builds the package that the build is configured for, unpacks it the way
an installer would, checks what it holds and runs the installed program
through one transcript; lintian judges a .deb where it is installed.

usage: package.py CPACK CPACK_CONFIG [--arch ARCH] [--sanitized] [--crlf] [emulator...]

--arch: the Debian architecture that the .deb must name, where it is not
the machine's own (a cross build).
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
ZIP_FILES = ["OLVASSEL.txt", "LICENSE"]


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


def note_for_windows_users(package, companions):
    """The zip's note is for Notepad: CR LF line ends, and no bare LF; the
    developers' README stays out."""
    if not package.endswith(".zip"):
        return "the Windows zip only"
    (note,) = [f for f in companions if f.endswith("OLVASSEL.txt")]
    if not os.path.isfile(note):
        return ["no OLVASSEL.txt"]
    with open(note, "rb") as f:
        text = f.read()
    problems = []
    if not text.endswith(b"\r\n") or text.count(b"\n") != text.count(b"\r\n"):
        problems.append("OLVASSEL.txt does not end every line with CR LF")
    with zipfile.ZipFile(package) as z:
        problems += ["the zip holds " + n for n in z.namelist() if n.endswith("README.md")]
    return problems


def names_its_machine_and_libraries(package, arch):
    """A .deb says which architecture it is for and depends on the libraries
    of that architecture, the C library among them, as Debian packages them
    (not on the -cross packages that a cross compiler uses)."""
    if not package.endswith(".deb"):
        return "a Debian package only"
    arch = arch or subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE,
                                  check=True, timeout=60, text=True).stdout.strip()
    fields = {}
    for name in ("Architecture", "Depends"):
        fields[name] = subprocess.run(["dpkg-deb", "-f", package, name], stdout=subprocess.PIPE,
                                      check=True, timeout=60, text=True).stdout.strip()
    problems = []
    if fields["Architecture"] != arch:
        problems.append("Architecture: %r, expected %r" % (fields["Architecture"], arch))
    depends = [d.split()[0] for d in fields["Depends"].replace("|", ",").split(",") if d.strip()]
    if "libc6" not in depends or any("-cross" in d for d in depends):
        problems.append("Depends: %r, expected libc6 and others of %s" % (fields["Depends"], arch))
    return problems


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
    arch = None
    if rest[:1] == ["--arch"]:
        arch, rest = rest[1], rest[2:]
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
            ("note_for_windows_users", note_for_windows_users(package, companions)),
            ("names_its_machine_and_libraries", names_its_machine_and_libraries(package, arch)),
            ("lintian_finds_nothing", lintian_finds_nothing(package, sanitized)),
        ])


if __name__ == "__main__":
    sys.exit(main())
