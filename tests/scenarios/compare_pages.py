#!/usr/bin/env python3
"""Compares a printed sheet of pages with screenshots of the same pages in the view, coarsely.

compare_pages.py SHEET COLUMNS ROWS PAGE-SHOT...

SHEET is a sheet of the print job as a picture (pdftoppm), holding ROWS x COLUMNS pages (row by
row); each PAGE-SHOT is a screenshot of the view's page area showing one of those pages, in
order. A page's features are which of its halves (left, right) hold ink: more than 5 % dark
pixels. Exact pixels differ (the view and the printer scale differently, the sheet frames each
page), so only the features are compared. Exits 1, saying what differs, when any page's differ.
"""
import sys
from PIL import Image

DARK = 96  # a channel sum below 3 * DARK is ink


def content_box(image, box):
    """The bounds of the non-white pixels inside the box (a printed page's frame)."""
    x0, y0, x1, y1 = box
    xs, ys = [], []
    for y in range(y0, y1):
        for x in range(x0, x1):
            if sum(image.getpixel((x, y))) < 3 * 200:
                xs.append(x)
                ys.append(y)
    if not xs:
        return box
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def features(image, box):
    x0, y0, x1, y1 = box
    middle = (x0 + x1) // 2
    result = []
    for left, right in ((x0, middle), (middle, x1)):
        dark = total = 0
        for y in range(y0, y1):
            for x in range(left, right):
                total += 1
                if sum(image.getpixel((x, y))) < 3 * DARK:
                    dark += 1
        result.append(total > 0 and dark / total > 0.05)
    return tuple(result)


def main():
    sheet = Image.open(sys.argv[1]).convert("RGB")
    columns, rows = int(sys.argv[2]), int(sys.argv[3])
    shots = sys.argv[4:]
    width, height = sheet.size[0] // columns, sheet.size[1] // rows
    failed = False
    for index, shot in enumerate(shots):
        row, column = divmod(index, columns)
        cell = (column * width, row * height, (column + 1) * width, (row + 1) * height)
        printed = features(sheet, content_box(sheet, cell))
        view = Image.open(shot).convert("RGB")
        shown = features(view, (0, 0) + view.size)
        if printed != shown or printed == (False, False):
            print("page %d: printed ink (left, right) %s, shown %s" % (index + 1, printed, shown))
            failed = True
    sys.exit(1 if failed else 0)


main()
