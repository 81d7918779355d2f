#!/usr/bin/python3
"""A crawl of the whole viewer, as a person could walk it: in each state (no document, a blank page,
an object of each kind selected, a text being edited, full screen, dual page) every menu of the bar
(in full screen, of the full-screen toolbar) is opened and every enabled item chosen, then every key of the frame's accelerator table pressed.
Each choice must change something or open something: the screen, a window of the viewer, a program
the viewer starts (xdg-open and xdg-email are stand-ins that record their calls), the viewer's end
(Exit), or the states of the menu's own items. Windows it opens are answered with Escape and must
close. The viewer must never crash (its crash report fails the crawl with its stack) and never
hang (the next menu must open).

Usage: crawl.py STATE[/PART]... (or "all"); run by run-scenario's crawl verb, which gives it the
display and the variables VIEWER, MAKER, ROOT, PREFIX and DATA. A part crawls a share of the state,
so that its shares run side by side: "menus" (every menu of the bar), "menus:I-J" (the bar's menus I
to J, from 0; "menus:I-" from I to the last), "keys" (the accelerator table); without one, the
whole state.

Rules: the menus are read from what the viewer shows: the viewer writes the open menus, their items'
states and screen rectangles to the file named by PAGORA_TEST_MENU_DUMP (platform/ui/menu_dump.h),
and every choice is real X input (xdotool clicks and keys). Every wait polls; none sleeps for a
fixed time. Each viewer runs with a fresh home, settings and temporary folder, so no run leaves
anything to the next. A state's checks (STATES) run once, when it is set up; from then on the state
is told by its picture: the page as the screen showed it once set up, the viewer's windows and its
menu bar. A choice that changed the state is taken back where that is cheap (a zoom, a tool or a
switch chosen again in its menu, Undo, the object selected again) and the viewer starts again only
when the picture stays different. In the tool submenus only the first tool of each is chosen: the
others run the same command for another tool number. An object is selected with a band dragged
across the page.

Known faults (KNOWN) and choices that may rightly change nothing (IDLE) are tables: a known fault
that shows is reported and passes, one that no longer shows is reported as fixed (remove its row).
"""
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import time

from PIL import ImageChops, ImageGrab

VIEWER = os.environ["VIEWER"]
MAKER = os.environ["MAKER"]
ROOT = os.environ["ROOT"]
PREFIX = os.environ["PREFIX"]
DISPLAY = os.environ["DISPLAY"]
WORK = os.path.join(ROOT, "crawl")

# Waits, in seconds: a menu or window to show, a choice to have an effect, the viewer to start.
# A menu's wait ends as soon as it shows; a loaded machine may take long.
MENU_TIMEOUT = 60
# A menu not open this long after its click is clicked once more.
LOST_CLICK_TIMEOUT = 15
# A window answered with Escape; a tool window stays, and is waited for this long.
CLOSE_TIMEOUT = 20
# A choice's effect: only a choice that does nothing waits it out, and a file dialog of the
# sanitizer build took up to half a minute to show on a machine loaded four times over.
EFFECT_TIMEOUT = 60
# The screen to hold still after a choice.
SETTLE_TIMEOUT = 30
KNOWN_EFFECT_TIMEOUT = 0.5
# After a change that went again, how long a dialog may take to follow.
LATE_DIALOG = 3
# After this long without its menu, a menu's wait looks for a window that holds the menus.
LATE_WINDOW_LOOK = 0.4
START_TIMEOUT = 120
# The scenario's screen (run-scenario's X server).
SCREEN = (1280, 1024)
# The More Options button of the full-screen toolbar, in its window.
MORE_OPTIONS = (89, 17)
# Fewer differing pixels than this are a blinking caret, not a change.
CARET_PIXELS = 80

# ACCEL flags and the X names of the virtual keys the tables use.
FVIRTKEY, FSHIFT, FCONTROL, FALT = 0x01, 0x04, 0x08, 0x10
VIRTUAL_KEYS = {0x0D: "Return", 0x1B: "Escape", 0x21: "Prior", 0x22: "Next", 0x23: "End", 0x24: "Home",
                0x2E: "Delete"}
VIRTUAL_KEYS.update({0x70 + n: "F%d" % (n + 1) for n in range(12)})

# More menus than a bar holds: the end of a part "menus:I-".
MAX_MENUS = 64

# The titles of the windows the crawl looks for, in the languages the tests run the viewer in
# (the second pass of the test command runs it under a German locale, and it speaks German).
TITLES = {"Open": ("Open", "Öffnen"), "Fonts": ("Fonts", "Schriftarten")}

# Command ids the crawl needs by name.
ID_DUAL_PAGE = 645
ID_EXIT = 30008
ID_UNDO = 57643
ID_FULL_SCREEN = 30120
FIRST_TOOL_ITEM, LAST_TOOL_ITEM = 3000, 3099

# The known open faults: (states or "*", menu item id or key, what goes wrong) -> reason. A key is
# written as xdotool names it. What goes wrong: "nothing" (the choice changes nothing), "crash",
# "hang" (a menu does not open or close), "stays" (a box stays after Escape), "no menu bar".
KNOWN = {}

