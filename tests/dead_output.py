#!/usr/bin/env python3
"""Output that cannot be written is a failure: a non-zero status with a
one-line diagnostic, and endless input into a dead output ends at once."""

import os
import subprocess
import sys
import tempfile

from common import command, show, summarize

WAIT = 10


def run(cmd, stdout, stdin=None, preexec=None):
    """Exit status and standard error; None for the status when it hangs.
    Without a given input, the program gets a whole dialogue."""
    feed = {"stdin": stdin} if stdin else {"input": b"12\nn\n"}
    # A file, not a pipe: a helper process of an emulator may keep a pipe open.
    with tempfile.TemporaryFile() as err:
        try:
            done = subprocess.run(cmd, **feed, stdout=stdout,
                                  stderr=err, preexec_fn=preexec, timeout=WAIT)
        except subprocess.TimeoutExpired:
            return None, b""
        err.seek(0)
        return done.returncode, err.read()


def full_device(cmd):
    with open("/dev/full", "wb") as full:
        return run(cmd, full)


def closed_stdout(cmd):
    return run(cmd, None, preexec=lambda: os.close(1))


def endless_input_into_full_device(cmd):
    with open("/dev/full", "wb") as full:
        endless = subprocess.Popen(["yes", "abc"], stdout=subprocess.PIPE)
        try:
            return run(cmd, full, stdin=endless.stdout)
        finally:
            endless.kill()
            endless.wait()
            endless.stdout.close()


def main():
    cmd, _ = command()
    cases = [
        ("full_device_fails", full_device),
        ("closed_stdout_fails", closed_stdout),
        ("endless_input_into_full_device_ends", endless_input_into_full_device),
    ]
    return summarize((name, judge(*case(cmd))) for name, case in cases)


def judge(status, err):
    if status is None:
        return ["hung for %ds" % WAIT]
    if status == 0:
        return ["exit status 0, expected a failure"]
    if err.count(b"\n") != 1 or not err.endswith(b"\n"):
        return ["expected a one-line diagnostic, got " + show(err)]
    return []


if __name__ == "__main__":
    sys.exit(main())
