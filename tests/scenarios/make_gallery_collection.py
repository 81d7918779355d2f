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

# My Content's top folder is the first item of the first organization. Every node carries its
# metadata, as the gallery writes it: the new ones take the top folder's, with their own title,
# description and identifier.
top = text.find("<item ", text.find("<organization "))
if top < 0:
    sys.exit("the manifest has no My Content folder")
begin = text.find("<metadata>", top)
end = text.find("</metadata>", begin) + len("</metadata>")
metadata = text[begin:end]


def node_metadata(title, identifier):
    own = metadata.replace(">My Content<", ">" + title + "<")
    return own.replace("http://gallery.invalid/My%20Content", "http://gallery.invalid/" + identifier)


FOLDER = (
    '<item identifier="scenario-folder"><title>Scenario Animals</title>'
    '<item identifier="scenario-zebra" identifierref="scenario-zebra-file"><title>Striped Zebra</title>'
    + node_metadata("Striped Zebra", "scenario-zebra")
    + "</item>"
    + node_metadata("Scenario Animals", "scenario-folder")
    + "</item>"
)
RESOURCE = (
    '<resource identifier="scenario-zebra-file" type="webcontent" adlcp:scormType="asset" '
    'href="zebra.png"><file href="zebra.png"/></resource>'
)

text = text[:end] + FOLDER + text[end:]
if "</resources>" in text:
    text = text.replace("</resources>", RESOURCE + "</resources>", 1)
elif "<resources/>" in text:
    text = text.replace("<resources/>", "<resources>" + RESOURCE + "</resources>", 1)
else:
    text = text.replace("</manifest>", "<resources>" + RESOURCE + "</resources></manifest>", 1)

with open(manifest, "w", encoding="utf-8") as target:
    target.write(text)