# Choices that may rightly change nothing in a state: (states or "*", id or key) -> why.
NO_SELECTION = ("blank", "fullscreen", "dual")
IDLE = {
    (NO_SELECTION, "ctrl+z"): "there is nothing to undo",
    (NO_SELECTION, "ctrl+Next"): "no object is selected",
    (NO_SELECTION, "ctrl+Prior"): "no object is selected",
    (NO_SELECTION, "ctrl+shift+Next"): "no object is selected",
    (NO_SELECTION, "ctrl+shift+Prior"): "no object is selected",
    (NO_SELECTION, "ctrl+r"): "no object is selected",
    (NO_SELECTION, "ctrl+g"): "no object is selected",
    (NO_SELECTION, "ctrl+k"): "no object is selected",
    (NO_SELECTION, "ctrl+j"): "no object is selected",
    (NO_SELECTION, "F4"): "no object is selected",
    (NO_SELECTION, "ctrl+i"): "no object is selected",
    (NO_SELECTION, "ctrl+u"): "no object is selected",
    (NO_SELECTION, "ctrl+b"): "no object is selected",
    (NO_SELECTION, "Delete"): "no object is selected",
    (NO_SELECTION, "ctrl+x"): "no object is selected",
    (NO_SELECTION, "ctrl+c"): "no object is selected",
    (NO_SELECTION, "ctrl+d"): "no object is selected",
    (NO_SELECTION, "ctrl+a"): "the page holds no object",
    (NO_SELECTION, "ctrl+v"): "nothing was copied: the clipboard is empty",
    (NO_SELECTION, 57637): "nothing was copied: the clipboard is empty",
    (NO_SELECTION, "Next"): "the only page is blank: there is no page to go to and none is added",
    ("*", "ctrl+y"): "there is nothing to redo",
    (NO_SELECTION, "ctrl+l"): "the page is clear already",
    (NO_SELECTION, "Prior"): "the lesson has one page",
    ("*", "alt+2"): "the side bar has no gallery",
    ("fullscreen", "alt+3"): "the side bar is hidden in full screen",
    ("fullscreen", 30111): "the side bar is hidden in full screen",
    ("fullscreen", FIRST_TOOL_ITEM): "in full screen a new tool shows only in the pointer",
    ("*", 30042): "the Select tool is the current tool already (the menus show no check for it)",
    ("*", "ctrl+1"): "the Select tool is the current tool already",
    ("*", 30546): "the page has no links to show",
    ("*", "alt+l"): "the page has no links to show",
    (("blank", "stroke", "line", "shape", "picture", "fullscreen", "dual"), 30421): "the page holds no text to check",
    (("blank", "stroke", "line", "shape", "picture", "fullscreen", "dual"), "F7"): "the page holds no text to check",
    (("text", "editing"), 30421): "the text holds no misspelt word",
    (("text", "editing"), "F7"): "the text holds no misspelt word",
    ("editing", 57635): "no letter of the edited text is selected",
    ("editing", 57634): "no letter of the edited text is selected",
    ("editing", 57637): "nothing was copied: the clipboard is empty",
    ("*", 57616): "the recent file is the lesson already open",
    ("*", "alt+1"): "the page sorter is the side bar's tab already",
    ("*", "Escape"): "Escape leaves full screen only",
    ("*", "Home"): "the lesson has one page",
    ("fullscreen", "ctrl+z"): "there is nothing to undo",
    ("*", "End"): "the lesson has one page",
}
# Items of a group of which one is the current choice (the zoom, the display, the side bar's tab,
# the tool): the one checked already may do nothing.
CURRENT_CHOICES = set(range(629, 636)) | {638, 640, 644, 645, 563, 30110, 30111, 30042}
SELECTION = ("stroke", "line", "shape", "text", "picture")
# Found by the crawl, not yet looked into: reported as open faults, so they stay in sight.
# Saving empties the undo history (the document asks for it on every save of the shell): Undo is
# chosen on a state set up again once a choice saved the lesson.
UNDO_SUBJECTS = (ID_UNDO, "ctrl+z")
IDLE[(SELECTION, 20023)] = "the object is unlocked already"
IDLE[(SELECTION, 30031)] = "the page's one object is selected already"
IDLE[(SELECTION, "ctrl+a")] = "the page's one object is selected already"
# One object on one page: no other to group it with or to pass in the order, no page before it.
for one_object_key in ("ctrl+g", "ctrl+shift+Prior", "ctrl+shift+Next", "ctrl+Prior", "ctrl+Next", "Prior"):
    IDLE[(SELECTION, one_object_key)] = "the page holds its one object, on the lesson's one page"
for style_key in ("ctrl+b", "ctrl+u", "ctrl+i"):
    IDLE[(("stroke", "line", "shape", "picture"), style_key)] = "the selected object has no text to set in a style"
IDLE[(SELECTION, "ctrl+r")] = "the selected object is no group"
for flip_id in (30033, 30034):
    IDLE[("picture", flip_id)] = "the picture is of one colour: mirrored, it looks the same"
    IDLE[("shape", flip_id)] = "the shape drawn is symmetric: mirrored, it may look the same"
IDLE[(SELECTION, "ctrl+j")] = "the object is unlocked already"
# While a text is edited only F7 and Escape reach the accelerators; every other key is the editor's,
# and with the caret after the last letter and none selected only these show what they did: Select
# All (the letters selected) and Undo (the typing taken back).
EDITOR_KEYS_SHOWN = ("ctrl+a", "ctrl+z")
IDLE[("editing", 30030)] = "no letter of the edited text is selected and the caret is after the last"
TOOL_KEYS = ("ctrl+2", "ctrl+3", "ctrl+4", "ctrl+5", "ctrl+6", "ctrl+7")
# Keys taken back with another (or the same) key: a tool with the Select tool's, full screen with
# its switch again, a tab of the side bar with the page sorter's. Cheaper than a new viewer.
KEYS_BACK = {key: "ctrl+1" for key in TOOL_KEYS}
KEYS_BACK.update({"alt+Return": "alt+Return", "alt+2": "alt+1", "alt+3": "alt+1"})
for tool_key in TOOL_KEYS:
    IDLE[("fullscreen", tool_key)] = "in full screen a new tool shows only in the pointer"


START = time.monotonic()


def debug(text):
    if os.environ.get("CRAWL_DEBUG"):
        log("    . " + text)


def log(text):
    print("%6.1f %s" % (time.monotonic() - START, text), flush=True)


