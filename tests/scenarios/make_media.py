#!/usr/bin/env python3
"""Writes the picture and the sound that another program hands to the viewer.

make_media.py PICTURE SOUND

PICTURE is a PNG of 160 by 120 pixels of one colour, sky blue (0, 160, 255). SOUND is a wave file
of one second of a 440 Hz tone (mono, 16 bits, 8000 samples a second).
"""
import math
import struct
import sys
import wave

from PIL import Image

picture, sound = sys.argv[1:3]
Image.new("RGB", (160, 120), (0, 160, 255)).save(picture)
with wave.open(sound, "wb") as tone:
    tone.setnchannels(1)
    tone.setsampwidth(2)
    tone.setframerate(8000)
    tone.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / 8000))) for i in range(8000)))
