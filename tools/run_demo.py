#!/usr/bin/env python3
"""Starts Tovi.exe under Wine for scripts/run: against the local demo server (signed on as
the demo account), or against a server the user names. With --shots it waits for the sign-on,
saves screenshots of the screen and stops; otherwise it runs until Tovi is closed.

The settings are preset only in the Wine prefix given here, never in the user's own; against
a server the user names, only its host and port are written, so the login saved in Options is
kept from one start to the next."""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO_UIN, DEMO_PASSWORD = "10001", "demo"
WM_COMMAND, ONLINE_COMMAND = 0x0111, 40004


class Driver:
    """The end-to-end tests' window driver, one command per line, one JSON answer per line."""

    def __init__(self, exe, env):
        self.proc = subprocess.Popen(["wine", exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     env=env, text=True, encoding="latin-1")
        self._answer()  # the ready line

    def _answer(self):
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError("the window driver ended")
        return json.loads(line)

    def ask(self, *fields):
        self.proc.stdin.write("\t".join(str(f) for f in fields) + "\n")
        self.proc.stdin.flush()
        return self._answer()

    def close(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.close()
            self.proc.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()


def wait_for(what, check, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.2)
    raise RuntimeError("timed out waiting for " + what)


def start_server(ready):
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "oscar_server.py"), "--auth-port", "0",
                               "--session-port", "0", "--ready-file", ready, "--animate", "--quiet"])
    wait_for("the demo server", lambda: os.path.exists(ready) and os.path.getsize(ready) > 0, 20)
    with open(ready) as f:
        return server, json.load(f)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--server", help="HOST:PORT of a login server instead of the demo server")
    parser.add_argument("--shots", help="folder for screenshots; stop after taking them")
    args = parser.parse_args()

    env = dict(os.environ, WINEPREFIX=args.prefix, WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    server = None
    tmp = tempfile.mkdtemp(prefix="tovi-demo-")
    if args.shots:
        # Without a window manager Wine draws no frames on dialogs; its own desktop window
        # draws them, and a task bar with the tray icon, so the screenshot shows what a user sees.
        for key, name, value in (("Explorer", "Desktop", "Default"), ("Explorer\\Desktops", "Default", "1024x768")):
            subprocess.run(["wine", "reg", "add", "HKCU\\Software\\Wine\\" + key, "/v", name, "/d", value, "/f"],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["wineserver", "-w"], env=env, check=False)  # the desktop is chosen at the next start
    driver = Driver(args.driver, env)
    try:
        if args.server:
            host, _, port = args.server.rpartition(":")
            if not host or not port.isdigit():
                parser.error("--server wants HOST:PORT")
            # Only the server is written: the Uin, password and everything else the user saved
            # in Options stay as they were.
            answer = driver.ask("update", "host=" + host, "port=" + port)
            if not answer.get("ok"):
                raise RuntimeError("cannot point Tovi at " + args.server + ": " + answer.get("error", ""))
        else:
            server, ports = start_server(os.path.join(tmp, "ready.json"))
            driver.ask("preset", "uin=" + DEMO_UIN, "password=" + DEMO_PASSWORD, "host=127.0.0.1",
                       "port=%d" % ports["auth_port"])
            print("demo server on 127.0.0.1:%d; signed on as Uin %s, password %s"
                  % (ports["auth_port"], DEMO_UIN, DEMO_PASSWORD))

        tovi = subprocess.Popen(["wine", args.exe], env=env)

        def main_window():
            for w in driver.ask("windows").get("windows", []):
                if w["class"] == "ToviWinClass" and w["visible"]:
                    return w
            return None

        window = wait_for("the Tovi window", main_window, 60)
        if not args.server:
            driver.ask("post", window["hwnd"], WM_COMMAND, ONLINE_COMMAND, 0)

        if args.shots:
            os.makedirs(args.shots, exist_ok=True)

            def status():
                for c in driver.ask("children", window["hwnd"]).get("windows", []):
                    if c["class"] == "Static" or c["class"].upper() == "STATIC":
                        return c["text"]
                return ""

            if not args.server:
                wait_for("the sign-on", lambda: status() == "ONLINE", 60)
                # Eve left a message while we were away: it opens a conversation window.
                try:
                    wait_for("the offline message", lambda: any(
                        w["class"] == "#32770" and w["visible"] for w in driver.ask("windows").get("windows", [])), 15)
                except RuntimeError:
                    pass
            time.sleep(2)
            shot = os.path.join(args.shots, "tovi-demo.png")
            subprocess.run(["import", "-window", "root", shot], check=True, env=os.environ)
            print("screenshot: " + shot)
            tovi.kill()
        else:
            tovi.wait()
    finally:
        driver.close()
        if server:
            server.terminate()
            server.wait(timeout=10)


if __name__ == "__main__":
    main()
