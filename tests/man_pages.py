#!/usr/bin/env python3
"""Renders each manual page as man would show it, 80 columns wide: any
warning from the formatter fails, and so does a line wider than 80 columns
(a literal example is not wrapped) or one whose words justification spread
apart (the pages are left-aligned). Pages may be gzipped, as installed.

usage: man_pages.py PAGE..."""

import gzip
import os
import re
import shutil
import subprocess
import sys

from common import need, summarize, usage

WIDTH = 80
# Two blanks or more between words, but after a sentence's end, where groff
# puts two (the end may be followed by a closing bracket or quote); a .TP
# tag's gap, after the lone tag, ends where its paragraph's next line
# starts (a column that differs between groff's versions).
GAP = re.compile(r"[^\s.!?)\]\"'*”’] {2,}(?=\S)")


def render(page):
    """man where it is there; else (a minimal system or build chroot) groff
    itself, with the same warnings, which man would have run."""
    env = dict(os.environ, MANWIDTH=str(WIDTH), MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
    if shutil.which("man"):
        cmd, given = ["man", "--warnings", "-E", "UTF-8", "-l", page], None
    elif not shutil.which("groff"):
        return ["neither man nor groff is here: install the Debian package man-db or groff-base"]
    else:
        cmd = ["groff", "-k", "-man", "-ww", "-Tutf8", "-rLL=%dn" % WIDTH, "-P-cbou"]
        opener = gzip.open if page.endswith(".gz") else open
        with opener(page, "rb") as f:
            given = f.read()
    print("note: %s rendered with %s" % (os.path.basename(page), cmd[0]), flush=True)
    done = subprocess.run(cmd, input=given, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, timeout=60)
    problems = done.stderr.decode(errors="replace").splitlines()
    if done.returncode != 0:
        problems.insert(0, "%s exit status %d" % (cmd[0], done.returncode))
    text = done.stdout.decode(errors="replace")
    if not text.strip():
        problems.append("rendered nothing")
    lines = text.splitlines()
    problems += ["%d columns: %s" % (len(line), line) for line in lines if len(line) > WIDTH]
    # Not the heading and the footer, which groff spreads on purpose.
    body = [line for line in lines if line.strip()][1:-1]
    problems += ["words spread apart: %s" % line for line, after in zip(body, body[1:] + [""])
                 if any(not tag_gap(line, m, after) for m in GAP.finditer(line))]
    return problems


def tag_gap(line, gap, after):
    indent = len(after) - len(after.lstrip())
    return len(line[:gap.start() + 1].split()) == 1 and gap.end() == indent


def main():
    pages = sys.argv[1:]
    if not pages or not all(re.search(r"\.[1-9](\.gz)?$", p) for p in pages):
        usage("PAGE... (each named NAME.1 or NAME.1.gz)")
    need("PAGE... (each named NAME.1 or NAME.1.gz)", files=pages)
    return summarize((page, render(page)) for page in pages)


if __name__ == "__main__":
    sys.exit(main())
