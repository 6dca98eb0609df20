#!/usr/bin/env python3
"""What the documents say of the program, held against the program: every
program text a document quotes is the program's current text, and every
example whose output a document shows gives that output, byte for byte
once decoded, when it is run. The manual pages are read from their source,
with groff's requests and escapes undone.

usage: documents.py SOURCE_DIR [--crlf] [EMULATOR...] PROGRAM"""

import os
import re
import subprocess
import sys

from common import command, outcome, run, summarize, usage
from texts import (COMPLAINT, ENCODING, PROMPT, QUESTION, READ_ERROR, SUMMARY_HEAD, SUMMARY_MID,
                   WRITE_ERROR, native)


def text(data):
    return data.decode(ENCODING)


PROMPT_T, QUESTION_T = text(PROMPT), text(QUESTION)
# The texts a document quotes, as it quotes them: without the trailing blank
# or line end, the summary with its number and count as n and k.
QUOTABLE = [text(t).strip() for t in (PROMPT, COMPLAINT, QUESTION)] + [
    text(SUMMARY_HEAD + b"n" + SUMMARY_MID + b"k")]
# What each document must show of the program; each also runs its examples.
MAN_SHOWS = QUOTABLE + [text(READ_ERROR), text(WRITE_ERROR)]
DOCUMENTS = [
    ("README.md", [], "markdown"),
    ("man/osztok.1.in", MAN_SHOWS, "man"),
    ("man/osztok.hu.1.in", MAN_SHOWS, "man"),
    ("windows/OLVASSEL.txt.in", QUOTABLE[:3], "plain"),
]
QUOTE = re.compile(r"„([^”]*)”|“([^”]*)”|\"([^\"\n]*)\"")
# What the documents quote that the program does not write: Windows' own
# texts, the English glosses of the program's, and what a user types.
OTHERS = {
    "Összes kibontása…", "Kibontás", "A másik lehetőség", "Alkalmazás", "A Windows megvédte a számítógépet",
    "További információ", "Futtatás mindenképp", "Megnyitás a terminálban",
    "Extract All…", "More info", "Run anyway", "Open in Terminal",
    "wrong number format", "the input cannot be read", "the output cannot be written", "igen",
}

# groff's escapes in the pages, as the reader sees them; any other fails,
# so that none is misread.
ESCAPES = {"fB": "", "fI": "", "fR": "", "fP": "", "-": "-", " ": " ", "&": "", "e": "\\",
           "(Bq": "„", "(lq": "“", "(rq": "”", "(aq": "'", "(rs": "\\", "[uFFFD]": "\ufffd"}
ESCAPE = re.compile(r"\\(f.|\(..|\[[^]]*\]|.)")
# Requests whose arguments are shown in alternating fonts, run together;
# .B and .I show theirs separated by blanks.
ALTERNATING = {"BR", "RB", "BI", "IB", "IR", "RI"}


def unescape(line, where):
    def one(m):
        if m.group(1) not in ESCAPES:
            raise ValueError("%s: an escape this test does not know: \\%s" % (where, m.group(1)))
        return ESCAPES[m.group(1)]
    return ESCAPE.sub(one, line)


def arguments(rest):
    """A request's arguments: separated by blanks, a quoted one may hold them."""
    args = []
    for m in re.finditer(r'"([^"]*)"?|((?:\\.|[^ \\])+)', rest):
        args.append(m.group(1) if m.group(1) is not None else m.group(2))
    return args


def man_lines(source, where):
    """The page's text, line by line, as (line, in_example, number in the
    source): requests that only lay out are dropped, and those that show
    text give it."""
    lines, example = [], False
    page = where
    for number, line in enumerate(source.splitlines(), 1):
        where = "%s:%d" % (page, number)
        if line.startswith(".\\\"") or line.startswith("'\\\""):
            continue
        if line.startswith("."):
            name, _, rest = line[1:].partition(" ")
            if name == "nf":
                example = True
            elif name == "fi":
                example = False
            elif name in ("B", "I", "SH", "SS"):
                lines.append((unescape(" ".join(arguments(rest)), where), example, number))
            elif name in ALTERNATING:
                lines.append((unescape("".join(arguments(rest)), where), example, number))
            elif name in ("TP", "PP", "RS", "RE", "TH", "nh", "LP", "P"):
                lines.append(("", False, number))
            else:
                raise ValueError("%s: a request this test does not know: .%s" % (where, name))
            continue
        lines.append((unescape(line, where), example, number))
    return lines


