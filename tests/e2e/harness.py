"""The end-to-end tests' view of Tovi: one Tovi.exe in its Wine prefix and what a user does
with it and sees of it (Tovi), and the test case that gives each test its own server, ends
the programs it started and saves a screenshot of the final screen (TestCase). The rig under
it is in rig.py."""
import glob
import os
import re
import shutil
import sys
import unittest

from rig import ROOT, WAIT, Rig, wait_for  # noqa: F401  (wait_for and WAIT are the tests' too)

sys.path.insert(0, os.path.join(ROOT, "tools"))

import screen  # noqa: E402
from oscar import OscarServer  # noqa: E402

MAIN_CLASS = "ToviWinClass"
DIALOG_CLASS = "#32770"
OPTIONS_TITLE = "Tovi - Options"
MENU_CLASS = "#32768"
TRAY_CLASS = "__winex11_standalone_tray"
BM_GETCHECK, WM_COMMAND, IDM_EXIT = 0x00F0, 0x0111, 40003
# What the contact list answers for the picture of a group's header: none.
I_IMAGENONE = -2
# The contact menu's items, in order.
CONTACT_MENU = ("send message", "view user details", "delete user", "rename")
DETAILS_TITLE, DETAILS_UIN = "User Details for ", 1016
# The conversation window's history, input box and Send button.
HISTORY_ID, INPUT_ID, SEND_ID = 1011, 1012, 1013
# Where the menu bar's two popups are (from the client area's left edge), and the item rows
# of a popup (from its top edge), as Wine draws them with its default font.
MENU_BAR_X = (18, 60)
MENU_FIRST_ITEM_TOP = 3
MENU_ITEM_HEIGHT = 16
# The items of the "&Status" menu, in order.
STATUS_ITEMS = ("online", "free for chat", "away", "na", "occupied", "dnd", "invisible", "offline")
# An entry's header as the conversation shows it: the name, then its time in brackets
# ("Carl (2:05 PM):", "Carl (6/1/2024 11:30 AM):").
TIMED_HEADER = re.compile(r"^(.*?) ?\(([^()]*\d:\d\d[^()]*)\):$", re.M)
# The line under the recent past a conversation opens with, as the prefix's code page reads it.
PAST_LINE = "\u2014" * 16


def untimed(text):
    """A conversation with the times taken out of its headers: "Carl (2:05 PM):" reads "Carl:"."""
    return TIMED_HEADER.sub(lambda m: m.group(1) + ":", text)


