#!/usr/bin/env python3
"""Adds a folder of one picture item to the user's My Content manifest.

make_gallery_collection.py MANIFEST

MANIFEST is the "imsmanifest.xml" the viewer made at its first start (it must not be running).
My Content gets the folder "Scenario Animals", whose one item "Striped Zebra" is a PNG of 160 by
120 pixels of one colour, orange (255, 128, 0), written beside the manifest as "zebra.png". The
gallery shows the folder below My Content, and a search for "zebra" finds the item.
"""
import os
import sys

from PIL import Image

manifest = sys.argv[1]
folder = os.path.dirname(manifest)
Image.new("RGB", (160, 120), (255, 128, 0)).save(os.path.join(folder, "zebra.png"))

with open(manifest, encoding="utf-8") as source:
    text = source.read()

FOLDER = (
    '<item identifier="scenario-folder"><title>Scenario Animals</title>'
    '<item identifier="scenario-zebra" identifierref="scenario-zebra-file"><title>Striped Zebra</title></item>'
    "</item>"
)
RESOURCE = (
    '<resource identifier="scenario-zebra-file" type="webcontent" adlcp:scormType="asset" '
    'href="zebra.png"><file href="zebra.png"/></resource>'
)

# My Content's top folder is the first item of the first organization; its own folders follow
# its title.
top = text.find("<item ", text.find("<organization "))
if top < 0:
    sys.exit("the manifest has no My Content folder")
after = text.find("</title>", top) + len("</title>")
text = text[:after] + FOLDER + text[after:]
if "</resources>" in text:
    text = text.replace("</resources>", RESOURCE + "</resources>", 1)
elif "<resources/>" in text:
    text = text.replace("<resources/>", "<resources>" + RESOURCE + "</resources>", 1)
else:
    text = text.replace("</manifest>", "<resources>" + RESOURCE + "</resources></manifest>", 1)

with open(manifest, "w", encoding="utf-8") as target:
    target.write(text)
