#!/usr/bin/env python3
"""Prints how many pixels of a PNG have the colour (within 48 a channel, as the runner's pixels).

count_colour.py PICTURE RRGGBB
"""
import sys

from PIL import Image

colour = tuple(int(sys.argv[2][i:i + 2], 16) for i in (0, 2, 4))
image = Image.open(sys.argv[1]).convert("RGB")
print(sum(1 for pixel in image.getdata() if all(abs(a - b) <= 48 for a, b in zip(pixel, colour))))
