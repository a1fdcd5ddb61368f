"""The end-to-end rig: a virtual X display of its own, one Wine prefix per Tovi account
(created once, reused; its Software\\Tovi reset for each test), the window driver running in
each prefix, Tovi.exe started and ended through it, real mouse and keyboard input with
xdotool, and waits on conditions with time-outs instead of sleeps.

Environment: TOVI_EXE and TOVI_E2E_DRIVER (the two programs), TOVI_E2E_DIR (where prefixes
and screenshots go), and TOVI_E2E_DISPLAY to use a running X display instead of starting one."""
import atexit
import json
import os
import queue
import subprocess
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))

import screen  # noqa: E402
from oscar import OscarServer  # noqa: E402

MAIN_CLASS = "ToviWinClass"
DIALOG_CLASS = "#32770"
MENU_CLASS = "#32768"
ANSWER_TIMEOUT = 30.0     # one driver command (the first ones in a new prefix are slow)
WAIT = 15.0               # default time-out of a wait for something on screen or on the wire
POLL = 0.05


def wait_for(probe, timeout=WAIT, what="condition"):
    """The first true value of probe(), asked again every POLL seconds until timeout. On a
    time-out the failure names what was awaited and the last value seen."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}; last seen: {last!r}")
        time.sleep(POLL)


class Display:
    """An Xvfb of the rig's own, or the display named by TOVI_E2E_DISPLAY."""

    def __init__(self):
        self.process = None
        given = os.environ.get("TOVI_E2E_DISPLAY")
        if given:
            self.name = given
            return
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number}"

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(10)
            self.process = None


class DriverError(AssertionError):
    pass


class Driver:
    """The window driver in one prefix: one command line in, one JSON answer line out."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.process = subprocess.Popen(["wine", prefix.rig.driver_exe], env=prefix.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.answers = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self._next_answer("the driver to start")
        self.acp = self.call("acp")["acp"]

    def _read(self):
        for line in self.process.stdout:
            self.answers.put(line)
        self.answers.put(None)

    def _next_answer(self, what):
        try:
            line = self.answers.get(timeout=ANSWER_TIMEOUT)
        except queue.Empty:
            raise DriverError(f"no answer from the driver for {what}") from None
        if line is None:
            raise DriverError(f"the driver ended while waiting for {what}")
        answer = json.loads(line)
        if not answer.get("ok"):
            raise DriverError(f"driver: {what}: {answer.get('error')}")
        return answer

    def call(self, *fields):
        line = "\t".join(str(f) for f in fields)
        self.process.stdin.write(line.encode("latin-1") + b"\n")
        self.process.stdin.flush()
        return self._next_answer(line)

    def text(self, raw):
        """A text as the driver reports it (bytes as code points) in the prefix's ANSI code page."""
        return raw.encode("latin-1").decode(f"cp{self.acp}", errors="replace")

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write(b"quit\n")
                self.process.stdin.close()
                self.process.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()


class Prefix:
    """A Wine prefix of its own for one account, made on first use and kept between runs."""

    def __init__(self, rig, name):
        self.rig = rig
        self.path = os.path.join(rig.work_dir, f"wine-{name}")
        self.env = dict(os.environ, WINEPREFIX=self.path, WINEARCH="win32", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=rig.display.name)
        if not os.path.exists(os.path.join(self.path, "system.reg")):
            os.makedirs(self.path, exist_ok=True)
            subprocess.run(["wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300)
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=300)
        self.driver = Driver(self)

    def stop(self):
        self.driver.stop()
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)


