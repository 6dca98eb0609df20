"""The program's texts as the bytes it must write (ISO 8859-2), read from
tests/cases.json, where they stand readable, and the whole report for one
number. Every other copy of a text, in the tests, the benchmark and the
documents, is taken from there or checked against it."""

import json
import os

ENCODING = "iso8859-2"
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases.json")

with open(DATA, encoding="utf-8") as f:
    CASES = json.load(f)
TEXTS = {name: text.encode(ENCODING) for name, text in CASES["texts"].items()}

PROMPT = TEXTS["PROMPT"]
COMPLAINT = TEXTS["COMPLAINT"]
SUMMARY_HEAD = TEXTS["SUMMARY_HEAD"]
SUMMARY_MID = TEXTS["SUMMARY_MID"]
QUESTION = TEXTS["QUESTION"]
READ_ERROR = TEXTS["READ_ERROR"]
WRITE_ERROR = TEXTS["WRITE_ERROR"]


def report(n, divisors):
    """The divisor list, the summary line, the empty line and the question."""
    listed = b"".join(b"%d " % d for d in divisors)
    return listed + SUMMARY_HEAD + b"%d" % n + SUMMARY_MID + b"%d\n\n" % len(divisors) + QUESTION


def native(expected, crlf):
    """The bytes as a program writes them whose line end is CR LF, if `crlf`."""
    return expected.replace(b"\n", b"\r\n") if crlf else expected
