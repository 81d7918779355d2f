#!/usr/bin/env python3
"""Writes a gallery collection package of one folder of 30 items, through the converter.

make_gallery_package.py CONVERTER PACKAGE

The legacy collection "Animals.vqc" written beside PACKAGE holds 29 objects (rectangles of 160
by 120) and one template page; the converter (CONVERTER, the installed PGRFileConverter) makes
PACKAGE (".gallery") of it, a collection package of one folder of 30 item packages as the gallery
writes one. Its manifest is then given the names and words a teacher gives them: the folder is
"Scenario Animals", the items "Animal 1" to "Animal 30", each with the keyword "animal". Two of
them, "Animal 7" and "Animal 19", are magenta (255, 0, 255) and also have the keyword "giraffe";
the others are orange (255, 128, 0). A search for "giraffe" finds those two and nothing else.
"""
import os
import re
import subprocess
import sys
import zipfile

OBJECTS = 29
GIRAFFES = (7, 19)
EMPTY = "\ufeff"  # the gallery's empty text

converter, package = sys.argv[1:3]
legacy = os.path.join(os.path.dirname(os.path.abspath(package)), "Animals.vqc")
RECT = '<rect x="0" y="0" width="160" height="120" fill="#%s" stroke="#%s"/>'
shapes = "".join(RECT % (("ff00ff",) * 2 if n in GIRAFFES else ("ff8000",) * 2)
                 for n in range(1, OBJECTS + 1))
template = ('<Whiteboard><svg width="800" height="600"><g class="background">'
            '<rect x="0" y="0" width="800" height="600" fill="#ff8000"/></g></svg></Whiteboard>')
with open(legacy, "w", encoding="utf-8") as target:
    target.write("<collection><annotations>%s</annotations><templates>%s</templates></collection>" %
                 (shapes, template))
subprocess.run([converter, legacy, package], check=True, stdout=subprocess.DEVNULL)
os.remove(legacy)

with zipfile.ZipFile(package) as source:
    entries = {name: source.read(name) for name in source.namelist()}
manifest = entries["imsmanifest.xml"].decode("utf-8")


def strings(element, texts):
    return "<lom:%s>%s</lom:%s>" % (element, "".join('<lom:string language="en">%s</lom:string>' % t
                                                      for t in texts), element)


def named(block, title, keywords):
    block = re.sub(r"<title>[^<]*</title>", "<title>%s</title>" % title, block, count=1)
    block = block.replace(strings("title", [EMPTY]), strings("title", [title]), 1)
    return block.replace(strings("keyword", [EMPTY]), strings("keyword", keywords), 1)


# Each item of the folder, in order, up to the end of its own element.
items = list(re.finditer(r'<item identifier="[^"]*" identifierref="[^"]*">.*?</item>', manifest))
if len(items) != OBJECTS + 1:
    sys.exit("the converter made %d items" % len(items))
for number, match in reversed(list(enumerate(items, 1))):
    keywords = ["animal", "giraffe"] if number in GIRAFFES else ["animal"]
    manifest = manifest[:match.start()] + named(match.group(0), "Animal %d" % number, keywords) + \
        manifest[match.end():]
manifest = manifest.replace("<title>Animals</title>", "<title>Scenario Animals</title>")
manifest = manifest.replace(strings("title", ["Animals"]), strings("title", ["Scenario Animals"]))
entries["imsmanifest.xml"] = manifest.encode("utf-8")
with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED) as target:
    for name, data in entries.items():
        target.writestr(name, data)
