#!/usr/bin/env python3
"""The dialogues of tests/cases.json through pipes, as a person would have
them: each entry is typed only once the prompt is there, each answer once
the question is there. A program that waits for input with its text still
unwritten fails here. And Ctrl-C at the prompt, on a Unix: SIGINT ends the
program by that signal (the shell's status 130), with nothing on standard
error."""

import signal
import subprocess
import sys
import tempfile

from common import (Fault, Skip, apart, command, emulated, expect, expect_end, patience, platform,
                    show, summarize, type_in)
from cases import DIALOGUES, steps
from texts import PROMPT as P, native

WAIT = 5  # seconds for a piece of text to arrive


def main():
    cmd, crlf = command()
    return summarize([(name + "_through_pipes", lambda name=name: converse(cmd, crlf, steps(name)))
                      for name in DIALOGUES] +
                     [("ctrl_c_ends_it_by_sigint", lambda: interrupted(cmd, crlf))])


def converse(cmd, crlf, steps):
    with tempfile.TemporaryFile() as err:
        problems = converse_into(cmd, crlf, steps, err)
        err.seek(0)
        said, emulator_said = apart(err.read()) if emulated(cmd) else (err.read(), b"")
    if said:
        problems += ["unexpected standard error: " + show(said)]
    if problems and emulator_said:
        problems += ["the emulator said: " + show(emulator_said)]
    return problems


def converse_into(cmd, crlf, steps, err):
    wait = WAIT * patience(cmd)
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=err)
    try:
        for arrives, typed in steps:
            expect(proc, native(arrives, crlf), wait)
            type_in(proc, typed)
        expect_end(proc, wait)
        status = proc.wait(timeout=wait)
        if status != 0:
            raise Fault("exit status %d, expected 0" % status)
    except (Fault, subprocess.TimeoutExpired, BrokenPipeError) as e:
        return [str(e)]
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
    return []


def interrupted(cmd, crlf):
    if platform(cmd, crlf):
        return Skip("on %s Ctrl-C is no SIGINT" % platform(cmd, crlf))
    wait = WAIT * patience(cmd)
    # As a shell starts it, with SIGINT at its default, even where this test
    # runs with it ignored (in the background).
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    try:
        expect(proc, P, wait)
        proc.send_signal(signal.SIGINT)
        status = proc.wait(timeout=wait)
    except (Fault, subprocess.TimeoutExpired) as e:
        return [str(e)]
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        said = proc.stderr.read()
        for pipe in (proc.stdin, proc.stdout, proc.stderr):
            pipe.close()
    problems = [] if status == -signal.SIGINT else ["exit status %d, expected death by SIGINT" % status]
    return problems + (["unexpected standard error: " + show(said)] if said else [])


if __name__ == "__main__":
    sys.exit(main())
