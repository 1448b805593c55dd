#!/usr/bin/env python3
"""Fails when a source file under src/ includes a folder its layer may not.

Usage: layers_test.py SRC_DIR

Each folder under src/ is a layer and may include only itself and the
folders listed for it below. A folder that is not listed fails the test too,
so that whoever adds one has to decide where it sits.
"""

import os
import re
import sys

_BASE = {"core", "platform"}
_LEAVES = {"kiss", "agw", "ax25", "panes", "setup", "yapp", "mailbox"}

ALLOWED = {
    "core": {"core"},
    "platform": {"core", "platform"},
    # The leaves sit side by side: none of them may lean on another.
    **{leaf: _BASE | {leaf} for leaf in _LEAVES},
    "station": _BASE | _LEAVES | {"station"},
    "app": _BASE | _LEAVES | {"station", "app"},
}

SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def source_files(src):
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(root, name), src)


# The station's procedures are grouped in folders of their own; each must be
# one of these, so that a new one is placed on purpose. They sit in one layer.
STATION_PARTS = {"channel", "transport", "console", "screens", "tools", "actions"}


def folder_of(relpath):
    parts = relpath.replace(os.sep, "/").split("/")
    return parts[0] if len(parts) > 1 else None


def station_part(relpath):
    """The station sub-folder a file sits in, '' for station/ itself, None elsewhere."""
    parts = relpath.replace(os.sep, "/").split("/")
    if parts[0] != "station" or len(parts) < 2:
        return None
    return parts[1] if len(parts) > 2 else ""


def included_folder(src, src_folders, relfile, delimiter, target):
    """The src/ folder an include reaches, or None when it is not ours."""
    if delimiter == '"' and ".." in target.split("/"):
        # Climbing out of the own folder is still a reach into another layer.
        here = os.path.dirname(os.path.join(src, relfile))
        resolved = os.path.normpath(os.path.join(here, target))
        rel = os.path.relpath(resolved, os.path.normpath(src))
        if rel.startswith(".."):
            return None
        return folder_of(rel) or ""
    if "/" not in target:
        # A bare name is the file's own folder; anything else is a system
        # or third-party header.
        return None
    first = target.split("/", 1)[0]
    if first in src_folders or first in ALLOWED:
        return first
    return None


def main(argv):
    if len(argv) != 2:
        print("usage: layers_test.py SRC_DIR", file=sys.stderr)
        return 2
    src = argv[1]
    if not os.path.isdir(src):
        print(f"{src}: not a directory", file=sys.stderr)
        return 2

    files = list(source_files(src))
    if not files:
        # An empty scan passing would hide a wrong path.
        print(f"{src}: no .h or .cpp files found", file=sys.stderr)
        return 2

    # Empty folders are left out: git does not carry them, so they are not
    # part of the tree anyone else builds.
    src_folders = {folder_of(f) for f in files} - {None}
    problems = []
    for folder in sorted(src_folders - ALLOWED.keys()):
        problems.append(f"{folder}/: folder is not in the layer table")

    for part in sorted({station_part(f) for f in files} - {None, ""} - STATION_PARTS):
        problems.append(f"station/{part}/: folder is not one of the station's parts")

    for relfile in files:
        folder = folder_of(relfile)
        if folder is None:
            problems.append(f"{relfile}: file outside any layer folder")
            continue
        allowed = ALLOWED.get(folder)
        if allowed is None:
            continue  # already reported as an unknown folder
        with open(os.path.join(src, relfile), encoding="utf-8", errors="replace") as f:
            for line in f:
                match = INCLUDE.match(line)
                if not match:
                    continue
                delimiter, target = match.groups()
                reached = included_folder(src, src_folders, relfile, delimiter, target)
                if reached is not None and reached not in allowed:
                    problems.append(f"{relfile}: {target}")

    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include-layer violation(s)", file=sys.stderr)
        return 1
    print(f"{len(files)} files, no include-layer violations")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
