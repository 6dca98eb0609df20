"""What the tests share: the program's texts as bytes, the command that runs
it, and a readable way to show bytes that a UTF-8 screen would garble."""

import sys

PROMPT = b"Adja meg a pozit\xedv eg\xe9sz sz\xe1mot: "
COMPLAINT = b"Hib\xe1s sz\xe1mforma!\n"
QUESTION = b"Futtassam \xfajra? (I/N)"


def report(n, divisors):
    """The divisor list, the summary line, the empty line and the question."""
    listed = b"".join(b"%d " % d for d in divisors)
    return (listed + b"A(z) %d val\xf3di oszt\xf3inak sz\xe1ma: %d\n\n" % (n, len(divisors))
            + QUESTION)


def command():
    """argv after the script: [--crlf] program [args...]. --crlf says that the
    program writes a line end as CR LF. The program may be an emulator followed
    by the real one."""
    args, crlf = runner(sys.argv[1:])
    if not args:
        sys.exit("usage: %s [--crlf] program [args...]" % sys.argv[0])
    return args, crlf


def runner(args):
    """Splits a leading --crlf off the words that run the program."""
    crlf = args[:1] == ["--crlf"]
    return args[crlf:], crlf


def native(expected, crlf):
    return expected.replace(b"\n", b"\r\n") if crlf else expected


def show(data):
    """Bytes as an escaped one-line literal, so Latin-2 bytes stay legible."""
    return repr(bytes(data))[1:]


def first_difference(got, want):
    for i, (a, b) in enumerate(zip(got, want)):
        if a != b:
            return i
    return min(len(got), len(want))


def summarize(results):
    """Prints each (name, problems) as it comes, then the closing count;
    returns the exit status."""
    passed = failed = 0
    for name, problems in results:
        print(("FAIL " if problems else "ok   ") + name, flush=True)
        for line in problems:
            print("     " + line)
        passed += not problems
        failed += bool(problems)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0
