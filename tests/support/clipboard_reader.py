#!/usr/bin/env python3
"""Another program that reads the clipboard: a GTK program, as a desktop's editors read pastes.

clipboard_reader.py

Reads the clipboard of the display once, as a GTK program pasting does: the targets offered, the
text (GTK's own text request, which takes any of the text targets), and then image/png,
text/rtf and text/uri-list where offered. Prints one JSON line and ends:
{"targets": [...], "text": str or null, "png": [width, height] or null, "rtf": str or null,
 "uris": [...]}
It ends by itself after a minute (the owner did not answer).
"""
import json
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gtk_png import png_size  # noqa: E402

clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
report = {"targets": [], "text": None, "png": None, "rtf": None, "uris": []}


def contents(target):
    data = clipboard.wait_for_contents(Gdk.Atom.intern(target, False))
    return data.get_data() if data else None


def read():
    found, targets = clipboard.wait_for_targets()
    report["targets"] = [t.name() for t in targets] if found else []
    report["text"] = clipboard.wait_for_text()
    if "image/png" in report["targets"]:
        report["png"] = png_size(contents("image/png"))
    if "text/rtf" in report["targets"]:
        raw = contents("text/rtf")
        report["rtf"] = raw.decode("latin-1") if raw else None
    if "text/uri-list" in report["targets"]:
        raw = contents("text/uri-list") or b""
        report["uris"] = [u for u in raw.decode("utf-8", "replace").splitlines() if u.strip()]
    print(json.dumps(report), flush=True)
    Gtk.main_quit()
    return False


GLib.idle_add(read)
GLib.timeout_add_seconds(60, lambda: sys.exit(1))
Gtk.main()
