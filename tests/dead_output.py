#!/usr/bin/env python3
"""Output that cannot be written is a failure wherever it happens: a non-zero
status with a one-line diagnostic that names the cause, and the run ends at
once rather than going on or waiting for input."""

import os
import resource
import select
import signal
import subprocess
import sys
import tempfile
import time

from common import (PROMPT as P, WRITE_ERROR, Run, command, diagnostic, native, report, run, show,
                    summarize)

WAIT = 10
R12 = report(12, [2, 3, 4, 6])
DIALOGUE = b"12\ni\n" * 20 + b"12\nn\n"
FILE_LIMIT = 100  # bytes: the output dies inside the second report


def full_device(cmd, crlf):
    with open("/dev/full", "wb") as full:
        return run(cmd, DIALOGUE, stdout=full, timeout=WAIT)


def closed_stdout(cmd, crlf):
    return run(cmd, DIALOGUE, stdout=subprocess.DEVNULL, preexec=lambda: os.close(1), timeout=WAIT)


def endless_input_into_full_device(cmd, crlf):
    with open("/dev/full", "wb") as full:
        endless = subprocess.Popen(["yes", "abc"], stdout=subprocess.PIPE)
        try:
            return run(cmd, stdin=endless.stdout, stdout=full, timeout=WAIT)
        finally:
            endless.kill()
            endless.wait()
            endless.stdout.close()


def full_device_with_silent_input(cmd, crlf):
    """The input stays open and says nothing: only a program that waits for
    it before it looks at its output hangs here."""
    silent, speaker = os.pipe()
    try:
        with open("/dev/full", "wb") as full:
            return run(cmd, stdin=silent, stdout=full, timeout=WAIT)
    finally:
        os.close(silent)
        os.close(speaker)


def file_size_limit_mid_dialogue(cmd, crlf):
    """The output file takes the first report and part of the second."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_LIMIT, FILE_LIMIT))

    with tempfile.TemporaryFile() as out:
        done = run(cmd, DIALOGUE, stdout=out, preexec=limit, timeout=WAIT)
        out.seek(0)
        done.out = out.read()
    done.want = native(P + R12 + P + R12, crlf)[:FILE_LIMIT]
    return done


def reader_leaves(cmd, crlf, ignore_sigpipe=True):
    """The reader takes the first report, then closes the pipe; the next
    entry makes the program write into it."""
    done = run_interactively(cmd, native(P + R12, crlf), b"i\n12\nn\n",
                             (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
                             if ignore_sigpipe else None)
    done.want = native(P + R12, crlf)
    return done


def reader_leaves_sigpipe_default(cmd, crlf):
    if crlf:
        return "Windows has no SIGPIPE: there a closed pipe is the write error above"
    done = reader_leaves(cmd, crlf, ignore_sigpipe=False)
    done.killed_by = signal.SIGPIPE
    return done


def run_interactively(cmd, first, then, preexec):
    """Types 12, reads what comes up to the length of `first`, closes the
    output pipe and types `then`."""
    done = Run()
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err,
                                preexec_fn=preexec)
        try:
            proc.stdin.write(b"12\n")
            proc.stdin.flush()
            deadline = time.monotonic() + WAIT
            while len(done.out) < len(first):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([proc.stdout], [], [], left)[0]:
                    break
                chunk = os.read(proc.stdout.fileno(), len(first) - len(done.out))
                if not chunk:
                    break
                done.out += chunk
            proc.stdout.close()
            try:
                proc.stdin.write(then)
                proc.stdin.close()
            except BrokenPipeError:
                pass
            done.status = proc.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            done.problem = "hung for %ds" % WAIT
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        err.seek(0)
        done.err = err.read()
    return done


CASES = [
    full_device,
    closed_stdout,
    endless_input_into_full_device,
    full_device_with_silent_input,
    file_size_limit_mid_dialogue,
    reader_leaves,
    reader_leaves_sigpipe_default,
]


def judge(done):
    if isinstance(done, str):
        return done  # why the case was skipped
    if done.problem:
        return [done.problem] + done.stderr_lines()
    problems = []
    killed_by = getattr(done, "killed_by", None)
    if killed_by:
        if done.status != -killed_by:
            problems.append("exit status %s, expected death by signal %d" % (done.status, killed_by))
        if done.err:
            problems.append("expected nothing on standard error")
    else:
        if done.status in (0, None) or done.status < 0:
            problems.append("exit status %s, expected a failure" % done.status)
        if not diagnostic(done.err, WRITE_ERROR):
            problems.append("expected one line on standard error: %s and a cause" % show(WRITE_ERROR))
    want = getattr(done, "want", None)
    if want is not None and done.out != want:
        problems += ["output differs", "  got:      " + show(done.out), "  expected: " + show(want)]
    return problems + (done.stderr_lines() if problems else [])


def main():
    cmd, crlf = command()
    return summarize((case.__name__, judge(case(cmd, crlf))) for case in CASES)


if __name__ == "__main__":
    sys.exit(main())
