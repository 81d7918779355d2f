#!/usr/bin/env python3
"""Another program that drags files: a small GTK window offering its files as a URI list.

drag_source.py X Y FILE...

The window, titled "drag source", stands at X, Y of the screen; a drag started on it offers the
files (text/uri-list, copy). After one drag it prints how the drag ended, "taken" (a target took
the drop) or "refused" (none did), and ends. It ends by itself after two minutes, so a scenario
that never drags leaves nothing behind.
"""
import os
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

x, y = int(sys.argv[1]), int(sys.argv[2])
uris = [GLib.filename_to_uri(os.path.abspath(path)) for path in sys.argv[3:]]
outcome = {"failed": False}

window = Gtk.Window(title="drag source")
window.set_default_size(120, 120)
window.move(x, y)
area = Gtk.EventBox()
area.add(Gtk.Label(label="files"))
window.add(area)

area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
area.drag_source_add_uri_targets()


def give_data(_widget, _context, data, _info, _time):
    data.set_uris(uris)


def failed(_widget, _context, _result):
    outcome["failed"] = True
    return True  # no animation back to the source: the drag ends at once


def ended(_widget, _context):
    # drag-failed comes before drag-end; the answer waits a moment for it.
    def report():
        print("refused" if outcome["failed"] else "taken", flush=True)
        Gtk.main_quit()
        return False

    GLib.timeout_add(200, report)


area.connect("drag-data-get", give_data)
area.connect("drag-failed", failed)
area.connect("drag-end", ended)
window.connect("destroy", Gtk.main_quit)
GLib.timeout_add_seconds(120, Gtk.main_quit)
window.show_all()
Gtk.main()
