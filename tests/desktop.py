#!/usr/bin/env python3
"""The menu entry for Linux desktops: desktop-file-validate finds nothing in
it, it asks for a terminal, its icon is there (at least the 48x48 PNG that
the icon theme must have), and its own command, run as a desktop runs it in
a terminal under a UTF-8 locale (here a tmux pane), gives a dialogue whose
accents read right where luit is on the PATH, and where it is not, starts
the program after lines that say why the accents are wrong, whom to ask
and which package holds luit, and a blank line. Either way the window
stays, with the result, until Enter.

usage: desktop.py DESKTOP_FILE [EMULATOR...] PROGRAM"""

import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from common import command, need, patience, summarize, usage
from texts import ENCODING, PROMPT, SUMMARY_HEAD, SUMMARY_MID

WAIT = 10  # seconds for each screen to show, times the emulator's patience
PROMPT_T = PROMPT.decode(ENCODING).strip()
SUMMARY_T = "2 3 4 6 " + (SUMMARY_HEAD + b"12" + SUMMARY_MID + b"4").decode(ENCODING)
# The entry's own words, in UTF-8: where luit is missing, each line within
# a terminal's 80 columns, and at the end.
NO_LUIT = "\n".join([
    "A luit program nincs telepítve, ezért az ékezetes betűk hibásan jelennek meg.",
    "Kérje meg a tanárát vagy a rendszergazdát, hogy telepítse.",
    "A luit Debian 12-n az x11-utils, újabb kiadásokon a luit csomagban van."])
# A blank line parts them from the program's first line, whose accents
# come out wrong: its ASCII start is looked for.
NO_LUIT_THEN_PROMPT = NO_LUIT + "\n\n" + PROMPT_T[:16]
PRESS_ENTER = "Az ablak bezárásához nyomja meg az Entert."
# What each tool is packaged in, for a machine that lacks it.
PACKAGES = {"tmux": "tmux", "desktop-file-validate": "desktop-file-utils", "sh": "dash",
            "luit": "luit (on Debian 12: x11-utils)"}


def missing(tool):
    if shutil.which(tool):
        return []
    return ["needs %s: install the Debian package %s" % (tool, PACKAGES[tool])]


def keys(entry):
    with open(entry, encoding="utf-8") as f:
        return dict(re.findall(r"^([A-Za-z]+)=(.*)$", f.read(), re.M))


def in_a_terminal(entry):
    said = keys(entry).get("Terminal")
    return [] if said == "true" else ["Terminal=%s: the program needs a terminal" % said]


def icon(entry):
    """The icon the entry names, beside it (the source tree) or in the hicolor
    theme of the folder it is installed in: there must be a 48x48 PNG."""
    name = keys(entry).get("Icon", "")
    here = os.path.dirname(os.path.abspath(entry))
    places = [os.path.join(here, name + ".png"),
              os.path.join(here, "..", "icons", "hicolor", "48x48", "apps", name + ".png")]
    found = [p for p in places if os.path.isfile(p)]
    if not found:
        return ["Icon=%s: no %s.png beside the entry or in its icons/hicolor/48x48/apps"
                % (name, name)]
    with open(found[0], "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", head[16:24]) != (48, 48):
        return ["%s is not a 48x48 PNG" % found[0]]
    return []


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


def dialogue(argv, path, steps, wait):
    """Runs the entry's command in a new tmux pane under a UTF-8 locale, with
    only `path` to find programs: each step's text shows, then its keys are
    typed; then the line that asks for Enter shows, the pane stays, and
    Enter closes it. Returns the problems."""
    with tempfile.TemporaryDirectory() as work:
        tmux = [shutil.which("tmux"), "-S", os.path.join(work, "socket"), "-u"]
        env = {"PATH": path, "HOME": work, "LANG": "C.UTF-8", "TERM": "xterm-256color"}
        started = subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "10", "--"] + argv,
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 timeout=30)
        if started.returncode != 0:
            return ["tmux could not open a terminal (is /dev/pts mounted?): "
                    + started.stdout.decode(errors="replace").strip()]
        try:
            for shows, typed in steps:
                problems = screen_shows(tmux, shows, wait) or send(tmux, typed)
                if problems:
                    return problems
            return screen_shows(tmux, PRESS_ENTER, wait) or still_open(tmux) or (
                send(tmux, ["Enter"]) or ended(tmux, wait))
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


def send(tmux, keys):
    subprocess.run(tmux + ["send-keys"] + keys, check=True, timeout=30)
    return []


def still_open(tmux):
    """The pane waits for Enter, and does not close by itself."""
    time.sleep(0.5)
    return [] if screen(tmux) is not None else ["the pane closed before Enter"]


def ended(tmux, wait):
    deadline = time.monotonic() + wait
    while screen(tmux) is not None:
        if time.monotonic() > deadline:
            return ["the pane is still open %ds after Enter" % wait]
        time.sleep(0.1)
    return []


def main():
    text = "DESKTOP_FILE [--crlf] [EMULATOR...] PROGRAM"
    if len(sys.argv) < 3:
        usage(text)
    entry = sys.argv[1]
    need(text, files=[entry])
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
        need_sh = missing("sh")
        if not need_sh:
            os.symlink(shutil.which("sh"), os.path.join(bin_dir, "sh"))
        argv = exec_argv(entry)
        system = bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
        need_tools = missing("tmux") + need_sh
        return summarize([
            ("entry_is_valid", validated(entry)),
            ("entry_asks_for_a_terminal", in_a_terminal(entry)),
            ("entry_has_its_icon", icon(entry)),
            ("accents_right_through_luit", need_tools + missing("luit") or dialogue(
                argv, system, [(PROMPT_T, ["12", "Enter"]), (SUMMARY_T, ["n", "Enter"])], wait)),
            # Without luit the accents come out wrong: only their ASCII
            # neighbours are looked for, after the lines that say why.
            ("starts_without_luit_and_says_why", need_tools or dialogue(
                argv, bin_dir, [(NO_LUIT_THEN_PROMPT, ["12", "Enter"]),
                                (SUMMARY_T[:19], ["n", "Enter"])], wait)),
            # Through luit, Ctrl-C reaches the program alone anyway.
            ("ctrl_c_stops_the_program_not_the_window", need_tools or dialogue(
                argv, bin_dir, [(NO_LUIT_THEN_PROMPT, ["C-c"])], wait)),
        ])


if __name__ == "__main__":
    sys.exit(main())
