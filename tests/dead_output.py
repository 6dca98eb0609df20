#!/usr/bin/env python3
"""Output that cannot be written is a failure wherever it happens: status 1
with a one-line diagnostic that names the cause, and the run ends at once
rather than going on or waiting for input; or, where the system's signal for
it is left at its default (SIGPIPE, SIGXFSZ), death by that signal with
nothing on standard error. Each case returns its run, the exact output and
how the run must end, for the judge that every suite shares.

usage: dead_output.py [--crlf] [EMULATOR...] PROGRAM [CASE...]"""

import os
import signal
import subprocess
import sys
import tempfile

from common import (WASM, Fault, Run, Skip, apart, command, emulated, expect, outcome, patience,
                    platform, run, summarize, type_in)
from texts import PROMPT as P, QUESTION, WRITE_ERROR, native, report

try:
    import resource
except ImportError:  # not a Unix
    resource = None

WAIT = 10
R12 = report(12, [2, 3, 4, 6])
DIALOGUE = b"12\ni\n" * 20 + b"12\nn\n"
ENDLESS = 1 << 40  # times a line is fed: more than any run reads


# What a case needs from the system; where it is missing, the case is skipped.
HAVE = {
    "/dev/full": os.path.exists("/dev/full"),
    "a file size limit": bool(resource) and hasattr(resource, "RLIMIT_FSIZE")
    and hasattr(signal, "SIGXFSZ"),
    "SIGPIPE": hasattr(signal, "SIGPIPE"),
}


def needs(what):
    def mark(case):
        case.needs = what
        return case
    return mark


@needs("/dev/full")
def full_device(cmd, crlf):
    with open("/dev/full", "wb") as full:
        return run(cmd, DIALOGUE, stdout=full, timeout=WAIT), b"", WRITE_ERROR


def closed_stdout(cmd, crlf):
    if platform(cmd, crlf) == WASM:
        return Skip("node opens /dev/null on a closed descriptor 1 as it starts")
    return (run(cmd, DIALOGUE, stdout=subprocess.DEVNULL, preexec=lambda: os.close(1),
                timeout=WAIT), b"", WRITE_ERROR)


@needs("/dev/full")
def endless_input_into_full_device(cmd, crlf):
    with open("/dev/full", "wb") as full:
        return run(cmd, [(b"abc\n", ENDLESS)], stdout=full, timeout=WAIT), b"", WRITE_ERROR


@needs("/dev/full")
def full_device_with_silent_input(cmd, crlf):
    """The input stays open and says nothing: only a program that waits for
    it before it looks at its output hangs here."""
    silent, speaker = os.pipe()
    try:
        with open("/dev/full", "wb") as full:
            return run(cmd, stdin=silent, stdout=full, timeout=WAIT), b"", WRITE_ERROR
    finally:
        os.close(silent)
        os.close(speaker)


def file_size_limit(cmd, crlf, given, writes, size, hold=False, ignored=True):
    """The output file takes only the first `size` bytes of what the program
    `writes` for `given`, or, where `size` is text, what comes before its
    last occurrence; with `hold`, the input then stays open and silent.
    SIGXFSZ is ignored, so that the write fails, unless told otherwise: at
    its default the signal ends the program.

    Under Wine the limit must reach the program only: its server has to be
    up already (ctest starts one that outlives every row), since a server
    that this run started would be its child, inherit the limit and die."""
    want = native(P + writes, crlf)
    if isinstance(size, bytes):
        size = want.rindex(native(size, crlf))

    def limit():
        if ignored:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))

    with tempfile.TemporaryFile() as out:
        done = run(cmd, given, stdout=out, preexec=limit, timeout=WAIT, hold=hold)
        out.seek(0)
        done.out = out.read()
    return done, want[:size], WRITE_ERROR if ignored else signal.SIGXFSZ


@needs("a file size limit")
def file_size_limit_mid_dialogue(cmd, crlf):
    """The output file takes the first report and part of the second."""
    return file_size_limit(cmd, crlf, DIALOGUE, R12 + P + R12, 100)


@needs("a file size limit")
def file_size_limit_at_the_last_line_end(cmd, crlf):
    """The input ends at the question; the line end written then is the one
    write that fails."""
    return file_size_limit(cmd, crlf, b"12\n", R12 + b"\n", b"\n")


@needs("a file size limit")
def file_size_limit_sigxfsz_default(cmd, crlf):
    """As most programs are run: the signal, not the failed write, ends it."""
    if crlf:
        return Skip("Windows has no SIGXFSZ: there a full file is the write error above")
    if platform(cmd, crlf) == WASM:
        return Skip("node ignores SIGXFSZ: there a full file is the write error above")
    return file_size_limit(cmd, crlf, DIALOGUE, R12 + P + R12, 100, ignored=False)


@needs("a file size limit")
def file_size_limit_at_the_question_with_silent_input(cmd, crlf):
    """The output dies just before the question; the input stays open and
    says nothing, so only a program that checks its output before it waits
    ends."""
    return file_size_limit(cmd, crlf, b"12\n", R12, QUESTION, hold=True)


def reader_leaves(cmd, crlf, ignore_sigpipe=True):
    """The reader takes the first report, then closes the pipe; the next
    entry makes the program write into it."""
    done = Run()
    wait = WAIT * patience(cmd)
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err,
                                preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
                                if ignore_sigpipe else None)
        try:
            type_in(proc, b"12\n")
            expect(proc, native(P + R12, crlf), wait)
            proc.stdout.close()
            try:
                type_in(proc, b"i\n12\nn\n")
            except BrokenPipeError:
                pass
            done.status = proc.wait(timeout=wait)
        except Fault as e:
            done.problem = str(e)
        except subprocess.TimeoutExpired:
            done.problem = "hung for %ds" % wait
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            try:
                proc.stdin.close()
            except BrokenPipeError:  # what was typed last never went in
                pass
        err.seek(0)
        done.err = err.read()
        if emulated(cmd):
            done.err, done.emulator_said = apart(done.err)
    return done, b"", WRITE_ERROR if ignore_sigpipe else signal.SIGPIPE


@needs("SIGPIPE")
def reader_leaves_sigpipe_default(cmd, crlf):
    if crlf:
        return Skip("Windows has no SIGPIPE: there a closed pipe is the write error above")
    if platform(cmd, crlf) == WASM:
        return Skip("node ignores SIGPIPE: there a closed pipe is the write error above")
    return reader_leaves(cmd, crlf, ignore_sigpipe=False)


CASES = [
    full_device,
    closed_stdout,
    endless_input_into_full_device,
    full_device_with_silent_input,
    file_size_limit_mid_dialogue,
    file_size_limit_sigxfsz_default,
    file_size_limit_at_the_last_line_end,
    file_size_limit_at_the_question_with_silent_input,
    reader_leaves,
    reader_leaves_sigpipe_default,
]


def judge(made):
    """A Skip as it is; else the run, judged with what it must give."""
    return made if isinstance(made, Skip) else outcome(*made)


def main():
    cases = {case.__name__: case for case in CASES}
    cmd, crlf, names = command(names=list(cases))
    return summarize((name, lambda case=cases[name]: skipped(case) or judge(case(cmd, crlf)))
                     for name in names)


def skipped(case):
    """A Skip where the case cannot be made on this system, or None."""
    what = getattr(case, "needs", None)
    return None if what is None or HAVE[what] else Skip("no %s here" % what)


if __name__ == "__main__":
    sys.exit(main())
