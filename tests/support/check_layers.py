#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers, top to bottom: app, tools, Base, dialogs, widgets, workers, libs. A file may include headers of its
own layer and of the layers below it; an include running upwards ties a lower layer to what is built on it.
Usage: check_layers.py <source root>   (prints each offending include as file:line: header)
"""
import os
import re
import sys

LAYERS = ["app", "tools", "Base", "dialogs", "widgets", "workers", "libs"]
RANK = {name: rank for rank, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')


def layer_of(root, path):
    relative = os.path.relpath(path, root)
    top = relative.split(os.sep)[0]
    return top if top in RANK else None


def resolve(root, including, header):
    beside = os.path.normpath(os.path.join(os.path.dirname(including), header))
    if os.path.exists(beside):
        return beside
    return os.path.normpath(os.path.join(root, header))


def offences(root):
    found = []
    for layer in LAYERS:
        for folder, _, names in os.walk(os.path.join(root, layer)):
            for name in sorted(names):
                if not name.endswith((".h", ".hpp", ".cpp", ".c")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = layer_of(root, resolve(root, path, match.group(1)))
                        if target is not None and RANK[target] < RANK[layer]:
                            found.append(f"{os.path.relpath(path, root)}:{number}: {match.group(1)}")
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    found = offences(os.path.abspath(sys.argv[1]))
    for line in found:
        print(line)
    if found:
        print(f"includes running up the layers ({' > '.join(LAYERS)})")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
