#!/usr/bin/env python3
"""The menu entry for Linux desktops: desktop-file-validate finds nothing in
it, and its own command, run as a desktop runs it in a terminal under a
UTF-8 locale (here a tmux pane), gives a dialogue whose accents read right
where luit is on the PATH, and still starts the program where it is not.

usage: desktop.py DESKTOP_FILE [EMULATOR...] PROGRAM"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from common import command, patience, summarize, usage
from texts import ENCODING, PROMPT, SUMMARY_HEAD, SUMMARY_MID

WAIT = 10  # seconds for each screen to show, times the emulator's patience
PROMPT_T = PROMPT.decode(ENCODING).strip()
SUMMARY_T = "2 3 4 6 " + (SUMMARY_HEAD + b"12" + SUMMARY_MID + b"4").decode(ENCODING)
# What each tool is packaged in, for a machine that lacks it.
PACKAGES = {"tmux": "tmux", "desktop-file-validate": "desktop-file-utils",
            "luit": "luit (on Debian 12: x11-utils)"}


def missing(tool):
    if shutil.which(tool):
        return []
    return ["needs %s: install the Debian package %s" % (tool, PACKAGES[tool])]


def exec_argv(entry):
    """The Exec key's words, unquoted by freedesktop's rules for desktop
    entries: a string value's escapes first, then the quoting of arguments."""
    with open(entry, encoding="utf-8") as f:
        (value,) = re.findall(r"^Exec=(.*)$", f.read(), re.M)
    value = re.sub(r"\\([sntr\\])", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r",
                                               "\\": "\\"}[m.group(1)], value)
    words = re.findall(r'"((?:\\.|[^"\\])*)"|(\S+)', value)
    return [re.sub(r'\\([`"$\\])', r"\1", q) if q else w for q, w in words]


def validated(entry):
    problems = missing("desktop-file-validate")
    if problems:
        return problems
    done = subprocess.run(["desktop-file-validate", entry], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=30)
    said = done.stdout.decode(errors="replace").strip()
    return [said or "desktop-file-validate failed"] if done.returncode or said else []


def dialogue(argv, path, prompt, summary, wait):
    """Runs the entry's command in a new tmux pane under a UTF-8 locale, with
    only `path` to find programs: the prompt, 12, the summary, then n and
    the pane closes. Returns the problems."""
    with tempfile.TemporaryDirectory() as work:
        tmux = [shutil.which("tmux"), "-S", os.path.join(work, "socket"), "-u"]
        env = {"PATH": path, "HOME": work, "LANG": "C.UTF-8", "TERM": "xterm-256color"}
        subprocess.run(tmux + ["new-session", "-d", "-x", "100", "-y", "10", "--"] + argv,
                       env=env, check=True, timeout=30)
        try:
            return screen_shows(tmux, prompt, wait) or (
                type_line(tmux, "12") or screen_shows(tmux, summary, wait)) or (
                type_line(tmux, "n") or ended(tmux, wait))
        finally:
            subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL, timeout=30)


def screen(tmux):
    done = subprocess.run(tmux + ["capture-pane", "-p"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=30)
    return done.stdout.decode("utf-8", errors="replace") if done.returncode == 0 else None


def screen_shows(tmux, text, wait):
    deadline = time.monotonic() + wait
    while True:
        shown = screen(tmux)
        if shown is not None and text in shown:
            return []
        if time.monotonic() > deadline:
            return ["waited %ds for %r; the screen shows:" % (wait, text)] + (
                ["  " + line for line in (shown or "(no pane)").rstrip().splitlines()])
        time.sleep(0.1)


def type_line(tmux, keys):
    subprocess.run(tmux + ["send-keys", keys, "Enter"], check=True, timeout=30)
    return []


def ended(tmux, wait):
    deadline = time.monotonic() + wait
    while screen(tmux) is not None:
        if time.monotonic() > deadline:
            return ["the pane is still open %ds after the answer n" % wait]
        time.sleep(0.1)
    return []


def main():
    if len(sys.argv) < 3 or not os.path.isfile(sys.argv[1]):
        usage("DESKTOP_FILE [EMULATOR...] PROGRAM")
    entry = sys.argv[1]
    cmd, _ = command(sys.argv[2:], "DESKTOP_FILE ")
    wait = WAIT * patience(cmd)
    with tempfile.TemporaryDirectory() as work:
        # The program by the name the entry runs, and sh, which runs it.
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        program = os.path.join(bin_dir, "osztok")
        with open(program, "w") as f:
            f.write("#!/bin/sh\nexec %s \"$@\"\n" % shlex.join(os.path.abspath(c) if os.sep in c
                                                             else c for c in cmd))
        os.chmod(program, 0o755)
        os.symlink(shutil.which("sh"), os.path.join(bin_dir, "sh"))
        argv = exec_argv(entry)
        system = bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
        need = missing("tmux")
        return summarize([
            ("entry_is_valid", validated(entry)),
            ("accents_right_through_luit",
             need + missing("luit") or dialogue(argv, system, PROMPT_T, SUMMARY_T, wait)),
            # Without luit the accents come out wrong: only their ASCII
            # neighbours are looked for.
            ("starts_without_luit",
             need or dialogue(argv, bin_dir, PROMPT_T[:16], SUMMARY_T[:19], wait)),
        ])


if __name__ == "__main__":
    sys.exit(main())