def poll(condition, timeout):
    """The condition's first true value within the timeout, else None."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(0.05)


def xdotool(*arguments):
    return subprocess.run(["xdotool"] + [str(a) for a in arguments], capture_output=True, text=True).stdout


def click(x, y):
    # One call: the server moves the pointer before it presses the button.
    xdotool("mousemove", x, y, "click", 1)


def park_pointer():
    """The pointer out of the way, so no hover effect counts as a change."""
    xdotool("mousemove", SCREEN[0] - 1, SCREEN[1] - 1)


def centre(rect):
    return rect["x"] + rect["w"] // 2, rect["y"] + rect["h"] // 2


def screen():
    return ImageGrab.grab(xdisplay=DISPLAY)


def differing_pixels(a, b):
    difference = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > 24 else 0)
    return difference.histogram()[255]


def rule(table, state, subject):
    for (states, key, *rest), value in table.items():
        if (states == "*" or state in states) and key in ("*", subject):
            yield tuple(rest), value


def known_fault(state, subject, kind):
    for rest, reason in rule(KNOWN, state, subject):
        if rest == (kind,):
            return reason
    return None


def may_idle(state, subject):
    if state == "editing" and isinstance(subject, str) and subject not in EDITOR_KEYS_SHOWN:
        return True
    return any(True for _ in rule(IDLE, state, subject))


class Viewer:
    """One run of the viewer with folders of its own, and what it shows through the menu file."""

    count = 0

    def __init__(self, arguments):
        Viewer.count += 1
        self.folder = os.path.join(WORK, "run%d" % Viewer.count)
        home = os.path.join(self.folder, "home")
        for sub in ("home/.config", "home/.local/share", "home/.local/state", "tmp", "runtime"):
            os.makedirs(os.path.join(self.folder, sub), exist_ok=True)
        os.chmod(os.path.join(self.folder, "runtime"), 0o700)
        self.dump = os.path.join(self.folder, "menus.json")
        self.started = time.time()
        env = dict(os.environ, HOME=home, TMPDIR=os.path.join(self.folder, "tmp"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_STATE_HOME=os.path.join(home, ".local/state"),
                   XDG_RUNTIME_DIR=os.path.join(self.folder, "runtime"), PAGORA_TEST_MENU_DUMP=self.dump,
                   PATH=os.path.join(WORK, "bin") + ":" + os.environ["PATH"])
        self.env = env
        self.lesson = arguments[0] if arguments else None
        self.output = open(os.path.join(self.folder, "viewer.log"), "w")
        self.process = subprocess.Popen([VIEWER] + arguments, env=env, stdout=self.output,
                                        stderr=subprocess.STDOUT)

    def alive(self):
        return self.process.poll() is None

    def end(self):
        if self.alive():
            self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        if not self.output.closed:
            self.output.close()

    def read(self):
        try:
            with open(self.dump) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def bar(self):
        state = self.read()
        return state["bars"][0] if state and state["bars"] else None

    def menus(self):
        state = self.read()
        return state["menus"] if state else []

    def windows(self):
        """The viewer's visible windows other than its menus."""
        found = xdotool("search", "--onlyvisible", "--pid", self.process.pid, "--name", "").split()
        menus = {m["window"] for m in self.menus()}
        return {int(w) for w in found} - menus

    def crash_reports(self):
        reports = glob.glob(os.path.join(self.folder, "home/.local/state/pagora/kvrcrash*.dmp"))
        reports += glob.glob(os.path.join(self.folder, "tmp/**/kvrcrash*.dmp"), recursive=True)
        # The program's folder is shared by the crawls running side by side: a report there is
        # this run's only once its viewer has ended.
        if not self.alive():
            reports += [p for p in glob.glob(os.path.join(PREFIX, "bin/kvrcrash*.dmp"))
                        if os.path.getmtime(p) >= self.started]
        return reports

    def tail(self):
        if not self.output.closed:
            self.output.flush()
        with open(os.path.join(self.folder, "viewer.log"), errors="replace") as f:
            return "".join(f.readlines()[-60:])


def title(window):
    return xdotool("getwindowname", window).strip()


def focus(window):
    xdotool("windowactivate", "--sync", window)
    xdotool("windowfocus", "--sync", window)


class Fault(Exception):
    def __init__(self, kind, text):
        super().__init__(text)
        self.kind = kind


class LateWindow(Fault):
    """A window of the viewer showed where a menu was to open."""

    def __init__(self):
        super().__init__("hang", "a window holds the menus")


