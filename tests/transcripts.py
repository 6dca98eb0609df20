#!/usr/bin/env python3
"""Whole runs of the program: input bytes in, exact output bytes, standard
error and exit status out. One row per behaviour, each an entry of
"transcripts" in tests/cases.json; a huge input's run is also checked for
bounded memory.

usage: transcripts.py [--crlf] [EMULATOR...] PROGRAM [CASE...]"""

import os
import subprocess
import sys

from common import Skip, command, outcome, platform, run, summarize
from cases import TRANSCRIPTS, transcript
from texts import native

# A huge input's run may take this much more memory than a short run that
# reports on 12, as each huge row does: a program that keeps the word grows
# by its size. (Under node, the code of the first report alone, compiled as
# it first runs, takes 4 MiB.)
SLACK_KIB = 4096
SHORT = b"12 n"
# LeakSanitizer's check at exit takes memory of its own: measured runs go
# without it, and every row is still checked for leaks in its own run.
MEASURED = dict(os.environ, ASAN_OPTIONS=":".join(
    filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"])))


def check(cmd, crlf, name):
    row = transcript(name)
    where = platform(cmd, crlf)
    if where in row.skip_on:
        return Skip("%s: %s" % (where, row.skip_on[where]))
    want = native(row.want, crlf)
    problems = outcome(start(cmd, row.given, row.timeout, 4 * len(want) + 4096), want, row.ends)
    if isinstance(row.given, list):
        problems += bounded(cmd, row.given, row.timeout)
    return problems


def bounded(cmd, given, timeout):
    """The peak memory of a run of `given` against that of the short run,
    each the kernel's exact figure at the run's end."""
    short = run(cmd, SHORT, env=MEASURED)
    done = run(cmd, given, timeout=timeout, limit=1 << 16, env=MEASURED)
    if done.problem or short.problem:
        return ["memory not measured: " + (done.problem or short.problem)]
    grew = done.peak_kib - short.peak_kib
    return ["peak memory %d KiB, %d KiB more than a run that reports on 12"
            % (done.peak_kib, grew)] if grew > SLACK_KIB else []


def start(cmd, given, timeout, limit):
    """A run of the input, or of a special one: standard input a directory,
    not open at all, or a non-blocking pipe that holds 12 and then, still
    open, nothing."""
    if given == "directory":
        fd = os.open("/", os.O_RDONLY)
        try:
            return run(cmd, stdin=fd, timeout=timeout, limit=limit)
        finally:
            os.close(fd)
    if given == "closed":
        return run(cmd, stdin=subprocess.DEVNULL, timeout=timeout, limit=limit,
                   preexec=lambda: os.close(0))
    if given == "non-blocking":
        silent, speaker = os.pipe()
        os.write(speaker, b"12")
        os.set_blocking(silent, False)
        try:
            return run(cmd, stdin=silent, timeout=timeout, limit=limit)
        finally:
            os.close(silent)
            os.close(speaker)
    return run(cmd, given, timeout=timeout, limit=limit)


def main():
    cmd, crlf, names = command(names=TRANSCRIPTS)
    return summarize((name, lambda name=name: check(cmd, crlf, name)) for name in names)


if __name__ == "__main__":
    sys.exit(main())
