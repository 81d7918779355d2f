#!/usr/bin/env python3
"""Writes a hostile gallery collection package beside a harmless item.

make_hostile_gallery.py PACKAGE OUTSIDE

PACKAGE (".gallery") holds a manifest of one folder, "Hostile Things", whose items are one good
picture ("good.png", cyan) and three that name files they have no right to: "/etc/passwd" by its
absolute path, and by climbing out of the unpacked folder; its entries also try to climb out:
"../escape.txt" and a long climb to the root and down into OUTSIDE ("climbed.txt"), and one entry,
"huge.png", declares 2 GB while it holds a few bytes.
"""
import io
import struct
import sys
import zipfile

from PIL import Image

package, outside = sys.argv[1:3]
ROOT_CLIMB = "../" * 24
HREFS = ("good.png", "/etc/passwd", ROOT_CLIMB + "etc/passwd", "huge.png")
DECLARED = 0x80000000


def metadata(entry, title):
    return ('<metadata><schema>ADL SCORM</schema><schemaversion>CAM 1.3</schemaversion><lom:lom><lom:general>'
            '<lom:identifier><lom:category>URI</lom:category><lom:entry>http://gallery.invalid/hostile/%s</lom:entry>'
            '</lom:identifier><lom:title><lom:string language="en">%s</lom:string></lom:title></lom:general>'
            '<lom:technical><lom:format>image/png</lom:format></lom:technical></lom:lom></metadata>') % (entry, title)


items = "".join('<item identifier="item%d" identifierref="file%d"><title>Thing %d</title>%s</item>' %
                (n, n, n, metadata("thing%d" % n, "Thing %d" % n)) for n in range(len(HREFS)))
resources = "".join('<resource identifier="file%d" type="webcontent" adlcp:scormType="asset" href="%s">'
                    '<file href="%s"/></resource>' % (n, href, href) for n, href in enumerate(HREFS))
manifest = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<manifest identifier="hostile" version="2006-01" xmlns="http://www.imsglobal.org/xsd/imscp_v1p1" '
    'xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_v1p3" xmlns:lom="http://ltsc.ieee.org/xsd/LOM" '
    'xmlns:kavragallery="http://www.kavratech.example/2006-01/gallery">' + metadata("manifest", "Hostile Things") +
    '<organizations default="organization"><organization identifier="organization"><title>Hostile Things</title>'
    '<item identifier="folder"><title>Hostile Things</title>' + items + metadata("folder", "Hostile Things") +
    "</item></organization></organizations><resources>" + resources + "</resources></manifest>")

picture = io.BytesIO()
Image.new("RGB", (160, 120), (0, 255, 255)).save(picture, "PNG")
with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED) as target:
    target.writestr("imsmanifest.xml", manifest.encode())
    target.writestr("good.png", picture.getvalue())
    target.writestr("../escape.txt", b"escaped")
    target.writestr(ROOT_CLIMB + outside.lstrip("/") + "/climbed.txt", b"climbed out")
    target.writestr("huge.png", b"\0" * 64)

# The last entry's sizes as its headers declare them: 2 GB uncompressed.
with open(package, "r+b") as archive:
    data = bytearray(archive.read())
    name = b"huge.png"
    local = data.rfind(b"PK\x03\x04", 0, data.find(b"PK\x01\x02"))
    central = data.rfind(b"PK\x01\x02")
    assert data[local + 30:local + 30 + len(name)] == name and data[central + 46:central + 46 + len(name)] == name
    struct.pack_into("<I", data, local + 22, DECLARED)
    struct.pack_into("<I", data, central + 24, DECLARED)
    archive.seek(0)
    archive.write(data)
