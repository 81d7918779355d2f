#!/usr/bin/env python3
"""Another program that takes drops: a small GTK window that reads what is dropped on it.

drop_target.py X Y

The window, titled "drop target", stands at X, Y of the screen (200 by 200) and prints "ready"
once it is shown. On a drop it lists the targets offered, then reads image/png and then
text/uri-list one after the other (as a program does that looks at what it got before it asks
for more, so the second read comes well after the drop), prints one JSON line and ends:
{"targets": [...], "png": [width, height] or null, "uris": [...], "files": [[path, bytes], ...]}
where bytes is -1 for a file that does not exist. It ends by itself after two minutes.
"""
import json
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from gtk_png import png_size  # noqa: E402

x, y = int(sys.argv[1]), int(sys.argv[2])
report = {"targets": [], "png": None, "uris": [], "files": []}
wanted = ["image/png", "text/uri-list"]

window = Gtk.Window(title="drop target")
window.set_default_size(200, 200)
window.move(x, y)
area = Gtk.EventBox()
area.add(Gtk.Label(label="drop here"))
window.add(area)
area.drag_dest_set(0, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE)


def motion(_widget, context, _x, _y, time):
    Gdk.drag_status(context, Gdk.DragAction.COPY, time)
    return True


def finish(context, time):
    Gtk.drag_finish(context, True, False, time)
    print(json.dumps(report), flush=True)
    GLib.timeout_add(100, Gtk.main_quit)


def ask_next(widget, context, time):
    while wanted:
        target = wanted.pop(0)
        if target in report["targets"]:
            # A moment between the reads: the drag loop of the source has long ended.
            GLib.timeout_add(300, lambda: widget.drag_get_data(context, Gdk.Atom.intern(target, False), time))
            return
    finish(context, time)


def dropped(widget, context, _x, _y, time):
    report["targets"] = [t.name() for t in context.list_targets()]
    ask_next(widget, context, time)
    return True


def received(widget, context, _x, _y, data, _info, time):
    name = data.get_target().name()
    raw = data.get_data() or b""
    if name == "image/png" and raw:
        report["png"] = png_size(raw)
    elif name == "text/uri-list":
        report["uris"] = [u for u in raw.decode("utf-8", "replace").splitlines() if u.strip()]
        for uri in report["uris"]:
            try:
                path = GLib.filename_from_uri(uri)[0]
            except GLib.Error:
                continue
            report["files"].append([path, os.path.getsize(path) if os.path.exists(path) else -1])
    ask_next(widget, context, time)


area.connect("drag-motion", motion)
area.connect("drag-drop", dropped)
area.connect("drag-data-received", received)
window.connect("destroy", Gtk.main_quit)
window.connect("map-event", lambda *_: print("ready", flush=True))
GLib.timeout_add_seconds(120, Gtk.main_quit)
window.show_all()
Gtk.main()
