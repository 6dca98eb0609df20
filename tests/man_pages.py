#!/usr/bin/env python3
"""Renders each manual page as man would show it and fails on any warning
from the formatter.

usage: man_pages.py PAGE..."""

import os
import shutil
import subprocess
import sys

from common import summarize


def render(page):
    if shutil.which("man"):
        cmd = ["man", "--warnings", "-E", "UTF-8", "-l", page]
    else:
        cmd = ["groff", "-k", "-man", "-ww", "-z", "-Tutf8", page]
    env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="1", MANPAGER="cat", PAGER="cat")
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=60)
    problems = done.stderr.decode(errors="replace").splitlines()
    if done.returncode != 0:
        problems.insert(0, "%s exit status %d" % (cmd[0], done.returncode))
    elif not done.stdout.strip():
        problems.append("rendered nothing")
    return problems


def main():
    return summarize((os.path.relpath(page), render(page)) for page in sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