def lines(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


def shown_in_short_paragraphs(shown, sent, longest=1000):
    """Whether a conversation (line breaks as \n) shows `sent` whole and in order with no paragraph
    longer than `longest` characters (bytes, in the code page the tests run in): it may have a
    line break in place of a space or between two letters of a long word, and nothing else."""
    i = j = paragraph = 0
    while i < len(shown) or j < len(sent):
        if i < len(shown) and shown[i] == "\n" and (j >= len(sent) or sent[j] != "\n"):
            i += 1
            j += j < len(sent) and sent[j] == " "
            paragraph = 0
        elif i < len(shown) and j < len(sent) and shown[i] == sent[j]:
            paragraph = 0 if shown[i] == "\n" else paragraph + 1
            i += 1
            j += 1
        else:
            return False
        if paragraph > longest:
            return False
    return True


def centre(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2


class Tovi:
    """One Tovi.exe process in a prefix, and what a user does with it and sees of it."""

    def __init__(self, rig, prefix_name):
        self.rig = rig
        self.prefix = rig.prefix(prefix_name)
        self.driver = self.prefix.driver
        self.pid = None
        self.main = None
        # Each test starts with no conversation histories in its prefixes; a Tovi stopped and
        # started again within the test finds those it wrote.
        shutil.rmtree(self.tovi_folder(), ignore_errors=True)

    def tovi_folder(self):
        """The prefix's Tovi folder under the application-data folder, as a host path."""
        roaming = [p for p in glob.glob(os.path.join(self.prefix.path, "drive_c", "users", "*", "AppData", "Roaming"))
                   if os.sep + "Public" + os.sep not in p]
        return os.path.join(roaming[0] if roaming else self.prefix.path, "Tovi")

    def history_file(self, own, contact):
        return os.path.join(self.tovi_folder(), "History", str(own), f"{contact}.txt")

    # -- life --

    def start(self, uin, password, port, host="127.0.0.1", **settings):
        """Presets the settings (login enciphered, the server, the window's place) and starts
        the program, until its main window and tray icon are up."""
        settings.setdefault("position", ",".join(str(v) for v in self.prefix.main_position))
        fields = [f"uin={uin}", f"password={password}", f"host={host}", f"port={port}"]
        fields += [f"{k}={v}" for k, v in settings.items()]
        self.driver.call("preset", *fields)
        return self.relaunch()

    def exit(self):
        """Ends the program with Exit, as a user does, leaving its settings as they are."""
        self.driver.call("post", self.main["hwnd"], WM_COMMAND, IDM_EXIT, 0)
        wait_for(lambda: not self.running(), WAIT, "Tovi to exit")
        self.pid = None

    def relaunch(self):
        """Starts the program on the settings it finds, until its main window and tray icon are up."""
        self.pid = self.driver.call("start", "Z:" + self.rig.tovi_exe.replace("/", "\\"))["pid"]
        self.main = self.wait_window(cls=MAIN_CLASS, visible=True, what="the main window")
        tray = wait_for(self.tray, WAIT, "the notification area")
        x, y = self.prefix.tray_position
        if tray["rect"][:2] != [x, y]:
            self.driver.call("move", tray["hwnd"], x, y)
        return self

    def running(self):
        return self.pid is not None and self.driver.call("alive", self.pid)["running"]

    def stop(self):
        """Ends the process: politely with Exit (so its tray icon goes), else by force."""
        if self.pid is None:
            return
        if self.running():
            main = self.main and self.info(self.main["hwnd"])
            if main and main["exists"]:
                self.driver.call("post", main["hwnd"], WM_COMMAND, IDM_EXIT, 0)
            try:
                wait_for(lambda: not self.running(), 5, "Tovi to exit")
            except AssertionError:
                self.driver.call("kill", self.pid)
        self.driver.call("reset")
        self.pid = None

    # -- reading --

    # Every text the driver reports is the window's own UTF-16, exactly as the window holds it.

    def info(self, hwnd):
        return self.driver.call("info", hwnd)

    def windows(self, **match):
        """Top-level windows of this process matching every given field (cls for the class)."""
        out = []
        for w in self.driver.call("windows", self.pid)["windows"]:
            if all(w.get("class" if k == "cls" else k) == v for k, v in match.items()):
                out.append(w)
        return out

    def wait_window(self, timeout=WAIT, what=None, **match):
        found = wait_for(lambda: self.windows(**match), timeout, what or f"a window {match}")
        return found[0]

    def wait_gone(self, hwnd, timeout=WAIT, what="the window to close"):
        wait_for(lambda: not self.info(hwnd)["exists"], timeout, what)

    def children(self, hwnd):
        return self.driver.call("children", hwnd)["windows"]

    def control(self, hwnd, control_id):
        for c in self.children(hwnd):
            if c["id"] == control_id and c["parent"] == hwnd:
                return c
        raise AssertionError(f"no control {control_id} in window {hwnd}")

    def text(self, hwnd):
        return self.driver.call("text", hwnd)["text"]

    def rows(self, list_hwnd, columns=1, entries=False):
        rows = self.driver.call("rows", list_hwnd, columns, 1 if entries else 0)["rows"]
        for r in rows:
            r["text"] = r["columns"][0]
        return rows

    def contact_list(self):
        return next(c for c in self.children(self.main["hwnd"]) if c["class"] == "SysListView32")

    def lines(self):
        """The contact list's lines in display order: each contact's text and picture, and each
        group's header, whose picture is None (the list draws none for it)."""
        rows = self.rows(self.contact_list()["hwnd"])
        for r in rows:
            if r["image"] == I_IMAGENONE:
                r["image"] = None
        return rows

    def contacts(self):
        """The contacts' lines in display order, without the groups' headers."""
        return [r for r in self.lines() if r["image"] is not None]

    def contact_command(self, row, item):
        """A click on the row, a right click, and an item of the contact menu (CONTACT_MENU)."""
        self.click(row)
        self.click(row, button=3)
        popup = self.wait_window(cls=MENU_CLASS, visible=True, what="the contact menu")
        self.click_menu_item(popup, CONTACT_MENU.index(item))

    def details(self, row):
        """Opens the row's User Details as a user does, reads the window's title and the Uin it
        shows, and closes it again (Alt+F4)."""
        self.contact_command(row, "view user details")
        window = wait_for(lambda: next((w for w in self.windows(cls=DIALOG_CLASS, visible=True)
                                        if w["text"].startswith(DETAILS_TITLE)), None), WAIT, "the details window")
        shown = window["text"], int(self.control(window["hwnd"], DETAILS_UIN)["text"])
        self.key("alt+F4")
        self.wait_gone(window["hwnd"])
        return shown

    def header(self, text):
        """The line of the group header that reads `text`."""
        return next(r for r in self.lines() if r["image"] is None and r["text"] == text)

    def status_line(self):
        static = next(c for c in self.children(self.main["hwnd"]) if c["class"].upper() == "STATIC")
        return static["text"]

    def message_boxes(self, title=None):
        boxes = []
        for w in self.windows(cls=DIALOG_CLASS, visible=True):
            if title is not None and w["text"] != title:
                continue
            statics = [c["text"] for c in self.children(w["hwnd"]) if c["class"].upper() == "STATIC" and c["text"]]
            if any(c["class"].upper() == "BUTTON" and c["text"] == "OK" for c in self.children(w["hwnd"])):
                boxes.append(dict(w, message=" ".join(statics)))
        return boxes

    def wait_message_box(self, title, timeout=WAIT):
        return wait_for(lambda: self.message_boxes(title), timeout, f"a message box titled {title!r}")[0]

    def focus(self):
        return self.driver.call("focus", self.main["hwnd"])

    # -- input --

    def click(self, target, button=1, double=False):
        """A real click at the centre of a window or control, on a list row's text, or at a point."""
        x, y = centre(target.get("rect") or target["label"]) if isinstance(target, dict) else target
        self.rig.pace_click(x, y)
        # One xdotool run: the move and the click reach the X server in this order. (Its
        # --sync would wait for ever when the pointer is already there.)
        self.rig.xdotool("mousemove", x, y, "click", "--repeat", 2 if double else 1, "--delay", 80, button)

    def type(self, text):
        # xdotool types a letter the keyboard map lacks (é, ö, ...) by binding it to a spare key
        # for the keystroke and unbinding it after the delay; Wine reads the key through the
        # map when it takes the event, so such letters need a delay it can keep up with.
        self.rig.xdotool("type", "--delay", 15 if text.isascii() else 150, text)

    def warm_keymap(self):
        """Wine loses the first key of a letter the keyboard map lacks that it sees after it
        starts (xdotool binds such a letter to a spare key for the keystroke, and the first
        change of the map is taken too late). One such letter typed on the contact list, where a
        letter only looks for a row, takes that loss before a test types its own text."""
        self.click(self.contact_list())
        self.type("ж")

    def key(self, *keys):
        self.rig.xdotool("key", "--delay", 40, *keys)

    def paste(self, control, text):
        """Puts text on the clipboard, as another program of the user's would, then clicks into
        the control and pastes it with Ctrl+V."""
        self.driver.call("setclipboard", text.encode("utf-8").hex())
        self.click(control)
        self.key("ctrl+v")

    def clipboard(self):
        return self.driver.call("clipboard")["text"]

    def click_button(self, hwnd, label):
        for c in self.children(hwnd):
            if c["class"].upper() == "BUTTON" and c["text"] == label:
                self.click(c)
                return
        raise AssertionError(f"no button {label!r} in window {hwnd}")

    def open_menu(self, top_index):
        """Opens menu-bar popup top_index (0 "&Menu", 1 "&Status") with a click; returns the popup."""
        main = self.info(self.main["hwnd"])
        left, client_top = main["client"][0], main["client"][1]
        self.click((left + MENU_BAR_X[top_index], client_top - 9))
        return self.wait_window(cls=MENU_CLASS, visible=True, timeout=5, what="the menu to open")

    def close_menu(self):
        """Escape twice: once for the popup, once for the menu bar."""
        self.key("Escape", "Escape")
        wait_for(lambda: not self.focus()["in_menu"], 5, "the menu to close")

    def menu(self, top_index, mnemonic):
        """Picks an item of a menu-bar popup by its underlined letter, as a user does."""
        self.open_menu(top_index)
        self.key(mnemonic)

    def status(self, name):
        """Clicks an item of the "&Status" menu: online, away, na, invisible or offline. (A click,
        not the underlined letter: "Of&fline" shares its letter with "&Free For Chat".)"""
        popup = self.open_menu(1)
        self.click_menu_item(popup, STATUS_ITEMS.index(name))

    def menu_item_enabled(self, top_index, item_index):
        """Whether an item of a menu-bar popup is drawn enabled (black text) or grayed; the popup
        is closed again afterwards."""
        popup = self.open_menu(top_index)
        left, top, right, _ = popup["rect"]
        band_top = top + MENU_FIRST_ITEM_TOP + item_index * MENU_ITEM_HEIGHT
        image = screen.grab(self.rig.display.name, (left + 4, band_top, right - 4, band_top + MENU_ITEM_HEIGHT))
        colours = image.colours()
        self.close_menu()
        black = colours.get((0, 0, 0), 0)
        gray = sum(n for c, n in colours.items() if c[0] == c[1] == c[2] and 96 <= c[0] <= 160)
        if black < 10 and gray < 10:
            raise AssertionError(f"no menu item text found in the band: {colours}")
        return black > gray

    def click_menu_item(self, popup, index):
        """Clicks item `index` of an open popup menu without separators."""
        left, top, right, _ = popup["rect"]
        self.click(((left + right) // 2, top + MENU_FIRST_ITEM_TOP + index * MENU_ITEM_HEIGHT + MENU_ITEM_HEIGHT // 2))

    def checked(self, control):
        return self.driver.call("send", control["hwnd"], BM_GETCHECK, 0, 0)["result"] == 1

    # -- Options --

    def open_options(self):
        """Menu > Options, until the dialog shows."""
        self.menu(0, "o")
        return self.wait_window(cls=DIALOG_CLASS, text=OPTIONS_TITLE, visible=True, what="the Options dialog")

    def enter(self, dialog, control_id, text):
        """Replaces what a field of the dialog holds with `text`, typed as a user does."""
        self.click(self.control(dialog["hwnd"], control_id))
        self.key("End", "shift+Home", "BackSpace")
        if text:
            self.type(text)

    def tick(self, dialog, control_id, on=True):
        """Clicks a check box of the dialog until it shows `on`."""
        box = self.control(dialog["hwnd"], control_id)
        if self.checked(box) != on:
            self.click(box)
            wait_for(lambda: self.checked(box) == on, 5, f"check box {control_id} to change")

    # -- conversations --

    def message_windows(self):
        return [w for w in self.windows(cls=DIALOG_CLASS, visible=True) if w.get("dialog_user")]

    def wait_message_window(self, uin, timeout=WAIT):
        """The conversation window bound to uin (it keeps the Uin as its dialog value)."""
        return wait_for(lambda: next((w for w in self.message_windows() if w["dialog_user"] == uin), None), timeout,
                        f"a conversation window for {uin}")

    def timed_history(self, window):
        """The conversation so far, line breaks as \n, each header with its time."""
        return lines(self.text(self.control(window["hwnd"], HISTORY_ID)["hwnd"]))

    def history(self, window):
        """The conversation so far, line breaks as \n, the times taken out of the headers."""
        return untimed(self.timed_history(window))

    def wait_history(self, window, expected, timeout=WAIT):
        try:
            return wait_for(lambda: self.history(window) == expected, timeout, "the conversation text")
        except AssertionError:
            raise AssertionError(f"conversation reads {self.history(window)!r}, expected {expected!r}") from None

    def say(self, window, text):
        """Types text into the conversation's input box and presses Send, as a user does."""
        self.click(self.control(window["hwnd"], INPUT_ID))
        self.type(text)
        self.click(self.control(window["hwnd"], SEND_ID))

    def move(self, window, x, y):
        """Puts a window somewhere else on the screen, as a user dragging it would."""
        self.driver.call("move", window["hwnd"], x, y)
        return self.info(window["hwnd"])

    def sign_on(self, server, uin):
        """Status -> Online, until the program shows it and the server has it ready."""
        self.status("online")
        self.wait_status_line("ONLINE")
        server.wait_online(uin, timeout=WAIT)

    def tray(self):
        """The notification-area window of this prefix (Wine draws one of its own without a desktop)."""
        trays = [w for w in self.driver.call("windows", 0)["windows"] if w["class"] == TRAY_CLASS and w["visible"]]
        return trays[0] if trays else None

    def tray_icons(self):
        """Resource ids of the icons drawn in this prefix's notification area."""
        tray = wait_for(self.tray, 5, "the notification area")
        return [rid for rid, _, _ in screen.find_icons(screen.grab(self.rig.display.name, tray["client"]))]

    def wait_tray_icon(self, rid):
        wait_for(lambda: self.tray_icons() == [rid], WAIT, f"icon {rid} alone in the notification area")

    def wait_status_line(self, text, timeout=WAIT):
        try:
            wait_for(lambda: self.status_line() == text, timeout, f"the status line to read {text}")
        except AssertionError:
            raise AssertionError(f"the status line reads {self.status_line()!r}, expected {text!r}") from None

    def wait_contacts(self, expected, timeout=WAIT):
        """Until the contacts' rows are exactly expected: [(text, image)] in display order."""
        return self._wait_rows(self.contacts, expected, timeout, "contact rows")

    def wait_lines(self, expected, timeout=WAIT):
        """Until the lines are exactly expected: [(text, image)] in display order, a header's
        image None."""
        return self._wait_rows(self.lines, expected, timeout, "lines")

    def _wait_rows(self, read, expected, timeout, what):
        def rows():
            got = read()
            return got if [(r["text"], r["image"]) for r in got] == expected else None
        try:
            return wait_for(rows, timeout, f"the {what} {expected}")
        except AssertionError:
            raise AssertionError(f"{what} {[(r['text'], r['image']) for r in read()]}, "
                                 f"expected {expected}") from None


class TestCase(unittest.TestCase):
    """A test with its own server; Tovi processes it starts are ended and a screenshot of the
    final screen is saved whatever the outcome."""

    ACCOUNTS = []
    SERVER_OPTIONS = {}

    def setUp(self):
        self.rig = Rig.get()
        self.server = OscarServer(self.ACCOUNTS, **self.SERVER_OPTIONS).start()
        self.addCleanup(self.server.stop)
        self._tovis = []
        self.addCleanup(self._finish)

    def tovi(self, prefix_name="a"):
        t = Tovi(self.rig, prefix_name)
        self._tovis.append(t)
        return t

    def start_tovi(self, uin, password, prefix_name="a", **kw):
        return self.tovi(prefix_name).start(uin, password, self.server.auth_port, **kw)

    def assert_rows_drawn(self, t, rows):
        """The list's lines stand on screen in their order, one under the other from the top of
        the list without gaps; each of the contact rows given has its picture drawn in its
        place, and no header has any."""
        lines = t.lines()
        self.assertEqual([r["index"] for r in lines if r["image"] is not None], [r["index"] for r in rows],
                         "the rows are not the list's contacts")
        by_place = sorted(lines, key=lambda r: (r["bounds"][1], r["bounds"][0]))
        self.assertEqual([r["index"] for r in by_place], [r["index"] for r in lines], "lines drawn out of order")
        listing = t.contact_list()
        tops = [listing["client"][1]] + [r["bounds"][3] for r in lines[:-1]]
        for r, top in zip(lines, tops):
            self.assertLessEqual(r["bounds"][1] - top, 2, f"a gap above line {r['text']!r} at {r['bounds']} "
                                                          f"(the list starts at {listing['client']})")
        drawn = screen.find_icons(screen.grab(self.rig.display.name, listing["client"]))
        for r in lines:
            here = [rid for rid, x, y in drawn if [x, y] == r["icon"][:2]]
            self.assertEqual(here, [] if r["image"] is None else [16 + r["image"]],
                             f"picture drawn for line {r['text']!r}")

    def wait_frames(self, uin, since, count):
        """The frames uin's session sent after the mark, once there are at least count."""
        def sent():
            frames = self.server.frames(uin=uin, direction="in", kind="session", since=since)
            return frames if len(frames) >= count else None
        return wait_for(sent, what=f"{count} frames from {uin}")

    def _finish(self):
        name = self.id().split(".", 1)[-1]
        try:
            screen.screenshot(self.rig.display.name, os.path.join(self.rig.shots_dir, name + ".png"))
        finally:
            for t in self._tovis:
                t.stop()