def examples_and_prose(path, kind):
    """The examples a document shows, each as (its first line's number in
    the source, its lines), and its prose as (number, line) pairs."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    where = os.path.basename(path)
    if kind == "man":
        lines = man_lines(source, where)
        blocks, prose, previous = [], [], False
        for line, example, number in lines:
            if example:
                if not previous:
                    blocks.append((number, []))
                blocks[-1][1].append(line)
            else:
                prose.append((number, line))
            previous = example
        return blocks, prose
    if kind == "markdown":
        found = [(m.start(1), m.group(1).splitlines())
                 for m in re.finditer(r"^```[a-z]*\n(.*?)^```$", source, re.M | re.S)]
    else:
        # Plain text: an example is a run of lines indented by four blanks.
        found = [(m.start(), [line[4:] for line in m.group(0).rstrip("\n").split("\n")])
                 for m in re.finditer(r"^    .*\n(?:    .*\n|\n(?=    ))*", source, re.M)]
    return [(source.count("\n", 0, at) + 1, lines) for at, lines in found
            if any(PROMPT_T.strip() in line for line in lines)], list(enumerate(source.splitlines(), 1))


def flattened(prose):
    """The prose as one line, blanks folded, and where each source line
    starts in it, to name the line of a find."""
    flat, starts = [], []
    at = 0
    for number, line in prose:
        words = " ".join(line.split())
        if words:
            starts.append((at, number))
            flat.append(words)
            at += len(words) + 1
    return " ".join(flat), starts


def line_at(starts, offset):
    return [number for at, number in starts if at <= offset][-1]


# The summary as the program writes it for one number: a quote of it may
# give the number and the count.
SUMMARY = re.compile(re.escape(text(SUMMARY_HEAD)) + r"\d+" + re.escape(text(SUMMARY_MID)) + r"\d+")


def texts_problems(name, prose, shows):
    """Every quotation is the program's text or one of OTHERS, so that a copy
    of a text the program no longer writes fails whatever it says; and the
    document shows the texts it must."""
    flat, starts = flattened(prose)
    problems = []
    for m in QUOTE.finditer(flat):
        said = next(g for g in m.groups() if g is not None)
        if said not in QUOTABLE and said not in OTHERS and not SUMMARY.fullmatch(said):
            problems.append("%s:%d: quotes %r, which is not the program's text (nor in OTHERS)"
                            % (name, line_at(starts, m.start()), said))
    return problems + ["does not show the program's text %r" % t for t in shows if t not in flat]


def dialogue(lines):
    """A dialogue as a terminal shows it: what is typed stands after the
    prompt or the question, and its Enter ends the line. The input, and the
    output the program must write."""
    typed, shown = [], []
    for line in lines:
        at = max((line.rindex(t) + len(t) for t in (PROMPT_T, QUESTION_T) if t in line),
                 default=len(line))
        if line[at:]:
            typed.append(line[at:] + "\n")
            shown.append(line[:at])
        else:
            shown.append(line + "\n")
    output = "".join(shown)
    # Nothing follows the last line: it ends where the example does.
    if shown and shown[-1].endswith("\n"):
        output = output[:-1]
    return "".join(typed).encode(), output


def piped(command, lines):
    """`printf '...' | osztok | iconv ...`: the input that printf makes, and
    the output shown below the command."""
    m = re.fullmatch(r"\$ (printf '[^']*') \| osztok \| iconv -f ISO-8859-2 -t UTF-8", command)
    if not m:
        return None, None
    given = subprocess.run(["sh", "-c", m.group(1)], stdout=subprocess.PIPE, check=True,
                           timeout=10).stdout
    return given, "\n".join(lines)


def example_problems(cmd, crlf, block):
    """Runs the example and compares the output it shows."""
    if block[0].startswith("$ "):
        command, rest = block[0], block[1:]
        if command.startswith("$ luit "):
            given, shown = dialogue(rest)
        else:
            given, shown = piped(command, rest)
            if given is None:
                return ["an example this test cannot run: %s" % command]
    else:
        given, shown = dialogue(block)
    try:
        want = shown.encode(ENCODING)
    except UnicodeEncodeError as e:
        return ["shows %r, which the program cannot write: %s" % (shown, e)]
    problems = outcome(run(cmd, given), native(want, crlf), 0)
    typed = given.decode(ENCODING).replace("\n", "⏎")
    return (["typed: %s" % typed] + problems) if problems else []


def check(source, cmd, crlf, name, shows, kind):
    path = os.path.join(source, name)
    try:
        blocks, prose = examples_and_prose(path, kind)
    except (OSError, ValueError) as e:
        return [str(e)]
    problems = texts_problems(name, prose, shows)
    if not blocks:
        problems.append("shows no example of the program's output")
    for number, block in blocks:
        found = example_problems(cmd, crlf, block)
        if found:
            problems += ["%s:%d: the example %r:" % (name, number, block[0])] + ["  " + p for p in found]
    return problems


def main():
    if len(sys.argv) < 3 or not os.path.isdir(sys.argv[1]):
        usage("SOURCE_DIR [--crlf] [EMULATOR...] PROGRAM")
    source = sys.argv[1]
    cmd, crlf = command(sys.argv[2:], "SOURCE_DIR ")
    return summarize((name, check(source, cmd, crlf, name, shows, kind))
                     for name, shows, kind in DOCUMENTS)


if __name__ == "__main__":
    sys.exit(main())
