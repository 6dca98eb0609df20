#!/usr/bin/env python3
"""The Windows program must import only DLLs that every Windows has, so that
it runs from a bare folder.

usage: imports.py OBJDUMP PROGRAM"""

import re
import subprocess
import sys

from common import need, summarize, usage

SYSTEM = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll", "ucrtbase.dll"}


def main():
    if len(sys.argv) != 3:
        usage("OBJDUMP PROGRAM")
    objdump, program = sys.argv[1:]
    need("OBJDUMP PROGRAM", files=[program], programs=[objdump])
    headers = subprocess.run([objdump, "-p", program], stdout=subprocess.PIPE, check=True,
                             timeout=60, text=True).stdout
    dlls = re.findall(r"DLL Name: (\S+)", headers)
    foreign = [d for d in dlls if d.lower() not in SYSTEM and not d.lower().startswith("api-ms-win-")]
    problems = ["imports %s" % ", ".join(dlls)] if foreign or not dlls else []
    return summarize([("imports_only_system_dlls", problems)])


if __name__ == "__main__":
    sys.exit(main())
