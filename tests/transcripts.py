#!/usr/bin/env python3
"""Whole runs of the program: input bytes in, exact output bytes and exit
status out. One row per behaviour."""

import subprocess
import sys

from common import (COMPLAINT as H, PROMPT as P, command, first_difference, native, report, show,
                    summarize)

R12 = report(12, [2, 3, 4, 6])
INT_MAX = 2147483647

# (name, input, expected output, exit status)
ROWS = [
    ("entry_then_n_ends", b"12\nn\n", P + R12, 0),
    ("entry_then_N_ends", b"12\nN\n", P + R12, 0),
    ("nem_ends_on_its_first_letter", b"12\nnem\n", P + R12, 0),
    ("I_i_Y_x_continue", b"12\nI\n7\ni\n4\nY\n3\nx\n2\nn\n",
     P + R12 + P + report(7, []) + P + report(4, [2]) + P + report(3, []) + P + report(2, []), 0),
    ("igen_continues_and_gen_is_rejected", b"12\nigen\n4\nn\n",
     P + R12 + P + H + P + report(4, [2]), 0),
    ("entries_below_one_or_without_digits_are_rejected", b"0\n-5\nabc\n+0\n-\n+\n12\nn\n",
     (P + H) * 6 + P + R12, 0),
    ("leading_number_rule", b"12abc\ni\n3.9\ni\n+7\ni\n007\nn\n",
     P + R12 + P + report(3, []) + P + report(7, []) + P + report(7, []), 0),
    ("entry_and_answer_on_one_line_without_line_end", b"12 n", P + R12, 0),
    ("answer_taken_from_the_next_entry", b"12 15\nn\n", P + R12 + P + report(5, []), 0),
    ("blank_lines_and_whitespace_are_skipped", b"\n\n \t12\n\n\v\f\r\n  n\n", P + R12, 0),
    ("crlf_line_ends_in_input", b"abc\r\n12\r\ni\r\n4\r\nn\r\n",
     P + H + P + R12 + P + report(4, [2]), 0),
    ("end_of_input_at_first_prompt", b"", P + b"\n", 0),
    ("end_of_input_after_rejection", b"abc\n", P + H + P + b"\n", 0),
    ("end_of_input_at_question", b"12\n", P + R12 + b"\n", 0),
    ("end_of_input_after_continuing", b"12 i", P + R12 + P + b"\n", 0),
    ("entries_beyond_int_are_rejected", b"4294967297\n99999999999\n2147483648\n-2147483649\n"
     b"99999999999999999999999\n12\nn\n", (P + H) * 5 + P + R12, 0),
    ("divisors_of_1_2_3", b"1 i 2 i 3 n", P + report(1, []) + P + report(2, []) + P + report(3, []), 0),
    ("divisors_of_a_square", b"36 n", P + report(36, [2, 3, 4, 6, 9, 12, 18]), 0),
    ("divisors_of_a_prime", b"97 n", P + report(97, []), 0),
    ("divisors_of_a_power_of_two", b"64 n", P + report(64, [2, 4, 8, 16, 32]), 0),
    ("largest_int_is_accepted", b"%d n" % INT_MAX, P + report(INT_MAX, []), 0),
]

# Generous for a billion candidates in a slow (sanitized or emulated) build,
# yet a hang still fails within a minute.
TIMEOUT = {"largest_int_is_accepted": 60}


def check(cmd, crlf, name, given, want, status):
    want = native(want, crlf)
    try:
        done = subprocess.run(cmd, input=given, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=TIMEOUT.get(name, 5))
    except subprocess.TimeoutExpired as e:
        return ["hung; output so far: " + show(e.stdout or b"")]
    problems = []
    if done.returncode != status:
        problems.append("exit status %d, expected %d" % (done.returncode, status))
    if done.stdout != want:
        at = first_difference(done.stdout, want)
        problems += ["output differs at byte %d" % at,
                     "  got:      " + show(done.stdout),
                     "  expected: " + show(want)]
    return problems


def main():
    cmd, crlf = command()
    return summarize((row[0], check(cmd, crlf, *row)) for row in ROWS)


if __name__ == "__main__":
    sys.exit(main())
