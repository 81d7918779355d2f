#!/usr/bin/env python3
"""Writes the damaged and the hostile lesson beside a good one.

make_packages.py GOOD DAMAGED HOSTILE WORKING-FOLDER OUTSIDE

DAMAGED is GOOD cut in half. HOSTILE is GOOD's entries plus entries that try to write into OUTSIDE
when unpacked into a folder beside WORKING-FOLDER: a relative path climbing out of it, an absolute
path, and a symbolic link to OUTSIDE followed by an entry through that link; its manifest also
lists a page outside the folder.
"""
import os
import stat
import sys
import zipfile

good, damaged, hostile, working, outside = sys.argv[1:6]

with open(good, "rb") as source:
    data = source.read()
with open(damaged, "wb") as target:
    target.write(data[: len(data) // 2])

climb = os.path.relpath(outside, working)
with zipfile.ZipFile(good) as source, zipfile.ZipFile(hostile, "w") as target:
    for item in source.infolist():
        content = source.read(item.filename)
        if item.filename == "imsmanifest.xml":
            content = content.replace(b'href="page0.svg"', ('href="%s/listed.svg"' % climb).encode(), 1)
        target.writestr(item.filename, content)
    target.writestr(climb + "/climbed.txt", b"climbed out")
    target.writestr(os.path.join(outside, "absolute.txt"), b"absolute")
    link = zipfile.ZipInfo("link")
    link.create_system = 3
    link.external_attr = (stat.S_IFLNK | 0o777) << 16
    target.writestr(link, outside)
    target.writestr("link/through-link.txt", b"through a link")
