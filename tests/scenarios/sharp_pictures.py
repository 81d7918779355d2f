#!/usr/bin/env python3
"""Whether the pictures in a screenshot are drawn at the screen's resolution, or are pictures of
fewer pixels scaled up to it (each of their pixels a block of the screen's).

sharp_pictures.py SHOT.png RATIO [X Y WIDTH HEIGHT]

SHOT.png is a screenshot holding a picture of curves and slants (a toolbar button's), cut to the
box given in units (the screenshot's pixels over RATIO) when one is given; RATIO the screen's
device pixels per unit. A picture of one pixel a unit scaled up by RATIO
repeats its columns and rows: of each pair of neighbouring screen columns (and rows) across it,
a share of 1 - 1/RATIO are the same (every other at 2). Drawn at the resolution, its curves and
slants make nearly every pair differ. The shot is scaled up when, in both directions, at least
80% of that share of pairs are the same. Exits 0 for a sharp picture, 1 (with the figures) for a
scaled-up one, 2 when the shot holds nothing to judge.
"""
import sys

from PIL import Image

kScaledShare = 0.8  # of the pairs a scaled-up picture repeats, at least this many are the same


def same_share(lines):
    """The share of neighbouring lines that are the same."""
    return sum(a == b for a, b in zip(lines, lines[1:])) / max(len(lines) - 1, 1)


def main():
    shot = Image.open(sys.argv[1]).convert("RGB")
    ratio = float(sys.argv[2])
    if len(sys.argv) == 7:
        x, y, w, h = (float(v) for v in sys.argv[3:7])
        shot = shot.crop((round(x * ratio), round(y * ratio), round((x + w) * ratio), round((y + h) * ratio)))
    width, height = shot.size
    pixels = shot.load()
    # What is not the background (the most common colour) is the pictures'; judge their box.
    counts = {}
    for y in range(height):
        for x in range(width):
            counts[pixels[x, y]] = counts.get(pixels[x, y], 0) + 1
    background = max(counts, key=counts.get)
    ink = [(x, y) for y in range(height) for x in range(width) if pixels[x, y] != background]
    if len(ink) < 20:
        print("sharp_pictures: the shot holds no picture")
        return 2
    left, right = min(x for x, _ in ink), max(x for x, _ in ink)
    top, bottom = min(y for _, y in ink), max(y for _, y in ink)
    columns = [tuple(pixels[x, y] for y in range(top, bottom + 1)) for x in range(left, right + 1)]
    rows = [tuple(pixels[x, y] for x in range(left, right + 1)) for y in range(top, bottom + 1)]
    if len(columns) < 4 or len(rows) < 4:
        print("sharp_pictures: the picture is too small to judge")
        return 2
    repeated = 1 - 1 / ratio
    cx, ry = same_share(columns), same_share(rows)
    print("sharp_pictures: %.0f%% of the neighbouring columns and %.0f%% of the rows are the same "
          "(scaled up by %g: %.0f%%)" % (100 * cx, 100 * ry, ratio, 100 * repeated))
    if ratio > 1 and cx >= kScaledShare * repeated and ry >= kScaledShare * repeated:
        print("sharp_pictures: the picture is scaled up from fewer pixels")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
