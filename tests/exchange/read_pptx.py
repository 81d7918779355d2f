#!/usr/bin/env python3
"""Reads a .pptx package with the standard library alone and prints what the export tests check.

Every part that a relationship names must exist and have a content type; the presentation's slide
list must name slide parts. The summary, one line each:
  size <cx> <cy>
  slide <n> background=<solid RRGGBB|picture|none>
  shape <n> <depth> <element> <name> [geom=<prst|path>] [link=<action or target>] [text=<text>]
    [sz=<sizes>] [media=<content type>]
Exit status 1 with a message on standard error for a package that breaks these rules.
"""
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "p": "http://schemas.openxmlformats.org/presentationml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "rel": "http://schemas.openxmlformats.org/package/2006/relationships",
    "ct": "http://schemas.openxmlformats.org/package/2006/content-types",
}
R_ID = "{%s}id" % NS["r"]
R_EMBED = "{%s}embed" % NS["r"]
R_LINK = "{%s}link" % NS["r"]


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def content_type(types, part):
    for override in types.findall("ct:Override", NS):
        if override.get("PartName") == "/" + part:
            return override.get("ContentType")
    extension = part.rsplit(".", 1)[-1].lower()
    for default in types.findall("ct:Default", NS):
        if default.get("Extension").lower() == extension:
            return default.get("ContentType")
    return None


def relationships(package, part):
    folder, name = posixpath.split(part)
    rels_name = posixpath.join(folder, "_rels", name + ".rels")
    if rels_name not in package.namelist():
        return {}
    result = {}
    for rel in ET.fromstring(package.read(rels_name)).findall("rel:Relationship", NS):
        target = rel.get("Target")
        external = rel.get("TargetMode") == "External"
        if not external:
            target = posixpath.normpath(posixpath.join(folder, target))
            if target not in package.namelist():
                fail("%s names the missing part %s" % (rels_name, target))
        result[rel.get("Id")] = (rel.get("Type").rsplit("/", 1)[-1], target, external)
    return result


def describe(package, types, rels, element, slide, depth, out):
    tag = element.tag.split("}")[1]
    if tag not in ("sp", "pic", "grpSp", "cxnSp"):
        return
    props = element.find(".//p:cNvPr", NS)
    line = ["shape", str(slide), str(depth), tag, props.get("name").replace(" ", "_")]
    preset = element.find("./p:spPr/a:prstGeom", NS)
    if preset is not None:
        line.append("geom=" + preset.get("prst"))
    elif element.find("./p:spPr/a:custGeom", NS) is not None:
        points = element.findall("./p:spPr/a:custGeom/a:pathLst/a:path/*", NS)
        line.append("geom=path%d" % len(points))
    click = props.find("a:hlinkClick", NS)
    if click is not None:
        action = click.get("action") or ""
        target = rels.get(click.get(R_ID), (None, "", False))
        if action.startswith("ppaction://hlinkshowjump"):
            line.append("link=" + action.split("jump=")[1])
        elif action == "ppaction://hlinksldjump":
            line.append("link=slide:" + posixpath.basename(target[1]))
        else:
            line.append("link=" + target[1])
    texts = [t.text or "" for t in element.findall("./p:txBody/a:p/a:r/a:t", NS)]
    if texts:
        line.append("text=" + "|".join(texts).replace(" ", "_"))
        sizes = [r.get("sz") for r in element.findall("./p:txBody/a:p/a:r/a:rPr", NS)]
        line.append("sz=" + ",".join(sizes))
    blip = element.find("./p:blipFill/a:blip", NS)
    if blip is not None:
        kind, target, _ = rels[blip.get(R_EMBED)]
        line.append("media=" + str(content_type(types, target)))
    audio = element.find(".//a:audioFile", NS)
    if audio is not None:
        kind, target, _ = rels[audio.get(R_LINK)]
        line.append("audio=" + str(content_type(types, target)))
    out.append(" ".join(line))
    if tag == "grpSp":
        for child in element:
            describe(package, types, rels, child, slide, depth + 1, out)


def main():
    package = zipfile.ZipFile(sys.argv[1])
    if package.testzip() is not None:
        fail("a damaged entry")
    types = ET.fromstring(package.read("[Content_Types].xml"))
    for name in package.namelist():
        if not name.endswith("/") and name != "[Content_Types].xml" and content_type(types, name) is None:
            fail("no content type for " + name)
    root_rels = relationships(package, "")
    main_part = [target for kind, target, _ in root_rels.values() if kind == "officeDocument"][0]
    presentation = ET.fromstring(package.read(main_part))
    pres_rels = relationships(package, main_part)
    size = presentation.find("p:sldSz", NS)
    out = ["size %s %s" % (size.get("cx"), size.get("cy"))]
    for number, slide_id in enumerate(presentation.findall("p:sldIdLst/p:sldId", NS), 1):
        part = pres_rels[slide_id.get(R_ID)][1]
        slide = ET.fromstring(package.read(part))
        rels = relationships(package, part)
        background = "none"
        bg = slide.find("p:cSld/p:bg/p:bgPr", NS)
        if bg is not None and bg.find("a:solidFill/a:srgbClr", NS) is not None:
            background = "solid " + bg.find("a:solidFill/a:srgbClr", NS).get("val")
        elif bg is not None and bg.find("a:blipFill", NS) is not None:
            background = "picture"
        out.append("slide %d background=%s" % (number, background))
        for element in slide.find("p:cSld/p:spTree", NS):
            describe(package, types, rels, element, number, 0, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
