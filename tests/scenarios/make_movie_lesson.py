#!/usr/bin/env python3
"""Writes a lesson of one page that holds Flash movies side by side.

make_movie_lesson.py EMPTY LESSON MOVIES [NAME [NAME]]

EMPTY is a lesson of one empty page (the empty-document maker's). MOVIES is the folder the
scenario's movie writer filled (scenario_movies): the first movie named (listener.swf when none is)
goes at the left of the page, the second (plain.swf when none is named) at the right, each at its
own size (320 x 240), stored in the package as a lesson's movies are, one folder each under
"flash".
"""
import os
import sys
import zipfile

PLACES = (40, 440)
FLASH = ('<flash xmlns:xlink="http://www.w3.org/1999/xlink" x="%d" y="60" width="320" height="240" '
         'xlink:href="flash/%s/%s.swf"/>')
SVG = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<svg width="800" height="600" xmlns="http://www.w3.org/2000/svg" '
    'xmlns:xlink="http://www.w3.org/1999/xlink"><title>Movies</title><g class="foreground">%s</g></svg>'
)

empty, lesson, movies = sys.argv[1:4]
MOVIES = tuple(zip(sys.argv[4:6] or ("listener", "plain"), PLACES))
page = SVG % "".join(FLASH % (x, name, name) for name, x in MOVIES)
with zipfile.ZipFile(empty) as source, zipfile.ZipFile(lesson, "w", zipfile.ZIP_DEFLATED) as target:
    for item in source.infolist():
        if item.filename != "page0.svg":
            target.writestr(item.filename, source.read(item.filename))
    target.writestr("page0.svg", page.encode())
    for name, _ in MOVIES:
        with open(os.path.join(movies, name + ".swf"), "rb") as movie:
            target.writestr("flash/%s/%s.swf" % (name, name), movie.read())
