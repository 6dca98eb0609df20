#!/usr/bin/env python3
"""What a user installs holds what it must, and the installed program runs
through a transcript: on Linux what `cmake --install` puts under a prefix;
for Windows the zip that cpack makes, unpacked as a user would: its files at
its root, so that Explorer's "Extract All" gives the one folder, named for
the zip, that the note for the user names; and the static Linux tarball,
one folder named for it, whose program needs no shared library and runs in
an empty root. The Debian packages are judged by Debian's own tools (see
debian/).

usage: package.py install CMAKE BUILD_DIR [--crlf] [emulator...]
       package.py zip CPACK CPACK_CONFIG [--crlf] [emulator...]
       package.py tarball CPACK CPACK_CONFIG READELF [emulator...]"""

import glob
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

from common import Skip, need, outcome, run, runner, step, summarize, usage
from texts import PROMPT, native, report

# What each must hold, beside the program.
INSTALLED = ["share/man/man1/osztok.1", "share/man/hu/man1/osztok.1", "share/doc/osztok/README.md",
             "share/applications/osztok.desktop", "share/icons/hicolor/scalable/apps/osztok.svg",
             "share/icons/hicolor/48x48/apps/osztok.png"]
ZIPPED = ["OLVASSEL.txt", "LICENSE", "osztok.html"]
PROGRAM = "osztok.exe"
# The tarball's folder: the program, and man -M man finds the pages.
PACKED = ["README.md", "LICENSE", "man/man1/osztok.1", "man/hu/man1/osztok.1"]


def install(cmake, build, work):
    """The installed program and the files that must come with it."""
    prefix = os.path.join(work, "prefix")
    step([cmake, "--install", build, "--prefix", prefix])
    return os.path.join(prefix, "bin/osztok"), [os.path.join(prefix, f) for f in INSTALLED]


def unzip(cpack, config, work):
    step([cpack, "--config", config, "-B", work])
    packages = glob.glob(os.path.join(work, "*.zip"))
    if len(packages) != 1:
        raise RuntimeError("expected one zip, cpack made %s" % packages)
    # Extracted as Explorer does: into a folder named for the zip.
    folder = os.path.splitext(os.path.basename(packages[0]))[0]
    top = os.path.join(work, "root", folder)
    with zipfile.ZipFile(packages[0]) as z:
        z.extractall(top)
        names = z.namelist()
    return os.path.join(top, PROGRAM), [os.path.join(top, f) for f in ZIPPED], names, folder


def untar(cpack, config, work):
    step([cpack, "--config", config, "-B", work])
    packages = glob.glob(os.path.join(work, "*.tar.gz"))
    if len(packages) != 1:
        raise RuntimeError("expected one tarball, cpack made %s" % packages)
    folder = os.path.basename(packages[0])[:-len(".tar.gz")]
    root = os.path.join(work, "root")
    with tarfile.open(packages[0]) as tar:
        members = tar.getmembers()
        tar.extractall(root)
    top = os.path.join(root, folder)
    return os.path.join(top, "osztok"), [os.path.join(top, f) for f in PACKED], members, folder


def tarball_layout(members, folder):
    """One folder named for the tarball, holding the program and its files
    and nothing else; the program 0755, the rest 0644, folders 0755."""
    want = sorted(["osztok"] + PACKED)
    files = sorted(m.name[len(folder) + 1:] for m in members
                   if m.isfile() and m.name.startswith(folder + "/"))
    problems = [] if files == want else ["the tarball holds %s, not %s" % (files, want)]
    problems += ["outside %s/: %s" % (folder, m.name) for m in members
                 if m.name != folder and not m.name.startswith(folder + "/")]
    for m in members:
        mode = 0o755 if m.isdir() or m.name.endswith("/osztok") else 0o644
        if m.mode != mode:
            problems.append("mode %o, not %o: %s" % (m.mode, mode, m.name))
    return problems