class Session:
    """A viewer in one state, set up again whenever a choice left that state."""

    def __init__(self, state):
        self.state = state
        self.spec = STATES[state]
        self.viewer = None
        self.frame = None
        self.keys = []
        self.baseline_windows = set()
        self.toolbar = None
        self.ready = False
        self.paths = {}
        self.restarts = 0
        # Whether a choice saved the lesson since it was set up (its undo history is empty).
        self.saved = False
        self.page_origin = (0, 0)
        self.baseline_image = None

    def ensure(self):
        if not (self.ready and self.viewer.alive()):
            self.restart()

    def restart(self):
        began = time.monotonic()
        if self.viewer:
            self.viewer.end()
        self.ready = False
        self.saved = False
        self.baseline_windows = set()
        self.toolbar = None
        self.restarts += 1
        self.viewer = Viewer(self.spec["arguments"]())
        poll(lambda: not self.viewer.alive() or self.viewer.bar(), START_TIMEOUT)
        bar = self.viewer.alive() and self.viewer.bar()
        self.check_crash("starting")
        if not bar:
            raise Fault("start", "the viewer shows no menu bar within %ds:\n%s" % (START_TIMEOUT, self.viewer.tail()))
        self.frame = bar["window"]
        self.keys = bar["keys"]
        poll(lambda: self.frame in self.viewer.windows(), MENU_TIMEOUT)
        wait_mapped(self.frame)
        for step in self.spec["setup"]:
            step(self)
        self.check_crash("setting up")
        # The state's windows are those the set-up left; its checks (which may open menus) run
        # once here, and from then on the state is told by its picture.
        self.baseline_windows = self.viewer.windows()
        if not all(check(self) for check in self.spec["checks"]):
            raise Fault("start", "the state %s cannot be set up: its checks fail" % self.state)
        self.close_menus()
        park_pointer()
        settle(self)
        self.page_origin = origin(self)
        self.baseline_image = self.picture()
        self.ready = True
        log("  (set up in %.1fs)" % (time.monotonic() - began))

    def picture(self):
        """The page as the screen shows it: what tells the state (its object, selection, editor,
        zoom and display). The toolbar and the side bar change with focus and what was chosen
        last without the state changing."""
        x, y = self.page_origin
        return screen().crop((x + PAGE_BAND[0], y + PAGE_BAND[1], x + PAGE_BAND[2], y + PAGE_BAND[3]))

    def looks_set_up(self):
        return differing_pixels(self.baseline_image, self.picture()) < CARET_PIXELS

    def intact(self):
        """The state is still the one set up: the viewer runs with the same windows, and the
        screen shows what it showed once the state was set up (a change the crawl made and did
        not take back shows there)."""
        if not self.viewer.alive() or self.viewer.menus() or self.viewer.windows() != self.baseline_windows:
            return False
        if (self.viewer.bar() is None) != self.spec.get("full screen", False):
            return False
        return bool(poll(self.looks_set_up, 0.3))

    def take_back(self, back=None):
        """After a choice that changed the state: the choice's own way back (its menu), then the
        state's (Undo), each tried while the screen is not the state's; false when none brings
        it back, and the viewer starts again."""
        steps = ([back] if back else []) + list(self.spec.get("back", ()))
        if self.intact():
            return True
        for step in steps:
            if not self.viewer.alive():
                return False
            debug("taking back with %s" % getattr(step, "__name__", step))
            # A step that found nothing to do (a menu with no check lost) says so: no wait for
            # a picture it cannot have changed.
            if step(self) is False:
                continue
            if poll(self.intact, 1):
                return True
        if os.environ.get("CRAWL_DEBUG"):
            log("  (not taken back: %d pixels differ, windows %s, menus %d)" % (
                differing_pixels(self.baseline_image, self.picture()), self.viewer.windows() - self.baseline_windows,
                len(self.viewer.menus())))
            self.picture().save(os.path.join(WORK, "differs-%d.png" % self.restarts))
            self.baseline_image.save(os.path.join(WORK, "baseline-%d.png" % self.restarts))
        return False

    def check_crash(self, doing):
        reports = self.viewer.crash_reports()
        if reports:
            text = ""
            for report in reports:
                with open(report, errors="replace") as f:
                    text += "== crash report %s\n%s" % (report, f.read())
                os.remove(report)
            self.viewer.end()
            text += "== its output\n" + self.viewer.tail()
            self.ready = False
            raise Fault("crash", "the viewer crashed %s:\n%s" % (doing, text))

    # ---- menus -------------------------------------------------------------------------------

    def answer_late_windows(self):
        """Escape in the windows beyond the state's that a choice opened late (a slow dialog);
        whether there were any."""
        late = self.viewer.windows() - self.baseline_windows
        for window in late:
            focus(window)
            xdotool("key", "Escape")
            poll(lambda: window not in self.viewer.windows(), 5)
        return bool(late)

    def close_menus(self):
        for _ in range(6):
            menus = self.viewer.menus()
            if not menus or not self.viewer.alive():
                return
            focus(menus[-1]["window"])
            xdotool("key", "Escape")
            poll(lambda: len(self.viewer.menus()) < len(menus), 2)
        if self.viewer.menus():
            raise Fault("hang", "the open menus do not close with Escape")

    def open_path(self, path, answer_late=True):
        """Opens the root menu path[0] (roots), then the submenus at the positions path[1:]; the items of
        the last, or None when an entry of the path is not there or not enabled. A window that
        shows meanwhile (a dialog a choice opened late, which holds the menus; a second box after
        the first) is answered and the path opened again, or with answer_late false raises
        LateWindow."""
        for attempt in range(4):
            try:
                return self.open_path_once(path, answer_late)
            except LateWindow:
                if not answer_late or attempt == 3:
                    raise
                self.answer_late_windows()
        return None

    def open_path_once(self, path, answer_late):
        self.close_menus()
        roots = self.roots()
        if path[0] >= len(roots) or not roots[path[0]][1]:
            return None
        if not answer_late and self.viewer.windows() != self.baseline_windows:
            raise LateWindow()
        self.answer_late_windows()
        roots[path[0]][1]()
        items = self.wait_new_menu(set(), "the menu %s" % roots[path[0]][0], LOST_CLICK_TIMEOUT)
        if items is None:
            # A click a loaded machine lost (the full-screen toolbar's button while the toolbar
            # was still being laid out): once more, and then the menu must open.
            roots[path[0]][1]()
            items = self.wait_new_menu(set(), "the menu %s" % roots[path[0]][0])
        for position in path[1:]:
            if position >= len(items) or not items[position]["enabled"] or not items[position]["submenu"]:
                return None
            shown = {m["window"] for m in self.viewer.menus()}
            click(*centre(items[position]["rect"]))
            items = self.wait_new_menu(shown, "the submenu %s" % item_name(items[position]))
        return items

    def roots(self):
        """The menus a person opens first: (name, what opens it, or None when it is disabled). The
        menu bar's, or in full screen the menu of the full-screen toolbar's More Options button."""
        bar = self.viewer.bar()
        if bar:
            return [(i["text"], (lambda r=i["rect"]: click(*centre(r))) if i["enabled"] else None) for i in bar["items"]]
        # The full-screen toolbar is the viewer's one window smaller than the screen (the frame
        # and the window under it fill it) that holds the button; a tooltip a loaded machine
        # showed late is smaller still, so the toolbar found first is kept while it shows.
        windows = self.viewer.windows() - {self.frame}
        if self.toolbar not in windows:
            toolbars = [(g[2] * g[3], w) for w, g in ((w, geometry(w)) for w in windows)
                        if (g[2] < SCREEN[0] or g[3] < SCREEN[1]) and g[2] > MORE_OPTIONS[0] and g[3] > MORE_OPTIONS[1]]
            if not toolbars:
                return []
            self.toolbar = min(toolbars)[1]
        x, y, _, _ = geometry(self.toolbar)
        return [("Full screen menu", lambda: click(x + MORE_OPTIONS[0], y + MORE_OPTIONS[1]))]

    def wait_new_menu(self, shown, what, lost_click_timeout=None):
        """The items of the menu that opens beside those shown, once its window is on the screen
        (None after lost_click_timeout, when one is given, for the click to be made again). A
        window beyond the state's that shows instead ends the wait at once (LateWindow): a modal
        dialog keeps every menu shut, and waiting out the time would only make the crawl slow."""
        began = time.monotonic()

        def new():
            if not self.viewer.alive():
                return None
            fresh = [m for m in self.viewer.menus() if m["window"] not in shown]
            if fresh:
                return fresh[0]
            # Menus open within a moment; only a slow one is worth a search of the windows.
            if self.baseline_windows and time.monotonic() - began > LATE_WINDOW_LOOK and \
                    self.viewer.windows() - self.baseline_windows:
                return "late"
            return None
        menu = poll(new, lost_click_timeout or MENU_TIMEOUT)
        if menu == "late":
            raise LateWindow()
        if not menu and lost_click_timeout and self.viewer.alive():
            return None
        if not menu:
            self.check_crash("opening %s" % what)
            raise Fault("hang", "%s does not open" % what)
        wait_mapped(menu["window"])
        return menu["items"]

    def find(self, command):
        """The item with the command id in the bar's menus (its path cached), left open; None when
        it is not there."""
        path = self.paths.get(command)
        if path:
            items = self.open_path(path[:-1])
            if items and path[-1] < len(items) and items[path[-1]]["id"] == command:
                return items[path[-1]]
        bar = self.viewer.bar()
        for top in range(len(bar["items"]) if bar else 0):
            found = self.search([top], command)
            if found:
                return found
        return None

    def search(self, path, command):
        items = self.open_path(path)
        if items is None:
            return None
        for position, item in enumerate(items):
            if item["id"] == command and not item["submenu"]:
                self.paths[command] = path + [position]
                return item
        for position, item in enumerate(items):
            if item["submenu"] and item["enabled"]:
                found = self.search(path + [position], command)
                if found:
                    return found
        return None


