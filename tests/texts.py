"""The program's texts as the bytes it must write (ISO 8859-2), and the
whole report for one number. Every other copy of a text, in the tests, the
benchmark and the documents, is taken from here or checked against it."""

ENCODING = "iso8859-2"

PROMPT = b"Adja meg a pozit\xedv eg\xe9sz sz\xe1mot: "
COMPLAINT = b"Hib\xe1s sz\xe1mforma!\n"
SUMMARY_HEAD = b"A(z) "
SUMMARY_MID = b" val\xf3di oszt\xf3inak sz\xe1ma: "
QUESTION = b"Futtassam \xfajra? (I/N)"
READ_ERROR = b"osztok: nem olvashat\xf3 a bemenet: "
WRITE_ERROR = b"osztok: nem \xedrhat\xf3 a kimenet: "


def report(n, divisors):
    """The divisor list, the summary line, the empty line and the question."""
    listed = b"".join(b"%d " % d for d in divisors)
    return listed + SUMMARY_HEAD + b"%d" % n + SUMMARY_MID + b"%d\n\n" % len(divisors) + QUESTION


def native(expected, crlf):
    """The bytes as a program writes them whose line end is CR LF, if `crlf`."""
    return expected.replace(b"\n", b"\r\n") if crlf else expected
