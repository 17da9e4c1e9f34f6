#!/usr/bin/env python3
"""Packs a content bundle as a zip archive whose entries are stored, not compressed: the browser
build's bundles, which its zip reader opens without an inflater.

    python3 cmake/pack-bundle.py OUT.bundle FOLDER FILE...

FILE is relative to FOLDER and becomes the entry's name. The entries' times are fixed, so the
same files always give the same archive.
"""
import os
import sys
import zipfile


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: pack-bundle.py OUT.bundle FOLDER FILE...")
    out, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    partial = out + ".part"
    with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_STORED) as archive:
        for name in names:
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                sys.exit(f"pack-bundle.py: {path}: no such file")
            entry = zipfile.ZipInfo(name.replace(os.sep, "/"), date_time=(1980, 1, 1, 0, 0, 0))
            entry.compress_type = zipfile.ZIP_STORED
            with open(path, "rb") as data:
                archive.writestr(entry, data.read())
    os.replace(partial, out)


if __name__ == "__main__":
    main()
