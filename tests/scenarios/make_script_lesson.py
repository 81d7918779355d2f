#!/usr/bin/env python3
"""Writes a lesson of three pages whose first page holds a link that runs a script.

make_script_lesson.py EMPTY LESSON

EMPTY is a lesson of one empty page (the empty-document maker's). LESSON gets its entries with
three pages: the first holds a large blue rectangle whose link is the script below, the third a
large red one lower down, the second nothing. The script moves to the third page and inserts a
page after it.
"""
import sys
import zipfile

SCRIPT = "firstPage();displayPage('page2.svg');insertPage();"
SVG = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<svg width="800" height="600" xmlns="http://www.w3.org/2000/svg" '
    'xmlns:xlink="http://www.w3.org/1999/xlink"><title>%s</title><g class="foreground">%s</g></svg>'
)
RECT = '<rect x="%d" y="%d" width="700" height="200" stroke="#000000" stroke-width="2" fill="%s"%s/>'
PAGES = {
    "page0.svg": SVG % ("First", RECT % (50, 40, "#3366ff", ' shortcut="%s" shortcutArea="1"' % SCRIPT)),
    "page1.svg": SVG % ("Second", ""),
    "page2.svg": SVG % ("Third", RECT % (50, 300, "#ff3333", "")),
}

empty, lesson = sys.argv[1:3]
with zipfile.ZipFile(empty) as source, zipfile.ZipFile(lesson, "w", zipfile.ZIP_DEFLATED) as target:
    for item in source.infolist():
        content = source.read(item.filename)
        if item.filename == "imsmanifest.xml":
            files = "".join('<file href="%s"/>' % name for name in PAGES)
            content = content.replace(b'<file href="page0.svg"/>', files.encode(), 1)
        if item.filename not in PAGES:
            target.writestr(item.filename, content)
    for name, page in PAGES.items():
        target.writestr(name, page.encode())
