"""What the tests' GTK programs (support/clipboard_reader.py, exchange/drop_target.py) share: the
size of a PNG read as GTK programs read pictures, through GdkPixbuf."""
import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GLib, GdkPixbuf  # noqa: E402


def png_size(raw):
    """[width, height] of the PNG bytes, or None when GdkPixbuf cannot read them."""
    if not raw:
        return None
    loader = GdkPixbuf.PixbufLoader.new_with_type("png")
    try:
        loader.write(raw)
        loader.close()
        picture = loader.get_pixbuf()
        return [picture.get_width(), picture.get_height()]
    except GLib.Error:
        return None
