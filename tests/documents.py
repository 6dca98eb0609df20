#!/usr/bin/env python3
"""What the documents say of the program, held against the program: every
program text a document quotes is the program's current text, and every
example whose output a document shows gives that output, byte for byte
once decoded, when it is run. The manual pages are read from their source,
with groff's requests and escapes undone.

usage: documents.py SOURCE_DIR [--crlf] [EMULATOR...] PROGRAM"""

import json
import os
import re
import sys

from common import command, first_difference, need, outcome, run, summarize, usage
from texts import DATA, ENCODING, TEXTS, native


def text(data):
    return data.decode(ENCODING)


def learn(texts):
    """Sets what the documents are held to from the program's texts, by
    name, as main.cpp has them: so that a text changed there alone shows
    every place that still has the old one."""
    global PROMPT_T, QUESTION_T, QUOTABLE, SHOWS, WORDS, SUMMARY, WRITTEN
    PROMPT_T, QUESTION_T = text(texts["PROMPT"]), text(texts["QUESTION"])
    # The texts a document quotes, as it quotes them: without the trailing
    # blank or line end, the summary with its number and count as n and k.
    QUOTABLE = [text(texts[t]).strip() for t in ("PROMPT", "COMPLAINT", "QUESTION")] + [
        text(texts["SUMMARY_HEAD"] + b"n" + texts["SUMMARY_MID"] + b"k")]
    # What each kind of document must show of the program; each also runs
    # its examples.
    SHOWS = {"markdown": [], "man": QUOTABLE + [text(texts["READ_ERROR"]), text(texts["WRITE_ERROR"])],
             "plain": QUOTABLE[:3]}
    # The words of the texts a document quotes: a quote or an example line
    # with one of them shows the program, current or stale.
    WORDS = {w.lower() for t in QUOTABLE for w in re.findall(r"\w{4,}", t)}
    # The summary as the program writes it for one number: a quote of it
    # may give the number and the count.
    SUMMARY = re.compile(re.escape(text(texts["SUMMARY_HEAD"])) + r"\d+"
                         + re.escape(text(texts["SUMMARY_MID"])) + r"\d+")
    # A line the program writes: its texts, the summary with any numbers.
    WRITTEN = re.compile("(?:%s)*" % "|".join(
        [re.escape(PROMPT_T), re.escape(QUESTION_T), re.escape(text(texts["COMPLAINT"]).rstrip("\n")),
         r"(?:\d+ )*" + SUMMARY.pattern]))


