"""The cases that more than one runner plays, read from tests/cases.json
(its "about" says how a case is written) and expanded into bytes: the
transcripts, whole runs, and the dialogues, typed step by step.
tests/cases.mjs reads the same file for node."""

from collections import namedtuple

from texts import CASES, ENCODING, PROMPT, TEXTS, report

INT_MAX = 2147483647


def divisors(n):
    """The divisors from 2 to n/2, found in pairs below the square root: a
    way of its own, so that it shares no mistake with the program's."""
    low, high = [], []
    d = 2
    while d * d <= n:
        if n % d == 0:
            low.append(d)
            if d * d != n:
                high.append(n // d)
        d += 1
    return low + high[::-1]


def numbers(given):
    """A list of numbers as the data gives it."""
    if isinstance(given, list):
        return given
    if "from" in given:
        return list(range(given["from"], given["to"] + 1))
    if "near_squares_and_oblongs" in given:
        return sorted({n + d for k in given["near_squares_and_oblongs"] for n in (k * k, k * (k + 1))
                       for d in (-1, 0, 1) if 1 <= n + d <= INT_MAX})
    raise ValueError("not a list of numbers: %r" % (given,))


def report_on(piece):
    """The report on a number; where the data gives its divisors too, this
    search must have found the same."""
    n, found = piece["report"], divisors(piece["report"])
    if "divisors" in piece and piece["divisors"] != found:
        raise ValueError("the divisors of %d are %s, not %s" % (n, found, piece["divisors"]))
    return report(n, found)


def expected(pieces):
    """What the program writes, from pieces: a text by name, a literal, a
    report, the prompt and report of each of some numbers, a repetition."""
    out = []
    for piece in pieces:
        if isinstance(piece, str):
            if piece not in TEXTS:
                raise ValueError("no text named %s" % piece)
            out.append(TEXTS[piece])
        elif "literal" in piece:
            out.append(piece["literal"].encode(ENCODING))
        elif "report" in piece:
            out.append(report_on(piece))
        elif "reports" in piece:
            out += [PROMPT + report(n, divisors(n)) for n in numbers(piece["reports"])]
        elif "repeat" in piece:
            out.append(expected(piece["repeat"]) * piece["times"])
        else:
            raise ValueError("not a piece of output: %r" % (piece,))
    return b"".join(out)


def typed(given):
    """The input: bytes, or, where a piece is huge, a list of bytes and
    (piece, times) pairs, which common.run makes as it feeds them."""
    if isinstance(given, str):
        return given.encode(ENCODING)
    out = []
    for piece in given:
        if isinstance(piece, str):
            out.append(piece.encode(ENCODING))
        elif "repeat" in piece:
            out.append((piece["repeat"].encode(ENCODING), piece["times"]))
        elif "entered" in piece:
            out.append(b" i ".join(b"%d" % n for n in numbers(piece["entered"])) + b" n")
        else:
            raise ValueError("not a piece of input: %r" % (piece,))
    return out if any(isinstance(p, tuple) for p in out) else b"".join(out)


# Inputs that are not bytes: standard input a directory, not open at all, or
# a non-blocking pipe that holds 12 and then, still open, nothing.
SPECIAL = {"directory", "closed", "non-blocking"}

# One whole run, expanded: its name; its input, bytes, a list of bytes and
# (piece, times) pairs for a huge one, or the name of a special input; the
# exact output; how it ends, 0 or the start of the one line on standard
# error, which comes with status 1; the seconds a native run may take; why a
# platform cannot have it (skip_on, by platform).
Row = namedtuple("Row", "name given want ends timeout skip_on")


def row(case):
    given = case["given"]
    if isinstance(given, dict):
        if given.get("special") not in SPECIAL:
            raise ValueError("not a special input: %r" % (given,))
        given = given["special"]
    else:
        given = typed(given)
    ends = TEXTS[case["fails_with"]] if "fails_with" in case else 0
    return Row(case["name"], given, expected(case["want"]), ends, case.get("timeout", 5),
               case.get("skip_on", {}))


TRANSCRIPTS = [case["name"] for case in CASES["transcripts"]]
DIALOGUES = [case["name"] for case in CASES["dialogues"]]


def transcript(name):
    return row(next(case for case in CASES["transcripts"] if case["name"] == name))


def steps(name):
    """A dialogue's steps: (what arrives, what is then typed, its line end
    with it)."""
    case = next(case for case in CASES["dialogues"] if case["name"] == name)
    return [(expected(arrives), typed(typing)) for arrives, typing in case["steps"]]