def item_name(item):
    text = item["text"].split("\t")[0].replace("&", "")
    return text if text else "item %d" % item["id"]


def wait_mapped(window):
    poll(lambda: "IsViewable" in subprocess.run(["xwininfo", "-id", str(window)], capture_output=True,
                                                 text=True).stdout, MENU_TIMEOUT)


# ---- what a choice did ---------------------------------------------------------------------------


def opened_calls():
    path = os.path.join(WORK, "opened")
    return open(path).read() if os.path.exists(path) else ""


def clipboard_formats():
    """The formats the clipboard's owner offers (none without an owner) and when it took the
    clipboard: a copy changes them, also a copy of what was copied before."""
    try:
        return "".join(subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target], capture_output=True,
                                      text=True, timeout=5).stdout for target in ("TARGETS", "TIMESTAMP"))
    except subprocess.TimeoutExpired:
        return ""


def lesson_stamp(session):
    lesson = session.viewer.lesson
    try:
        return os.stat(lesson).st_mtime_ns if lesson else None
    except OSError:
        return None


class Before:
    """The screen, windows and calls before a choice, and the menus open when it was made."""

    def __init__(self, session):
        self.image = screen()
        self.windows = session.viewer.windows()
        self.calls = opened_calls()
        self.menus = set()
        self.lesson = lesson_stamp(session)
        self.clipboard = clipboard_formats()
        self.title = title(session.frame)


def effect(session, before):
    """What the choice did so far, or None."""
    viewer = session.viewer
    if viewer.crash_reports():
        return "crash"
    if not viewer.alive():
        return "ended"
    menus = {m["window"] for m in viewer.menus()}
    if menus - before.menus:
        return "opened a menu"
    if menus:
        return None
    if viewer.windows() - before.windows:
        return "opened"
    if before.windows - viewer.windows():
        return "closed"
    if opened_calls() != before.calls:
        return "started a program"
    if lesson_stamp(session) != before.lesson:
        return "wrote the lesson"
    if title(session.frame) != before.title:
        return "changed the title"
    if clipboard_formats() != before.clipboard:
        return "copied"
    if differing_pixels(before.image, screen()) >= CARET_PIXELS:
        return "changed"
    return None


def settle(session):
    """Waits until the screen holds still (three pictures alike), as windows open and paint."""
    previous = screen()
    alike = 0

    def still():
        nonlocal previous, alike
        current = screen()
        alike = alike + 1 if differing_pixels(previous, current) < CARET_PIXELS else 0
        previous = current
        return alike >= 2 or not session.viewer.alive()
    poll(still, SETTLE_TIMEOUT)


def answer_windows(session, name, before):
    """Escape in each window the choice opened, and in those that follow; each must close."""
    for _ in range(8):
        new = session.viewer.windows() - before.windows
        if not new:
            return
        window = sorted(new)[-1]
        window_title = title(window)
        debug("Escape in \"%s\" (%s of %s)" % (window_title, window, sorted(new)))
        focus(window)
        xdotool("key", "Escape")
        if not poll(lambda: window not in session.viewer.windows() or not session.viewer.alive(), CLOSE_TIMEOUT):
            # A tool window (a toolbar the choice showed) stays; a box or a dialog must not.
            debug("the window \"%s\" stays" % window_title)
            if is_dialog(window):
                raise Fault("stays", "%s: the window \"%s\" stays after Escape" % (name, window_title))
            return
        session.check_crash("after Escape in \"%s\" (from %s)" % (window_title, name))
        if not session.viewer.alive():
            raise Fault("crash", "%s: the viewer ended after Escape in \"%s\"" % (name, window_title))
        # A window that follows (a second box) shows within a moment of the first closing; one
        # later still is answered before the next choice.
        poll(lambda: session.viewer.windows() - before.windows, 0.7)


def is_dialog(window):
    types = subprocess.run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE"],
                           capture_output=True, text=True).stdout
    return "DIALOG" in types or "MODAL" in types


def menu_states(items):
    return [(i["id"], i["text"], i["enabled"], i["checked"]) for i in items]