DOCUMENTS = [
    ("README.md", "markdown"),
    ("man/osztok.1.in", "man"),
    ("man/osztok.hu.1.in", "man"),
    ("windows/OLVASSEL.txt.in", "plain"),
]
# Notepad shows the Windows note without scrolling sideways at this width,
# with the build's version filled in: a build past a release has a long one.
NOTE, NOTE_WIDTH = "windows/OLVASSEL.txt.in", 78
FILLED = {"@OSZTOK_VERSION@": "1.10.10+git100.g0123456", "@OSZTOK_RELEASE_DATE@": "2026-12-31"}
QUOTE = re.compile(r"„([^”]*)”|“([^”]*)”|\"([^\"\n]*)\"")
BACKTICKS = re.compile(r"`([^`]+)`")
# What the documents quote that the program does not write: Windows' own
# texts, the English glosses of the program's, and what a user types.
OTHERS = {
    "Összes kibontása…", "Kibontás", "A másik lehetőség", "Alkalmazás", "A Windows megvédte a számítógépet",
    "További információ", "Futtatás mindenképp", "Megnyitás a terminálban",
    "Extract All…", "More info", "Run anyway", "Open in Terminal", "Windows protected your PC",
    "wrong number format", "the input cannot be read", "the output cannot be written", "igen", "gen",
    "Fájlméretkorlát túllépve", "File size limit exceeded",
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
            elif name in ("TP", "PP", "RS", "RE", "TH", "nh", "nr", "ad", "ds", "LP", "P"):
                lines.append(("", False, number))
            else:
                raise ValueError("%s: a request this test does not know: .%s" % (where, name))
            continue
        lines.append((unescape(line, where), example, number))
    return lines


def examples_and_prose(path, kind):
    """The examples a document shows of the program, each a list of
    (number in the source, line), and its prose as (number, line) pairs."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    where = os.path.basename(path)
    if kind == "man":
        blocks, prose, previous = [], [], False
        for line, example, number in man_lines(source, where):
            if example:
                if not previous:
                    blocks.append([])
                blocks[-1].append((number, line))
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
    blocks = [list(enumerate(lines, source.count("\n", 0, at) + 1)) for at, lines in found]
    inside = {number for block in blocks for number, _ in block}
    if kind == "markdown":  # the fences too
        inside |= {number - 1 for block in blocks for number, _ in block[:1]}
        inside |= {number + 1 for block in blocks for number, _ in block[-1:]}
    prose = [(n, line) for n, line in enumerate(source.splitlines(), 1)
             if kind != "markdown" or n not in inside]
    return [b for b in blocks if any(program_like(line) for _, line in b)], prose


def program_like(said):
    return any(w.lower() in WORDS for w in re.findall(r"\w{4,}", said))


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


def page_words(source):
    """The words of the page's buttons, labels and headlines, which the
    documents may quote as they stand in web/osztok.html.in, and the texts
    that its script shows, as the page holds them: the JSON of its element
    "words". A sentence quoted inside another drops its full stop."""
    with open(os.path.join(source, "web", "osztok.html.in"), encoding="utf-8") as f:
        page = f.read()
    words = set(re.findall(r"<(?:button|label|strong)\b[^>]*>([^<]+)</", page))
    data = re.search(r'<script\b[^>]*\bid="words"[^>]*>(.*?)</script>', page, re.S)
    words |= set(json.loads(data.group(1)).values() if data else ())
    return words | {w[:-1] for w in words if w.endswith(".")}


def texts_problems(name, prose, shows, others):
    """Every quotation is the program's text or one of `others` (OTHERS and
    the page's words), so that a copy of a text the program no longer
    writes fails whatever it says; so is every literal in backticks that
    has a word of the program's texts or a letter beyond ASCII. And the
    document shows the texts it must."""
    flat, starts = flattened(prose)
    said = [(m.start(), next(g for g in m.groups() if g is not None))
            for m in QUOTE.finditer(flat)]
    said += [(m.start(), m.group(1)) for m in BACKTICKS.finditer(flat)
             if program_like(m.group(1)) or not m.group(1).isascii()]
    problems = ["%s:%d: quotes %r, which is not the program's text (nor in OTHERS)"
                % (name, line_at(starts, at), quoted) for at, quoted in sorted(said)
                if quoted not in QUOTABLE and quoted not in others and not SUMMARY.fullmatch(quoted)]
    return problems + ["does not show the program's text %r" % t for t in shows if t not in flat]


def dialogue(lines):
    """A dialogue as a terminal shows it: what is typed stands after the
    prompt or the question, and its Enter ends the line. The input, and
    each line's number with the output it shows."""
    typed, shown = [], []
    for number, line in lines:
        at = max((line.rindex(t) + len(t) for t in (PROMPT_T, QUESTION_T) if t in line),
                 default=len(line))
        if line[at:]:
            typed.append(line[at:] + "\n")
            shown.append((number, line[:at]))
        else:
            shown.append((number, line + "\n"))
    return "".join(typed).encode(), ended(shown)


def ended(shown):
    """Nothing follows the last line: it ends where the example does."""
    if shown and shown[-1][1].endswith("\n"):
        shown[-1] = (shown[-1][0], shown[-1][1][:-1])
    return shown


PRINTF = re.compile(r"\$ printf '([^']*)' \| osztok \| iconv -f ISO-8859-2 -t UTF-8")
PRINTF_ESCAPES = {"\\n": "\n", "\\t": "\t", "\\\\": "\\", "%%": "%"}


def piped(command, lines):
    """`printf '...' | osztok | iconv ...`: the input that printf makes, and
    the output shown below the command; None where printf would do more
    than these escapes."""
    m = PRINTF.fullmatch(command)
    parts = re.split(r"(\\.|%.)", m.group(1)) if m else ["\\?"]
    if any(p not in PRINTF_ESCAPES for p in parts[1::2]):
        return None, None
    given = "".join(PRINTF_ESCAPES.get(p, p) for p in parts)
    return given.encode(ENCODING), ended([(n, line + "\n") for n, line in lines])


def example_problems(cmd, crlf, name, block):
    """Each line that is not made of the program's texts, stale ones among
    them; where there is none, the example run, and the line where its
    output first differs."""
    (number, first), rest = block[0], block[1:]
    if first.startswith("$ "):
        if first.startswith("$ luit "):
            given, shown = dialogue(rest)
        else:
            given, shown = piped(first, rest)
            if given is None:
                return ["%s:%d: an example this test cannot run: %s" % (name, number, first)]
    else:
        given, shown = dialogue(block)
    stale = ["%s:%d: shows %r, which is not made of the program's texts"
             % (name, n, out.rstrip("\n")) for n, out in shown if not WRITTEN.fullmatch(out.rstrip("\n"))]
    if stale:
        return stale
    want = "".join(out for _, out in shown).encode(ENCODING)
    done = run(cmd, given)
    problems = outcome(done, native(want, crlf), 0)
    if not problems:
        return []
    at = first_difference(done.out.replace(b"\r\n", b"\n") if crlf else done.out, want)
    ends = 0
    for n, out in shown:
        ends += len(out.encode(ENCODING))
        if at < ends or n == shown[-1][0]:
            break
    typed = given.decode(ENCODING).replace("\n", "⏎")
    return ["%s:%d: the example's output differs on this line; typed: %s" % (name, n, typed)] + \
        ["  " + p for p in problems]


def too_wide(name, path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    problems = []
    for number, line in enumerate(lines, 1):
        for key, value in FILLED.items():
            line = line.replace(key, value)
        if len(line) > NOTE_WIDTH:
            problems.append("%s:%d: %d characters wide, more than %d (the version filled in as %s)"
                            % (name, number, len(line), NOTE_WIDTH, FILLED["@OSZTOK_VERSION@"]))
    return problems


# A text of the program's source and the comment above it that reads it.
CONSTANT = re.compile(r'^// "(.*)"(?: \(.*\))?\nconst char \*const (\w+) = "((?:[^"\\]|\\.)*)";$',
                      re.M)


# What the program writes after a text of its source, beyond the text.
AFTER = {"complaint": b"\n", "read_error": b": ", "write_error": b": "}


def program_texts(path):
    """The texts that the program's source writes, by their names in the
    data, each with the line of the source where it stands."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    return {name.upper(): (escaped.encode("latin-1").decode("unicode_escape").encode("latin-1")
                           + AFTER.get(name, b""), source.count("\n", 0, m.start()) + 2)
            for m in CONSTANT.finditer(source) for _, name, escaped in [m.groups()]}


def data_line(name):
    """The line of the data file where a text stands."""
    with open(DATA, encoding="utf-8") as f:
        return next((n for n, line in enumerate(f, 1) if line.strip().startswith('"%s":' % name)),
                    0)


def comments_problems(path):
    """Each text of the program stands in its source with its readable form
    in the comment above it, and the two are the same text; and it is the
    text of that name in the data that the tests hold the program to."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    problems, found = [], set()
    for m in CONSTANT.finditer(source):
        readable, name, escaped = m.groups()
        found.add(name)
        written = escaped.encode("latin-1").decode("unicode_escape").encode("latin-1")
        if written.decode(ENCODING) != readable:
            problems.append("main.cpp:%d: %s is %r, its comment reads %r"
                            % (source.count("\n", 0, m.start()) + 2, name, written.decode(ENCODING),
                               readable))
    problems += ["main.cpp: the text %s has no comment that reads it" % name
                 for name in re.findall(r"^const char \*const (\w+) =", source, re.M)
                 if name not in found]
    written = program_texts(path)
    data = os.path.relpath(DATA, os.path.dirname(path))
    problems += ["main.cpp:%d: %s writes %r, %s:%d has %r"
                 % (written[name][1], name.lower(), text(written[name][0]), data, data_line(name),
                    text(TEXTS[name])) if name in written else
                 "main.cpp: no text %s, which %s:%d has" % (name.lower(), data, data_line(name))
                 for name in TEXTS if name not in written or written[name][0] != TEXTS[name]]
    return problems or ([] if found else ["main.cpp: no text found"])


def check(source, cmd, crlf, name, kind):
    shows = SHOWS[kind]
    others = OTHERS | page_words(source)
    path = os.path.join(source, name)
    try:
        blocks, prose = examples_and_prose(path, kind)
    except (OSError, ValueError) as e:
        return [str(e)]
    problems = texts_problems(name, prose, shows, others)
    if name == NOTE:
        problems += too_wide(name, path)
    if not blocks:
        problems.append("shows no example of the program's output")
    for block in blocks:
        problems += example_problems(cmd, crlf, name, block)
    return problems


def main():
    text = "SOURCE_DIR [--crlf] [EMULATOR...] PROGRAM"
    if len(sys.argv) < 3:
        usage(text)
    source = sys.argv[1]
    need(text, folders=[source])
    need(text, files=[os.path.join(source, f)
                      for f in ("main.cpp", "web/osztok.html.in", "web/page.js")])
    cmd, crlf = command(sys.argv[2:], "SOURCE_DIR ")
    # The documents against the texts as main.cpp has them, where it has
    # them: the main.cpp case holds those to the data.
    learn(dict(TEXTS, **{name: t for name, (t, _) in
                         program_texts(os.path.join(source, "main.cpp")).items()}))
    return summarize([(name, lambda name=name, kind=kind: check(source, cmd, crlf, name, kind))
                      for name, kind in DOCUMENTS] +
                     [("main.cpp", lambda: comments_problems(os.path.join(source, "main.cpp")))])


if __name__ == "__main__":
    sys.exit(main())