def static(readelf, program):
    """No interpreter and no shared library: it needs nothing of the system."""
    done = subprocess.run([readelf, "--dynamic", "--program-headers", "--wide", program],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
    listing = done.stdout.decode(errors="replace")
    if done.returncode != 0:
        return ["readelf failed: " + listing.strip()]
    return ["needs " + line.strip() for line in listing.splitlines()
            if "(NEEDED)" in line or "Requesting program interpreter" in line]


def empty_root(emulator, program, work):
    """The program alone in a root of its own (with the emulator, itself
    static, where one runs it), through a short dialogue."""
    if not shutil.which("unshare") or subprocess.run(
            ["unshare", "-r", "true"], stderr=subprocess.DEVNULL, timeout=30).returncode != 0:
        return Skip("this system allows no user namespace to chroot in")
    root = os.path.join(work, "empty")
    os.mkdir(root)
    shutil.copy2(program, os.path.join(root, "osztok"))
    inside = ["/osztok"]
    if emulator:
        static_emulator = shutil.which(os.path.basename(emulator[0]) + "-static")
        if not static_emulator:
            return ["an empty root needs %s-static: install the Debian package qemu-user-static"
                    % os.path.basename(emulator[0])]
        shutil.copy2(static_emulator, os.path.join(root, "emulator"))
        inside = ["/emulator"] + inside
    return runs(["unshare", "-r", "chroot", root] + inside, False)


def holds_its_files(program, companions, root):
    return ["missing: %s" % os.path.relpath(f, root) for f in [program] + companions
            if not os.path.isfile(f)]


def zip_layout(names):
    """The program, the note and the licence at the root, and nothing else."""
    want = sorted([PROGRAM] + ZIPPED)
    return [] if sorted(names) == want else ["the zip holds %s, not %s" % (sorted(names), want)]


def note_for_windows_users(companions, folder):
    """The zip's note is for Notepad: CR LF line ends, and no bare LF, and
    lines of at most 78 characters, which need no scrolling sideways; and
    it names the folder that the user finds osztok.exe in."""
    (note,) = [f for f in companions if f.endswith("OLVASSEL.txt")]
    if not os.path.isfile(note):
        return ["no OLVASSEL.txt"]
    with open(note, "rb") as f:
        text = f.read()
    problems = []
    if not text.endswith(b"\r\n") or text.count(b"\n") != text.count(b"\r\n"):
        problems.append("OLVASSEL.txt does not end every line with CR LF")
    problems += ["OLVASSEL.txt line %d is %d characters wide, more than 78"
                 " (windows/OLVASSEL.txt.in:%d)" % (number, len(line), number)
                 for number, line in enumerate(text.decode("utf-8").split("\r\n"), 1)
                 if len(line) > 78]
    if folder.encode() not in text:
        problems.append("OLVASSEL.txt does not name the folder %s" % folder)
    return problems


def runs(cmd, crlf):
    """The installed program through one short dialogue."""
    done = run(cmd, b"12\nn\n")
    return outcome(done, native(PROMPT + report(12, [2, 3, 4, 6]), crlf), 0)


def main():
    text = ("install CMAKE BUILD_DIR [--crlf] [EMULATOR...]\n"
            "       package.py zip CPACK CPACK_CONFIG [--crlf] [EMULATOR...]\n"
            "       package.py tarball CPACK CPACK_CONFIG READELF [EMULATOR...]")
    if len(sys.argv) < 4 or sys.argv[1] not in ("install", "zip", "tarball") or \
            (sys.argv[1] == "tarball" and len(sys.argv) < 5):
        usage(text)
    kind, tool, where, *rest = sys.argv[1:]
    readelf = []
    if kind == "tarball":
        readelf, *rest = rest
        readelf = [readelf]
    emulator, crlf = runner(rest)
    need(text, files=[] if kind == "install" else [where],
         folders=[where] if kind == "install" else [], programs=[tool] + readelf + emulator[:1])
    with tempfile.TemporaryDirectory() as work:
        try:
            if kind == "install":
                program, companions = install(tool, where, work)
                extra = []
            elif kind == "zip":
                program, companions, names, folder = unzip(tool, where, work)
                extra = [("zip_layout", zip_layout(names)),
                         ("note_for_windows_users", note_for_windows_users(companions, folder))]
            else:
                program, companions, members, folder = untar(tool, where, work)
                extra = [("tarball_layout", tarball_layout(members, folder)),
                         ("program_is_static", static(readelf[0], program)),
                         ("runs_in_an_empty_root", empty_root(emulator, program, work))]
        except RuntimeError as e:
            return summarize([("%s_is_made" % kind, str(e).splitlines())])
        missing = holds_its_files(program, companions, work)
        return summarize([
            ("%s_holds_its_files" % kind, missing),
            ("installed_program_runs", missing or runs(emulator + [program], crlf)),
        ] + extra)


if __name__ == "__main__":
    sys.exit(main())
