#!/usr/bin/env python3
"""Whole runs of the program: input bytes in, exact output bytes, standard
error and exit status out. One row per behaviour."""

import os
import subprocess
import sys
from collections import namedtuple

from common import WASM, WINDOWS, Skip, command, outcome, platform, run, summarize
from texts import COMPLAINT as H, PROMPT as P, READ_ERROR, native, report

R12 = report(12, [2, 3, 4, 6])
INT_MAX = 2147483647
HUGE = 30_000_000  # bytes in a word: far more than a bounded reader may keep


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


def reports(*numbers):
    """The whole output for the numbers entered in turn, each answered i but
    the last: what the input " i ".join(numbers) + " n" gives."""
    return b"".join(P + report(n, divisors(n)) for n in numbers)


def entered(*numbers):
    return b" i ".join(b"%d" % n for n in numbers) + b" n"


# Where the search turns from division to subtraction, on a divisor: k*k and
# k*(k+1), small and near the top, with their neighbours.
SWITCH = sorted({n + d for k in (2, 3, 10, 99, 100, 46340) for n in (k * k, k * (k + 1))
                 for d in (-1, 0, 1) if 1 <= n + d <= INT_MAX})
SMALL = range(1, 3001)

# Inputs that are not bytes: standard input a directory, not open at all, or
# a non-blocking pipe that holds 12 and then, still open, nothing.
DIRECTORY, CLOSED, NONBLOCKING = "a directory", "closed", "non-blocking"

# One whole run: its name; its input, bytes or a list of bytes and (piece,
# times) pairs for a huge one; the exact output; how it ends, 0 with nothing
# on standard error, or the start of the one line on standard error that
# names a cause, and exit status 1. Named where a row sets them: the
# seconds it may take natively (timeout), more for a billion candidates or a
# huge word in a slow (sanitized or emulated) build, yet a hang still fails
# within a minute; and why a platform cannot have it (skip_on, by platform).
Row = namedtuple("Row", "name given want ends timeout skip_on", defaults=(5, {}))
SLOW = 60

ROWS = [
    Row("entry_then_n_ends", b"12\nn\n", P + R12, 0),
    Row("entry_then_N_ends", b"12\nN\n", P + R12, 0),
    Row("nem_ends_on_its_first_letter", b"12\nnem\n", P + R12, 0),
    Row("I_i_Y_x_continue", b"12\nI\n7\ni\n4\nY\n3\nx\n2\nn\n",
        P + R12 + P + report(7, []) + P + report(4, [2]) + P + report(3, []) + P + report(2, []), 0),
    Row("igen_continues_and_gen_is_rejected", b"12\nigen\n4\nn\n",
        P + R12 + P + H + P + report(4, [2]), 0),
    Row("entries_below_one_or_without_digits_are_rejected",
        b"0\n-5\nabc\n+0\n-\n+\n*12\n(12\n/1\n:1\n12\nn\n", (P + H) * 10 + P + R12, 0),
    Row("leading_number_rule",
        b"12abc\ni\n3.9\ni\n3,9\ni\n+7\ni\n007\ni\n3/4\ni\n12:30\ni\n1.000.000\nn\n",
        P + R12 + (P + report(3, [])) * 2 + (P + report(7, [])) * 2 + P + report(3, []) + P + R12
        + P + report(1, []), 0),
    # The account the manual gives of a number grouped with blanks.
    Row("thousands_grouped_with_blanks", b"1 000 000\n",
        P + report(1, []) + (P + H) * 2 + P + b"\n", 0),
    Row("entry_and_answer_on_one_line_without_line_end", b"12 n", P + R12, 0),
    Row("answer_taken_from_the_next_entry", b"12 15\nn\n", P + R12 + P + report(5, []), 0),
    Row("blank_lines_and_whitespace_are_skipped", b"\n\n \t12\n\n\v\f\r\n  n\n", P + R12, 0),
    Row("crlf_line_ends_in_input", b"abc\r\n12\r\ni\r\n4\r\nn\r\n",
        P + H + P + R12 + P + report(4, [2]), 0),
    Row("end_of_input_at_first_prompt", b"", P + b"\n", 0),
    Row("end_of_input_after_rejection", b"abc\n", P + H + P + b"\n", 0),
    Row("end_of_input_at_question", b"12\n", P + R12 + b"\n", 0),
    Row("end_of_input_after_continuing", b"12 i", P + R12 + P + b"\n", 0),
    Row("entries_beyond_int_are_rejected", b"4294967297\n99999999999\n2147483648\n-2147483649\n"
        b"99999999999999999999999\n18446744073709551628\n21474836470\n12\nn\n",
        (P + H) * 7 + P + R12, 0),
    Row("divisors_of_1_2_3", b"1 i 2 i 3 n",
        P + report(1, []) + P + report(2, []) + P + report(3, []), 0),
    Row("divisors_of_a_square", b"36 n", P + report(36, [2, 3, 4, 6, 9, 12, 18]), 0),
    Row("divisors_of_a_prime", b"97 n", P + report(97, []), 0),
    Row("divisors_of_a_power_of_two", b"64 n", P + report(64, [2, 4, 8, 16, 32]), 0),
    Row("divisors_of_every_number_to_3000", entered(*SMALL), reports(*SMALL), 0),
    Row("divisors_where_the_search_turns_at_the_square_root", entered(*SWITCH), reports(*SWITCH), 0,
        timeout=SLOW),
    Row("divisors_of_a_large_power_of_two", entered(1 << 30), reports(1 << 30), 0, timeout=SLOW),
    Row("divisors_of_a_number_with_1600", entered(2095133040), reports(2095133040), 0, timeout=SLOW),
    Row("largest_int_is_accepted", b"%d n" % INT_MAX, P + report(INT_MAX, []), 0, timeout=SLOW),
    Row("huge_word_of_zeros_then_12", [(b"0", HUGE), b"12 n"], P + R12, 0, timeout=SLOW),
    Row("huge_number_is_rejected_and_next_entry_works", [(b"1", HUGE), b" 12 n"],
        P + H + P + R12, 0, timeout=SLOW),
    Row("12_then_a_huge_tail_is_12", [b"12", (b"x", HUGE), b" n"], P + R12, 0, timeout=SLOW),
    Row("huge_word_at_end_of_input", [b"12 i ", (b"9", HUGE)], P + R12 + P + H + P + b"\n", 0,
        timeout=SLOW),
    Row("stdin_is_a_directory", DIRECTORY, P + b"\n", READ_ERROR),
    Row("stdin_is_closed", CLOSED, P + b"\n", READ_ERROR, skip_on={
        WINDOWS: "Wine itself may take the free descriptor 0 as it starts; seen once: "
        "'wine client error: recvmsg: Connection reset by peer' before any output",
        WASM: "node opens /dev/null on a closed descriptor 0 as it starts"}),
    Row("read_fails_inside_a_word", NONBLOCKING, P + b"\n", READ_ERROR, skip_on={
        WINDOWS: "a read from a non-blocking pipe waits there instead of failing"}),
]