class Crawl:
    def __init__(self):
        self.faults = []
        self.known_seen = set()
        self.known_fixed = set()
        self.counts = {"chosen": 0, "disabled": 0, "set-ups": 0}

    def fault(self, state, subject, name, kind, text):
        shots = os.environ.get("CRAWL_SHOTS")
        if shots:
            os.makedirs(shots, exist_ok=True)
            picture = os.path.join(shots, "%s-%d.png" % (state, len(self.faults) + len(self.known_seen)))
            screen().save(picture)
            text += " (%s)" % picture
        reason = known_fault(state, subject, kind)
        if reason:
            self.known_seen.add((state, name, reason))
            log("  known fault [%s] %s: %s" % (state, name, reason))
        else:
            self.faults.append("[%s] %s: %s" % (state, name, text))
            log("  FAULT [%s] %s: %s" % (state, name, text))

    @staticmethod
    def changed_still(session, before):
        """A picture that differed at once, looked at again once the screen holds still: a dialog
        often shows on the screen before it shows in the window list, and a loaded machine
        repaints the page where the menu was late (a change that goes again). A window that
        follows within a moment is what the choice did, else the change stands as before."""
        settle(session)
        return effect(session, before) or poll(lambda: effect(session, before), LATE_DIALOG) or "changed"

    def judge(self, session, subject, name, before, menu_again, current=False, quiet=False):
        """Waits for the choice's effect; a choice that does nothing is a fault unless allowed."""
        state = session.state
        idle = current or may_idle(state, subject)
        quick = idle or known_fault(state, subject, "nothing")
        if quick:
            # It may do nothing: a short look, and a late effect shows as a change of the state.
            what = poll(lambda: effect(session, before), KNOWN_EFFECT_TIMEOUT)
        else:
            # Soon after the choice, the menu's own states: a choice may change only them.
            what = poll(lambda: effect(session, before), 1.5)
            if not what and menu_again:
                what = menu_again()
            if not what:
                what = poll(lambda: effect(session, before), EFFECT_TIMEOUT)
        if what == "changed":
            what = self.changed_still(session, before)
        debug("effect: %s" % what)
        if what == "crash":
            session.check_crash("after %s" % name)
        if what == "ended" and subject != ID_EXIT:
            session.check_crash("after %s" % name)
            raise Fault("crash", "the viewer ended (status %s):\n%s" %
                        (session.viewer.process.returncode, session.viewer.tail()))
        if what is None:
            if idle:
                return "may do nothing here"
            if quiet and before.windows - session.baseline_windows:
                return "nothing"
            self.fault(state, subject, name, "nothing", "changes nothing and opens nothing")
            return "nothing"
        if known_fault(state, subject, "nothing"):
            self.known_fixed.add((state, name))
        settle(session)
        debug("settled")
        if session.frame not in session.viewer.windows() and \
                not poll(lambda: session.frame in session.viewer.windows(), 3):
            # The frame closed (not a search of a busy server that missed it): the viewer is ending.
            poll(lambda: not session.viewer.alive(), START_TIMEOUT)
            session.check_crash("after %s" % name)
            if session.viewer.alive():
                raise Fault("hang", "the window closed, yet the viewer does not end")
            return "ended"
        if session.viewer.windows() - before.windows:
            answer_windows(session, name, before)
        if what == "opened a menu":
            session.close_menus()
        return what

    def run(self, session, subject, name, act, menu_again=None, current=False, back=None):
        """Chooses one item or key (act does it, after taking the picture before) and judges it;
        the state is set up again when the choice left it or a fault ended the viewer."""
        only = os.environ.get("CRAWL_ONLY")
        if only and only not in name:
            return
        self.counts["chosen"] += 1
        began = time.monotonic()
        try:
            if subject in UNDO_SUBJECTS and session.saved:
                session.ready = False
            session.ensure()
            for attempt in range(2):
                session.close_menus()
                if session.answer_late_windows() and not session.take_back():
                    session.restart()
                park_pointer()
                before = Before(session)
                act(before)
                what = self.judge(session, subject, name, before, menu_again, current, quiet=attempt == 0)
                # A box of the choice before that came later still held the window: the choice
                # again, once that box is answered.
                if what != "nothing" or not before.windows - session.baseline_windows:
                    break
                log("  %-56s again: a late window held it" % name)
            session.check_crash("after %s" % name)
            judged = time.monotonic()
            session.saved = session.saved or lesson_stamp(session) != before.lesson
            if what != "ended" and session.viewer.alive() and not session.viewer.menus() and lost_menu_bar(session):
                raise Fault("no menu bar", "the menu bar is gone (the window is not full screen)")
            if what != "ended" and not session.take_back(back):
                session.ready = False
            # The time of the choice and of taking it back, for a look at where a crawl's time goes.
            log("  %-56s %-22s %5.1fs %5.1fs%s" % (name, what, judged - began, time.monotonic() - judged,
                                                    "" if session.ready else ", not taken back"))
        except Fault as fault:
            if fault.kind == "gone":
                # The walk listed the item in a state a choice had moved on from.
                log("  %-56s skipped: %s" % (name, fault))
            else:
                self.fault(session.state, subject, name, fault.kind, str(fault))
            session.ready = False
        if not session.ready:
            self.counts["set-ups"] += 1

    def walk_menus(self, session, tops=None):
        session.ensure()
        for top, (name, _) in enumerate(session.roots()):
            if tops is None or top in tops:
                self.walk(session, [top], [name])
        session.close_menus()

    def walk(self, session, path, names):
        try:
            session.ensure()
            items = session.open_path(path)
            session.close_menus()
        except Fault as fault:
            self.fault(session.state, None, " > ".join(names), fault.kind, str(fault))
            session.ready = False
            return
        if items is None:
            return
        chose_tool = False
        for position, item in enumerate(items):
            if item["separator"]:
                continue
            if not item["enabled"]:
                self.counts["disabled"] += 1
                continue
            if item["submenu"]:
                self.walk(session, path + [position], names + [item_name(item)])
                continue
            if FIRST_TOOL_ITEM <= item["id"] <= LAST_TOOL_ITEM:
                if chose_tool:
                    continue
                chose_tool = True
            self.choose(session, path, position, item, " > ".join(names + [item_name(item)]))

    def choose(self, session, path, position, item, name):
        subject = item["id"]
        shown = {}

        def act(before):
            items = session.open_path(path)
            if items is None or position >= len(items) or items[position]["id"] != subject:
                raise Fault("gone", "the item is not there once the state is set up again")
            if not items[position]["enabled"]:
                raise Fault("gone", "the item is disabled once the state is set up again")
            shown["items"] = menu_states(items)
            before.menus = {m["window"] for m in session.viewer.menus()}
            click(*centre(items[position]["rect"]))
            park_pointer()

        def menu_again():
            if not session.viewer.alive() or session.viewer.windows() != before_windows(session):
                return None
            try:
                items = session.open_path(path, answer_late=False)
            except LateWindow:
                # The choice's dialog came while the menu was opened again.
                return "opened"
            session.close_menus()
            return "changed its menu" if items is not None and menu_states(items) != shown["items"] else None

        def before_windows(session):
            return session.baseline_windows

        def back(session=session):
            """A choice of a group or a switch taken back in its menu: the items that lost their
            check chosen again, else the item itself when it gained one; Undo by Redo."""
            if subject == ID_UNDO:
                redo_and_select(session)
                return True
            if "items" not in shown:
                return False
            items = session.open_path(path)
            if items is None:
                return False
            was = {i[0]: i[3] for i in shown["items"]}
            lost = [i for i in items if was.get(i["id"]) and not i["checked"] and i["enabled"] and i["id"]]
            again = lost or [i for i in items if i["id"] == subject and i["checked"] and not was.get(subject)]
            if not again:
                session.close_menus()
                return False
            click(*centre(again[0]["rect"]))
            poll(lambda: not session.viewer.menus(), MENU_TIMEOUT)
            park_pointer()

        self.run(session, subject, name, act, menu_again, current=item["checked"] and subject in CURRENT_CHOICES,
                 back=back)

    def walk_keys(self, session):
        session.ensure()
        seen = set()
        for entry in session.keys:
            key = key_name(entry)
            if not key or key in seen:
                continue
            seen.add(key)

            def act(before, key=key):
                focus(session.frame)
                xdotool("key", key)

            def back(session, key=key):
                # Undo taken back by Redo, the keys of KEYS_BACK by theirs.
                if key == "ctrl+z":
                    redo_and_select(session)
                elif key in KEYS_BACK:
                    focus(session.frame)
                    xdotool("key", KEYS_BACK[key])
                else:
                    return False
                return True

            self.run(session, key, "key %s (command %d)" % (key, entry["id"]), act, back=back)

    def report(self):
        log("\n%d choices, %d disabled items seen, %d set-ups again" %
            (self.counts["chosen"], self.counts["disabled"], self.counts["set-ups"]))
        for state, name, reason in sorted(self.known_seen):
            log("known fault, still open: [%s] %s: %s" % (state, name, reason))
        for state, name in sorted(self.known_fixed):
            log("known fault no longer seen (remove its row from KNOWN): [%s] %s" % (state, name))
        for fault in self.faults:
            log("FAULT %s" % fault)
        return 1 if self.faults else 0


