#!/usr/bin/env python3
"""Lists the objects of one page of a saved lesson, one a line, as the outside sees them.

page_objects.py PACKAGE INDEX

INDEX counts the pages in the manifest's order from 0. Lines, in the page's order:
  polyline WIDTH COLOUR        a stroke: its horizontal extent in page units, its stroke colour
  text COLOUR TEXT             a text: the colour of its first coloured run, its whole text
  TAG [REFERENCE]              anything else: the element's name, the file it shows
Each line ends with sound=REFERENCE when the object plays a sound.
A page that is not in the package fails (status 1).
"""
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}href"
MANIFEST = "{http://www.imsglobal.org/xsd/imscp_v1p1}"

package, index = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(package) as archive:
    manifest = ElementTree.fromstring(archive.read("imsmanifest.xml"))
    pages = [
        entry.get("href")
        for resource in manifest.iter(MANIFEST + "resource")
        if resource.get("identifier") == "pages"
        for entry in resource.iter(MANIFEST + "file")
    ]
    if index >= len(pages):
        sys.exit("the package has %d pages" % len(pages))
    page = ElementTree.fromstring(archive.read(pages[index]))


def local(tag):
    return tag[len(SVG):] if tag.startswith(SVG) else tag


def describe(element):
    tag = local(element.tag)
    if tag == "polyline":
        xs = [float(pair.split(",")[0]) for pair in element.get("points", "").split()]
        words = ["polyline", str(round(max(xs) - min(xs)) if xs else 0), element.get("stroke", "none")]
    elif tag == "text":
        colours = [run.get("fill") for run in element.iter() if run.get("fill")]
        words = ["text", colours[0] if colours else "none", "".join(element.itertext()).strip()]
    else:
        words = [tag] + ([element.get(XLINK)] if element.get(XLINK) else [])
    sound = element.get("soundtoken")
    return " ".join(words + (["sound=" + sound] if sound else []))


for layer in page:
    if local(layer.tag) == "g":
        for element in layer:
            print(describe(element))