# A huge input's run may take this much more memory than a short run that
# reports on 12, as each huge row does: a program that keeps the word grows
# by its size. (Under node, the code of the first report alone, compiled as
# it first runs, takes 4 MiB.)
SLACK_KIB = 4096
SHORT = b"12 n"
# LeakSanitizer's check at exit takes memory of its own: measured runs go
# without it, and every row is still checked for leaks in its own run.
MEASURED = dict(os.environ, ASAN_OPTIONS=":".join(
    filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"])))


def check(cmd, crlf, row):
    where = platform(cmd, crlf)
    if where in row.skip_on:
        return Skip("%s: %s" % (where, row.skip_on[where]))
    want = native(row.want, crlf)
    problems = outcome(start(cmd, row.given, row.timeout, 4 * len(want) + 4096), want, row.ends)
    if isinstance(row.given, list):
        problems += bounded(cmd, row.given, row.timeout)
    return problems


def bounded(cmd, given, timeout):
    """The peak memory of a run of `given` against that of the short run,
    each the kernel's exact figure at the run's end."""
    short = run(cmd, SHORT, env=MEASURED)
    done = run(cmd, given, timeout=timeout, limit=1 << 16, env=MEASURED)
    if done.problem or short.problem:
        return ["memory not measured: " + (done.problem or short.problem)]
    grew = done.peak_kib - short.peak_kib
    return ["peak memory %d KiB, %d KiB more than a run that reports on 12"
            % (done.peak_kib, grew)] if grew > SLACK_KIB else []


def start(cmd, given, timeout, limit):
    if given == DIRECTORY:
        fd = os.open("/", os.O_RDONLY)
        try:
            return run(cmd, stdin=fd, timeout=timeout, limit=limit)
        finally:
            os.close(fd)
    if given == CLOSED:
        return run(cmd, stdin=subprocess.DEVNULL, timeout=timeout, limit=limit,
                   preexec=lambda: os.close(0))
    if given == NONBLOCKING:
        silent, speaker = os.pipe()
        os.write(speaker, b"12")
        os.set_blocking(silent, False)
        try:
            return run(cmd, stdin=silent, timeout=timeout, limit=limit)
        finally:
            os.close(silent)
            os.close(speaker)
    return run(cmd, given, timeout=timeout, limit=limit)


def main():
    cmd, crlf = command()
    return summarize((row.name, lambda row=row: check(cmd, crlf, row)) for row in ROWS)


if __name__ == "__main__":
    sys.exit(main())
