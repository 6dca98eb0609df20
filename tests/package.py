#!/usr/bin/env python3
"""What a user installs holds what it must, and the installed program runs
through a transcript: on Linux what `cmake --install` puts under a prefix,
for Windows the zip that cpack makes, unpacked as a user would: its files at
its root, so that Explorer's "Extract All" gives the one folder, named for
the zip, that the note for the user names. The Debian packages are judged
by Debian's own tools (see debian/).

usage: package.py install CMAKE BUILD_DIR [--crlf] [emulator...]
       package.py zip CPACK CPACK_CONFIG [--crlf] [emulator...]"""

import glob
import os
import sys
import tempfile
import zipfile

from common import outcome, run, runner, step, summarize, usage
from texts import PROMPT, native, report

# What each must hold, beside the program.
INSTALLED = ["share/man/man1/osztok.1", "share/man/hu/man1/osztok.1", "share/doc/osztok/README.md"]
ZIPPED = ["OLVASSEL.txt", "LICENSE"]
PROGRAM = "osztok.exe"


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


def holds_its_files(program, companions, root):
    return ["missing: %s" % os.path.relpath(f, root) for f in [program] + companions
            if not os.path.isfile(f)]


def zip_layout(names):
    """The program, the note and the licence at the root, and nothing else."""
    want = sorted([PROGRAM] + ZIPPED)
    return [] if sorted(names) == want else ["the zip holds %s, not %s" % (sorted(names), want)]


def note_for_windows_users(companions, folder):
    """The zip's note is for Notepad: CR LF line ends, and no bare LF; and it
    names the folder that the user finds osztok.exe in."""
    (note,) = [f for f in companions if f.endswith("OLVASSEL.txt")]
    if not os.path.isfile(note):
        return ["no OLVASSEL.txt"]
    with open(note, "rb") as f:
        text = f.read()
    problems = []
    if not text.endswith(b"\r\n") or text.count(b"\n") != text.count(b"\r\n"):
        problems.append("OLVASSEL.txt does not end every line with CR LF")
    if folder.encode() not in text:
        problems.append("OLVASSEL.txt does not name the folder %s" % folder)
    return problems


def runs(cmd, crlf):
    """The installed program through one short dialogue."""
    done = run(cmd, b"12\nn\n")
    return outcome(done, native(PROMPT + report(12, [2, 3, 4, 6]), crlf), 0)


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("install", "zip"):
        usage("install CMAKE BUILD_DIR [--crlf] [EMULATOR...]\n"
              "       package.py zip CPACK CPACK_CONFIG [--crlf] [EMULATOR...]")
    kind, tool, where, *rest = sys.argv[1:]
    emulator, crlf = runner(rest)
    with tempfile.TemporaryDirectory() as work:
        try:
            if kind == "install":
                program, companions = install(tool, where, work)
                extra = []
            else:
                program, companions, names, folder = unzip(tool, where, work)
                extra = [("zip_layout", zip_layout(names)),
                         ("note_for_windows_users", note_for_windows_users(companions, folder))]
        except RuntimeError as e:
            return summarize([("%s_is_made" % kind, str(e).splitlines())])
        missing = holds_its_files(program, companions, work)
        return summarize([
            ("%s_holds_its_files" % kind, missing),
            ("installed_program_runs", missing or runs(emulator + [program], crlf)),
        ] + extra)


if __name__ == "__main__":
    sys.exit(main())
