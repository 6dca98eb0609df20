#!/usr/bin/env python3
"""The Windows program in a real console (under Wine: Wine in a terminal):
the console reads the program's bytes as code page 1250 while it runs, and
has its own page back afterwards, however the program ends. Output to a
pipe leaves the page alone. A helper program runs it in the same console
and reports the console's output code page before, while and after.

usage: console.py PROBE [--crlf] [EMULATOR...] PROGRAM [CASE...]"""

import fcntl
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time
import tty

from common import chosen, need, runner, summarize, usage
from texts import PROMPT, QUESTION

WAIT = 30  # seconds for a whole run, Wine's start included
# The screen comes with escape sequences between the letters, and with cursor
# moves for blanks: so wait for words without blanks, escapes taken out, and
# for the plain ASCII end of a word, which reads the same in any code page.
ESCAPE = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


def shown_end(text):
    return re.search(rb"[\x21-\x7e]+$", text.split()[-1]).group()


PROMPT_END, QUESTION_END = shown_end(PROMPT), shown_end(QUESTION)
# A step that waits for this waits until the helper has seen page 1250 as
# well: keys typed before then could end the program before a busy machine
# lets the helper look.
SEEN_1250 = "page 1250 seen"


def windows_path(path, emulator):
    """A path as the Windows program sees it: under Wine, on drive Z:."""
    path = os.path.abspath(path)
    return "Z:" + path.replace("/", "\\") if emulator else path


def in_console(cmd, steps, seen_file):
    """Runs cmd in a new terminal, sending each step's keys once all that it
    waits for has shown, and kills whatever it left running. Returns the
    problems."""
    master, slave = os.openpty()
    # Raw from the start, as Wine's console sets it once it reads: keys typed
    # before then would otherwise be cooked (Enter turned into a line feed).
    tty.setraw(slave)
    # Its own session, with the terminal as its controlling one, so that
    # Ctrl-C reaches it and nothing else; Wine's console starts on 437 here.
    proc = subprocess.Popen(cmd, stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
                            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0),
                            env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
    os.close(slave)
    screen = b""
    deadline = time.monotonic() + WAIT
    try:
        for shows, keys in steps:
            while not all(seen(seen_file) if text == SEEN_1250 else text in ESCAPE.sub(b"", screen)
                          for text in shows):
                left = deadline - time.monotonic()
                if left <= 0 or proc.poll() is not None:
                    return ["%r never showed; the screen: %r" % (shows, screen[-300:])]
                if select.select([master], [], [], min(left, 0.1))[0]:
                    try:
                        screen += os.read(master, 4096)
                    except OSError:  # the terminal has closed
                        pass
            screen = b""
            os.write(master, keys)
        try:
            status = proc.wait(timeout=max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            return ["still running after %ds" % WAIT]
        return [] if status == 0 else ["exit status %d; the screen: %r" % (status, screen[-300:])]
    finally:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
        os.close(master)


def seen(seen_file):
    try:
        with open(seen_file) as f:
            return "1250" in f.read().split()
    except FileNotFoundError:
        return False


# (name, whether the program's standard streams are pipes, the steps: what
# must show, then the keys typed; Enter arrives as CR)
CASES = [
    ("dialogue_to_its_end", False,
     [((PROMPT_END, SEEN_1250), b"12\r"), ((QUESTION_END,), b"n\r")]),
    ("ctrl_c_at_the_prompt", False, [((PROMPT_END, SEEN_1250), b"\x03")]),
    ("output_to_a_pipe", True, []),
]


def judge(report, piped):
    """Problems with a report "before B during P,P,... after A"."""
    try:
        _, before, _, during, _, after = report.split()
        seen = during.split(",")
    except ValueError:
        return ["no report from the helper: %r" % report]
    if before == "1250":
        return ["the console started on 1250: nothing to show"]
    problems = []
    if piped and seen != [before]:
        problems.append("the page changed with output to a pipe: %s" % report)
    if not piped and "1250" not in seen:
        problems.append("the page was never 1250 while the program ran: %s" % report)
    if after != before:
        problems.append("the page was not restored: %s" % report)
    return problems


def check(probe, program, emulator, piped, steps):
    with tempfile.TemporaryDirectory() as work:
        report = os.path.join(work, "report")
        cmd = emulator + [probe, windows_path(report, emulator)] + (["--pipe"] if piped else []) \
            + [windows_path(program, emulator)]
        problems = in_console(cmd, steps, report + ".seen")
        if problems or not os.path.exists(report):
            return problems or ["the helper wrote no report"]
        with open(report) as f:
            return judge(f.read(), piped)


def main():
    text = "PROBE [--crlf] [EMULATOR...] PROGRAM [CASE...]"
    cases = {name: (piped, steps) for name, piped, steps in CASES}
    words, names = chosen(sys.argv[2:], list(cases), "PROBE ")
    args, _ = runner(words)
    if not args:
        usage(text)
    probe = sys.argv[1]
    *emulator, program = args
    need(text, files=[probe, program], programs=emulator[:1])
    return summarize((name, lambda name=name: check(probe, program, emulator, *cases[name]))
                     for name in names)


if __name__ == "__main__":
    sys.exit(main())
