#!/usr/bin/env python3
"""The dialogues of tests/cases.json through pipes, as a person would have
them: each entry is typed only once the prompt is there, each answer once
the question is there. A program that waits for input with its text still
unwritten fails here. And Ctrl-C at the prompt, on a Unix: SIGINT ends the
program by that signal (the shell's status 130), with nothing on standard
error.

usage: dialogue.py [--crlf] [EMULATOR...] PROGRAM [CASE...]"""

import signal
import sys

from common import Skip, command, converse, outcome, patience, platform, summarize
from cases import DIALOGUES, steps
from texts import PROMPT as P, native

WAIT = 5  # seconds for a piece of text to arrive


def main():
    cases = dict([(name + "_through_pipes", lambda cmd, crlf, name=name: played(cmd, crlf, name))
                  for name in DIALOGUES] + [("ctrl_c_ends_it_by_sigint", interrupted)])
    cmd, crlf, names = command(names=list(cases))
    return summarize((name, lambda name=name: cases[name](cmd, crlf)) for name in names)


def played(cmd, crlf, name):
    """The dialogue typed step by step; it ends with status 0, and nothing
    more arrives than what its steps wait for."""
    native_steps = [(native(arrives, crlf), typed) for arrives, typed in steps(name)]
    done = converse(cmd, native_steps, WAIT * patience(cmd))
    return outcome(done, b"".join(arrives for arrives, _ in native_steps), 0)


def interrupted(cmd, crlf):
    if platform(cmd, crlf):
        return Skip("on %s Ctrl-C is no SIGINT" % platform(cmd, crlf))
    # As a shell starts it, with SIGINT at its default, even where this test
    # runs with it ignored (in the background).
    done = converse(cmd, [(P, None)], WAIT * patience(cmd),
                    then=lambda proc: proc.send_signal(signal.SIGINT),
                    preexec=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    return outcome(done, P, signal.SIGINT)


if __name__ == "__main__":
    sys.exit(main())
