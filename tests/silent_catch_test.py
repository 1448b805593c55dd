#!/usr/bin/env python3
"""Fails when a source file swallows every exception with `catch (...)`.

Usage: silent_catch_test.py DIR...

A handler that catches everything hides a fault anywhere below it; code that
can throw catches what it throws and says so.
"""

import os
import re
import sys

CATCH_ALL = re.compile(r"catch\s*\(\s*\.\.\.\s*\)")


def main(dirs):
    found = []
    for top in dirs:
        for root, subdirs, files in os.walk(top):
            subdirs.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        code = line.split("//", 1)[0]
                        if CATCH_ALL.search(code):
                            found.append("%s:%d: %s" % (path, number, line.strip()))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
