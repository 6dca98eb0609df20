#!/usr/bin/env python3
"""What a user installs holds what it must, and the installed program runs
through a transcript: on Linux what `cmake --install` puts under a prefix,
for Windows the zip that cpack makes, unpacked as a user would. The Debian
packages are judged by Debian's own tools (see debian/).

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
    root = os.path.join(work, "root")
    with zipfile.ZipFile(packages[0]) as z:
        z.extractall(root)
        names = z.namelist()
    (top,) = glob.glob(os.path.join(root, "*"))
    return os.path.join(top, "osztok.exe"), [os.path.join(top, f) for f in ZIPPED], names


def holds_its_files(program, companions, root):
    return ["missing: %s" % os.path.relpath(f, root) for f in [program] + companions
            if not os.path.isfile(f)]


def note_for_windows_users(companions, names):
    """The zip's note is for Notepad: CR LF line ends, and no bare LF; the
    developers' README stays out."""
    (note,) = [f for f in companions if f.endswith("OLVASSEL.txt")]
    if not os.path.isfile(note):
        return ["no OLVASSEL.txt"]
    with open(note, "rb") as f:
        text = f.read()
    problems = []
    if not text.endswith(b"\r\n") or text.count(b"\n") != text.count(b"\r\n"):
        problems.append("OLVASSEL.txt does not end every line with CR LF")
    return problems + ["the zip holds " + n for n in names if n.endswith("README.md")]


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
                program, companions, names = unzip(tool, where, work)
                extra = [("note_for_windows_users", note_for_windows_users(companions, names))]
        except RuntimeError as e:
            return summarize([("%s_is_made" % kind, str(e).splitlines())])
        missing = holds_its_files(program, companions, work)
        return summarize([
            ("%s_holds_its_files" % kind, missing),
            ("installed_program_runs", missing or runs(emulator + [program], crlf)),
        ] + extra)


if __name__ == "__main__":
    sys.exit(main())