class Rig:
    """What every test of a run shares: the display and the prefixes."""

    _instance = None

    @classmethod
    def get(cls):
        if cls._instance is None:
            cls._instance = cls()
            atexit.register(cls._instance.stop)
        return cls._instance

    def __init__(self):
        build = os.environ.get("TOVI_E2E_DIR") or os.path.join(ROOT, "build", "e2e-win32", "e2e")
        self.work_dir = os.path.abspath(build)
        self.shots_dir = os.path.join(self.work_dir, "screenshots")
        self.tovi_exe = os.environ.get("TOVI_EXE") or os.path.join(os.path.dirname(self.work_dir), "shell", "Tovi.exe")
        self.driver_exe = os.environ.get("TOVI_E2E_DRIVER") or os.path.join(
            os.path.dirname(self.work_dir), "tests", "e2e", "tovi_e2e_driver.exe")
        for path in (self.tovi_exe, self.driver_exe):
            if not os.path.exists(path):
                raise unittest.SkipTest(f"{path} is not built")
        os.makedirs(self.work_dir, exist_ok=True)
        self.display = Display()
        self.prefixes = {}

    def prefix(self, name):
        if name not in self.prefixes:
            self.prefixes[name] = Prefix(self, name)
        return self.prefixes[name]

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=self.display.name), check=True,
                       timeout=30)

    def stop(self):
        for p in self.prefixes.values():
            p.stop()
        self.prefixes.clear()
        self.display.stop()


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

    # -- life --

    def start(self, uin, password, port, host="127.0.0.1", position=(20, 20, 160, 320), **settings):
        fields = [f"uin={uin}", f"password={password}", f"host={host}", f"port={port}"]
        if position is not None:
            fields.append("position=" + ",".join(str(v) for v in position))
        fields += [f"{k}={v}" for k, v in settings.items()]
        self.driver.call("preset", *fields)
        self.pid = self.driver.call("start", "Z:" + self.rig.tovi_exe.replace("/", "\\"))["pid"]
        self.main = self.wait_window(cls=MAIN_CLASS, visible=True, what="the main window")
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
                self.driver.call("post", main["hwnd"], 0x0111, 40003, 0)
            try:
                wait_for(lambda: not self.running(), 5, "Tovi to exit")
            except AssertionError:
                self.driver.call("kill", self.pid)
        self.driver.call("reset")
        self.pid = None

    # -- reading --

    def info(self, hwnd):
        return self._decoded(self.driver.call("info", hwnd))

    def _decoded(self, w):
        if "text" in w:
            w["text"] = self.driver.text(w["text"])
        return w

    def windows(self, **match):
        """Top-level windows of this process matching every given field (cls for the class)."""
        out = []
        for w in self.driver.call("windows", self.pid)["windows"]:
            self._decoded(w)
            if all(w.get("class" if k == "cls" else k) == v for k, v in match.items()):
                out.append(w)
        return out

    def wait_window(self, timeout=WAIT, what=None, **match):
        found = wait_for(lambda: self.windows(**match), timeout, what or f"a window {match}")
        return found[0]

    def wait_gone(self, hwnd, timeout=WAIT, what="the window to close"):
        wait_for(lambda: not self.info(hwnd)["exists"], timeout, what)

    def children(self, hwnd):
        return [self._decoded(w) for w in self.driver.call("children", hwnd)["windows"]]

    def control(self, hwnd, control_id):
        for c in self.children(hwnd):
            if c["id"] == control_id and c["parent"] == hwnd:
                return c
        raise AssertionError(f"no control {control_id} in window {hwnd}")

    def text(self, hwnd):
        return self.driver.text(self.driver.call("text", hwnd)["text"])

    def rows(self, list_hwnd, columns=1, entries=False):
        rows = self.driver.call("rows", list_hwnd, columns, 1 if entries else 0)["rows"]
        for r in rows:
            r["columns"] = [self.driver.text(c) for c in r["columns"]]
            r["text"] = r["columns"][0]
        return rows

    def contact_list(self):
        return next(c for c in self.children(self.main["hwnd"]) if c["class"] == "SysListView32")

    def contacts(self):
        """The contact rows in display order: text, image, uin and item ids from each record."""
        rows = self.rows(self.contact_list()["hwnd"], entries=True)
        for r in rows:
            entry = bytes.fromhex(r.get("entry", ""))
            if len(entry) == 8:
                r["uin"] = int.from_bytes(entry[:4], "little")
                r["item_ids"] = entry[4:]
        return rows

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
        """A real click at the centre of a window or control (or at a point)."""
        x, y = centre(target["rect"]) if isinstance(target, dict) else target
        self.rig.xdotool("mousemove", "--sync", x, y)
        self.rig.xdotool("click", "--repeat", 2 if double else 1, "--delay", 80, button)

    def type(self, text):
        self.rig.xdotool("type", "--delay", 15, text)

    def key(self, *keys):
        self.rig.xdotool("key", "--delay", 40, *keys)

    def click_button(self, hwnd, label):
        for c in self.children(hwnd):
            if c["class"].upper() == "BUTTON" and c["text"] == label:
                self.click(c)
                return
        raise AssertionError(f"no button {label!r} in window {hwnd}")

    def menu(self, top_index, mnemonic):
        """Opens menu-bar popup top_index (0 "&Menu", 1 "&Status") with the mouse, then picks the
        item by its underlined letter, as a user does."""
        main = self.info(self.main["hwnd"])
        left, client_top = main["client"][0], main["client"][1]
        x = left + (15 if top_index == 0 else 55)
        self.click((x, client_top - 9))
        wait_for(lambda: self.driver.call("focus", self.main["hwnd"])["in_menu"], 5, "the menu to open")
        self.key(mnemonic)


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

    def _finish(self):
        name = self.id().split(".", 1)[-1]
        try:
            screen.screenshot(self.rig.display.name, os.path.join(self.rig.shots_dir, name + ".png"))
        finally:
            for t in self._tovis:
                t.stop()
