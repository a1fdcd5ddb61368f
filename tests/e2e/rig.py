"""The machinery under the end-to-end tests: a virtual X display of its own, one Wine prefix
per Tovi account (created once and kept in the build folder), the window driver running in
each prefix, real input with xdotool, and waits on conditions with time-outs instead of
sleeps.

Environment: TOVI_EXE and TOVI_E2E_DRIVER (the two programs), TOVI_E2E_DIR (where prefixes
and screenshots go), and TOVI_E2E_DISPLAY to use a running X display instead of starting one."""
import atexit
import json
import os
import queue
import subprocess
import threading
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WINE_PREFIX = os.path.join(ROOT, "scripts", "wine-prefix")  # makes a prefix ready, once
ANSWER_TIMEOUT = 30.0     # one driver command (the first ones in a new prefix are slow)
WAIT = 15.0               # default time-out of a wait for something on screen or on the wire
POLL = 0.05
# The system's double-click time (500 ms) with a margin, and the distance within which two
# clicks count as one place.
DOUBLE_CLICK_TIME = 0.6
DOUBLE_CLICK_SPAN = 4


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
        # Prefix a keeps its windows on the left of the screen, b on the right.
        self.index = ord(name) - ord("a")
        self.main_position = (40 + 720 * self.index, 100, 160, 320)
        self.tray_position = (0 + 400 * self.index, 0)
        self.path = os.path.join(rig.work_dir, f"wine-{name}")
        self.env = dict(os.environ, WINEPREFIX=self.path, WINEARCH="win32", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=rig.display.name)
        # Programs left in the prefix by an interrupted run belong to a display that may be gone.
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)
        subprocess.run([WINE_PREFIX], env=self.env, stdout=subprocess.DEVNULL, timeout=300, check=True)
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
        self.tovi_exe = os.environ.get("TOVI_EXE") or os.path.join(os.path.dirname(self.work_dir), "app", "Tovi.exe")
        self.driver_exe = os.environ.get("TOVI_E2E_DRIVER") or os.path.join(
            os.path.dirname(self.work_dir), "tests", "e2e", "tovi_e2e_driver.exe")
        for path in (self.tovi_exe, self.driver_exe):
            if not os.path.exists(path):
                # Named by CTest, a missing program is a failure; found by default, a skip.
                if "TOVI_EXE" in os.environ:
                    raise RuntimeError(f"{path} is not built")
                raise unittest.SkipTest(f"{path} is not built")
        os.makedirs(self.work_dir, exist_ok=True)
        self.display = Display()
        self.prefixes = {}
        self._last_click = None

    def prefix(self, name):
        if name not in self.prefixes:
            self.prefixes[name] = Prefix(self, name)
        return self.prefixes[name]

    def pace_click(self, x, y):
        """Two single clicks on one spot within the double-click time are a double click to the
        window system; a person is slower than that, so wait out the rest of it."""
        last = self._last_click
        self._last_click = (x, y, time.monotonic())
        if last and abs(last[0] - x) <= DOUBLE_CLICK_SPAN and abs(last[1] - y) <= DOUBLE_CLICK_SPAN:
            left = DOUBLE_CLICK_TIME - (time.monotonic() - last[2])
            if left > 0:
                time.sleep(left)
                self._last_click = (x, y, time.monotonic())

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=self.display.name), check=True,
                       timeout=30)

    def stop(self):
        for p in self.prefixes.values():
            p.stop()
        self.prefixes.clear()
        self.display.stop()
