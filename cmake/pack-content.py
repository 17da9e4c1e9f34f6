#!/usr/bin/env python3
"""Packs files into one content package for the browser build (app.data), read by
platform/io/MemoryFileTree.cpp: "TRUSSPK1", a 32-bit little-endian count, per file its path
(32-bit length, UTF-8 bytes) and size (32 bits), then the files' bytes in that order.

    pack-content.py OUTPUT SOURCE@/PATH...

A SOURCE that is a folder goes in with every file under it, below /PATH."""
import os
import struct
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: pack-content.py OUTPUT SOURCE@/PATH...")
    files = {}
    for argument in sys.argv[2:]:
        source, sep, target = argument.rpartition("@")
        if not sep or not target.startswith("/"):
            sys.exit(f"pack-content.py: \"{argument}\" is not SOURCE@/PATH")
        if os.path.isdir(source):
            for folder, _, names in os.walk(source):
                for name in names:
                    full = os.path.join(folder, name)
                    files[target.rstrip("/") + "/" + os.path.relpath(full, source).replace(os.sep, "/")] = full
        elif os.path.isfile(source):
            files[target] = source
        else:
            sys.exit(f"pack-content.py: no file or folder \"{source}\"")
    index = [b"TRUSSPK1", struct.pack("<I", len(files))]
    data = []
    for path in sorted(files):
        with open(files[path], "rb") as f:
            content = f.read()
        if len(content) >= 1 << 32:
            sys.exit(f"pack-content.py: \"{files[path]}\" is 4 GB or more")
        name = path.encode("utf-8")
        index += [struct.pack("<I", len(name)), name, struct.pack("<I", len(content))]
        data.append(content)
    temporary = sys.argv[1] + ".tmp"
    with open(temporary, "wb") as out:
        out.write(b"".join(index + data))
    os.replace(temporary, sys.argv[1])


main()
