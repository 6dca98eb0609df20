"""The program's texts as the bytes it must write (ISO 8859-2), and the
whole report for one number."""

PROMPT = b"Adja meg a pozit\xedv eg\xe9sz sz\xe1mot: "
COMPLAINT = b"Hib\xe1s sz\xe1mforma!\n"
QUESTION = b"Futtassam \xfajra? (I/N)"
READ_ERROR = b"osztok: nem olvashat\xf3 a bemenet: "
WRITE_ERROR = b"osztok: nem \xedrhat\xf3 a kimenet: "


def report(n, divisors):
    """The divisor list, the summary line, the empty line and the question."""
    listed = b"".join(b"%d " % d for d in divisors)
    return (listed + b"A(z) %d val\xf3di oszt\xf3inak sz\xe1ma: %d\n\n" % (n, len(divisors))
            + QUESTION)


def native(expected, crlf):
    """The bytes as a program writes them whose line end is CR LF, if `crlf`."""
    return expected.replace(b"\n", b"\r\n") if crlf else expected