def key_name(entry):
    if not entry["flags"] & FVIRTKEY:
        return None
    key = entry["key"]
    if 0x30 <= key <= 0x39 or 0x41 <= key <= 0x5A:
        name = chr(key).lower()
    else:
        name = VIRTUAL_KEYS.get(key)
    if not name:
        return None
    modifiers = [m for flag, m in ((FCONTROL, "ctrl"), (FALT, "alt"), (FSHIFT, "shift")) if entry["flags"] & flag]
    return "+".join(modifiers + [name])


# ---- the states ----------------------------------------------------------------------------------


def lesson(name):
    """A fresh copy of an empty lesson for each run, so no run's changes reach the next."""
    def arguments():
        source = os.path.join(WORK, "empty.pagora")
        if not os.path.exists(source):
            subprocess.run([MAKER, source], check=True)
        copy = os.path.join(WORK, "%s-%d.pagora" % (name, Viewer.count + 1))
        shutil.copy(source, copy)
        return [copy]
    return arguments


def geometry(window):
    """A window's x, y, width and height on the screen."""
    out = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in out.split())
    return tuple(int(values.get(k, 0)) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def origin(session):
    return geometry(session.frame)[:2]


def keys(*names):
    def step(session):
        focus(session.frame)
        for name in names:
            xdotool("key", name)
    return step


def stroke(x1, y1, x2, y2):
    def step(session):
        focus(session.frame)
        ox, oy = origin(session)
        # One xdotool for the whole stroke: a program started for each of its points made the
        # stroke, and every object state's set-up and taking back, slow on a loaded machine.
        moves = []
        for i in range(1, 11):
            moves += ["mousemove", ox + x1 + (x2 - x1) * i // 10, oy + y1 + (y2 - y1) * i // 10, "sleep", 0.02]
        xdotool("mousemove", ox + x1, oy + y1, "mousedown", 1, *moves, "mouseup", 1)
    return step


def point(x, y):
    def step(session):
        ox, oy = origin(session)
        click(ox + x, oy + y)
    return step


def select_all_by_band(session):
    """The Select tool, and a band dragged across the whole page from its free corner."""
    keys("ctrl+1")(session)
    stroke(*PAGE_BAND)(session)


def hand_picture(session):
    """A picture opened from the desktop while the lesson is open: a second viewer hands it over."""
    picture = os.path.join(WORK, "sky.png")
    if not os.path.exists(picture):
        subprocess.run(["/usr/bin/python3", os.path.join(os.environ["DATA"], "make_media.py"), picture,
                        os.path.join(WORK, "tone.wav")], check=True)
    second = subprocess.Popen([VIEWER, picture], env=session.viewer.env, stdout=session.viewer.output,
                              stderr=subprocess.STDOUT)
    if second.wait(timeout=START_TIMEOUT) != 0:
        raise Fault("start", "set-up: the second viewer that hands the picture over fails")
    if not poll(lambda: " * - " in title(session.frame), MENU_TIMEOUT):
        raise Fault("start", "set-up: the picture does not reach the lesson")


def typed(text):
    def step(session):
        xdotool("type", "--delay", 20, text)
    return step


def until(check, what):
    def step(session):
        if not poll(lambda: check(session), MENU_TIMEOUT):
            raise Fault("start", "set-up: %s does not happen" % what)
    return step


def choose_id(command):
    """Chooses the item with the command id wherever it is in the bar's menus."""
    def step(session):
        item = session.find(command)
        if not item or not item["enabled"]:
            raise Fault("start", "set-up: no enabled item %d" % command)
        click(*centre(item["rect"]))
        poll(lambda: not session.viewer.menus(), MENU_TIMEOUT)
    return step


def item_state(command, wanted):
    """A check: the item with the command id (anywhere in the bar's menus) has the states."""
    def check(session):
        item = session.find(command)
        session.close_menus()
        return bool(item) and all(item[k] == v for k, v in wanted.items())
    return check


def full_screen(session):
    _, _, width, height = geometry(session.frame)
    return width >= SCREEN[0] and height >= SCREEN[1]


def lost_menu_bar(session):
    """The window is not full screen, yet its menu bar stays away."""
    def back():
        return session.viewer.bar() is not None or full_screen(session)
    return not back() and poll(back, 3) is None


def windowed(session):
    return session.viewer.bar() is not None and not full_screen(session)


def fonts_shown(session):
    """The text toolbar, which shows while a text is edited."""
    return any(title(w) in TITLES["Fonts"] for w in session.viewer.windows())


ID_PROPERTIES = 30476
SELECTED = [windowed, item_state(ID_PROPERTIES, {"enabled": True})]

# From the page's top left corner to its bottom right, in the frame.
PAGE_BAND = (8, 64, 556, 524)
# A point on the letters of the text the text states type, in the frame.
EDITED_TEXT = (125, 208)

# Each state: the lesson it opens (or none), the steps that set it up, and the checks that tell it
# is still there. Object states draw their object, pick the Select tool and click the object.
STATES = {
    "nodocument": {"arguments": lambda: [], "setup": [], "checks": [],
                   "crawl": lambda crawl, session: crawl_without_document(crawl, session)},
    "blank": {"arguments": lesson("blank"), "setup": [], "checks": [windowed]},
    "stroke": {"arguments": lesson("stroke"),
               "setup": [keys("ctrl+2"), stroke(100, 200, 400, 260), select_all_by_band], "checks": SELECTED},
    "line": {"arguments": lesson("line"),
             "setup": [keys("ctrl+5"), stroke(100, 200, 400, 300), select_all_by_band], "checks": SELECTED},
    "shape": {"arguments": lesson("shape"),
              "setup": [keys("ctrl+6"), stroke(100, 150, 400, 350), select_all_by_band], "checks": SELECTED},
    "text": {"arguments": lesson("text"),
             "setup": [keys("ctrl+7"), point(100, 200), until(fonts_shown, "the Fonts toolbar"), typed("CRAWL TEXT"),
                       point(450, 480), select_all_by_band],
             "checks": SELECTED},
    "picture": {"arguments": lesson("picture"), "setup": [hand_picture, select_all_by_band], "checks": SELECTED},
    "editing": {"arguments": lesson("editing"),
                "setup": [keys("ctrl+7"), point(100, 200), until(fonts_shown, "the Fonts toolbar"), typed("CRAWL TEXT")],
                "checks": [windowed, fonts_shown]},
    "fullscreen": {"arguments": lesson("fullscreen"),
                   "setup": [keys("alt+Return"), until(full_screen, "full screen"),
                             until(lambda session: session.viewer.bar() is None, "the menu bar's end in the menu file")],
                   "checks": [full_screen], "full screen": True},
    "dual": {"arguments": lesson("dual"), "setup": [choose_id(ID_DUAL_PAGE)],
             "checks": [windowed, item_state(ID_DUAL_PAGE, {"checked": True})]},
}
# A choice that changed a state is taken back with Undo where the state has one to give (while a
# text is edited the key is the editor's); when the screen is still not the state's, the viewer
# starts again.
# An object state whose selection a choice cleared (a save ends editing and selects nothing) is
# selected again first.
def undo_and_select(session):
    keys("ctrl+z")(session)
    if session.state in SELECTION:
        select_all_by_band(session)


def redo_and_select(session):
    keys("ctrl+y")(session)
    if session.state in SELECTION:
        select_all_by_band(session)


def edit_again(session):
    """A choice that ended the edit: the text edited again with a double click on it (the Select
    tool's), the caret after its last letter."""
    keys("ctrl+1")(session)
    ox, oy = origin(session)
    xdotool("mousemove", ox + EDITED_TEXT[0], oy + EDITED_TEXT[1], "click", "--repeat", 2, "--delay", 80, 1)
    if poll(lambda: fonts_shown(session), 3):
        xdotool("key", "ctrl+End")
    park_pointer()


for _name, _spec in STATES.items():
    if _name == "editing":
        _spec["back"] = [edit_again]
    elif _name != "nodocument":
        _spec["back"] = ([select_all_by_band] if _name in SELECTION else []) + [undo_and_select]


def crawl_without_document(crawl, session):
    """Started without a file, the viewer asks for one in the Open dialog, which holds the window
    (it is modal): Escape there ends the viewer, cleanly."""
    viewer = Viewer([])
    session.viewer = viewer
    crawl.counts["chosen"] += 1
    def open_dialog():
        return [w for w in viewer.windows() if title(w) in TITLES["Open"]] if viewer.alive() else None

    poll(lambda: not viewer.alive() or open_dialog(), START_TIMEOUT)
    dialog = open_dialog()
    session.check_crash("starting")
    if not dialog:
        raise Fault("start", "no Open dialog at the start:\n%s" % viewer.tail())
    focus(dialog[0])
    xdotool("key", "Escape")
    # Its end includes the leak check of the sanitizer build, slow on a loaded machine.
    if not poll(lambda: not viewer.alive(), START_TIMEOUT):
        raise Fault("hang", "the viewer does not end after Escape in its Open dialog")
    session.check_crash("ending")
    if viewer.process.returncode != 0:
        raise Fault("crash", "the viewer ended with status %d:\n%s" % (viewer.process.returncode, viewer.tail()))
    log("  Open dialog at the start, Escape                        ended")


def make_stand_ins():
    """xdg-open and xdg-email that only record their calls."""
    folder = os.path.join(WORK, "bin")
    os.makedirs(folder, exist_ok=True)
    for name in ("xdg-open", "xdg-email"):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write('#!/bin/sh\necho "%s $*" >>"%s"\n' % (name, os.path.join(WORK, "opened")))
        os.chmod(path, 0o755)


def part_walks(part):
    """What a part of a state walks: (the bar's menus to walk, None for all of them, or False for
    none; whether to press the keys); None for a part not known."""
    if part is None:
        return None, True
    if part == "keys":
        return False, True
    if part == "menus":
        return None, False
    if part.startswith("menus:"):
        first, _, last = part[len("menus:"):].partition("-")
        if first.isdigit() and (last.isdigit() or not last):
            return set(range(int(first), int(last or MAX_MENUS) + 1)), False
    return None


def main(arguments):
    states = list(STATES) if arguments in ([], ["all"]) else arguments
    unknown = [s for s in states if s.split("/")[0] not in STATES or
               ("/" in s and part_walks(s.partition("/")[2]) is None)]
    if unknown:
        log("FAIL: no state %s (states: %s; parts: menus, menus:I-J, menus:I-, keys)" % (", ".join(unknown), ", ".join(STATES)))
        return 1
    os.makedirs(WORK, exist_ok=True)
    make_stand_ins()
    crawl = Crawl()
    for argument in states:
        state, _, part = argument.partition("/")
        menus, keys = part_walks(part or None)
        log("== state %s" % argument)
        session = Session(state)
        try:
            if "crawl" in STATES[state]:
                STATES[state]["crawl"](crawl, session)
                continue
            session.restart()
            if menus is not False:
                crawl.walk_menus(session, menus)
            if keys:
                crawl.walk_keys(session)
        except Fault as fault:
            crawl.faults.append("[%s] %s" % (state, fault))
            log("  FAULT [%s] %s" % (state, fault))
        finally:
            if session.viewer:
                session.viewer.end()
    return crawl.report()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
