"""tools/oscar_server.py as scripts run it: ready file with the chosen ports, the control
port, the demo accounts, and stopping on a signal or when its parent goes away."""
import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from fixture import TOOLS, ServerTest, ic

SCRIPT = os.path.join(TOOLS, "oscar_server.py")
DEMO = os.path.join(TOOLS, "demo_accounts.json")
WAIT = 10.0


def wait_for(check, what):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.02)
    raise AssertionError(f"timed out waiting for {what}")


def read_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def pid_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie child still answers signal 0; look at its state.
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ", 1)[1][0] != "Z"
    except OSError:
        return False


class Control:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), WAIT)
        self.file = self.sock.makefile("rwb")

    def __call__(self, op, *args, **kwargs):
        self.file.write(json.dumps({"op": op, "args": args, "kwargs": kwargs}).encode() + b"\n")
        self.file.flush()
        return json.loads(self.file.readline())

    def close(self):
        self.file.close()
        self.sock.close()


class ProcessTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.ready = os.path.join(self.dir.name, "ready.json")

    def start(self, *extra):
        p = subprocess.Popen([sys.executable, SCRIPT, "--auth-port", "0", "--session-port", "0",
                              "--ready-file", self.ready, "--quiet", *extra],
                             stdout=subprocess.DEVNULL)
        self.addCleanup(lambda: (p.poll() is None and p.kill(), p.wait()))
        return p, wait_for(lambda: read_json(self.ready), "the ready file")

    def test_ready_file_control_port_and_stop_on_sigterm(self):
        p, info = self.start("--control-port", "0")
        self.assertEqual(info["pid"], p.pid)
        s = ic.Session(info["auth_port"], 10001, b"demo")
        self.addCleanup(s.close)
        control = Control(info["control_port"])
        self.addCleanup(control.close)
        self.assertEqual(control("wait_online", 10001), {"ok": True, "result": None})
        self.assertTrue(control("send_text", 10001, 10003, "via control")["ok"])
        self.assertTrue(s.read_until(4, 7)[-1].data.endswith(b"via control"))
        answer = control("no_such_op")
        self.assertFalse(answer["ok"])
        self.assertIn("no_such_op", answer["error"])
        p.send_signal(signal.SIGTERM)
        self.assertEqual(p.wait(WAIT), 0)
        self.assertFalse(os.path.exists(self.ready))

    def test_stops_when_its_parent_ends(self):
        parent = subprocess.Popen(
            ["sh", "-c", f'"$0" "$1" --auth-port 0 --session-port 0 --quiet --ready-file "$2" >/dev/null & '
                         f'while [ ! -f "$2" ]; do sleep 0.05; done',
             sys.executable, SCRIPT, self.ready])
        self.assertEqual(parent.wait(WAIT), 0)
        pid = wait_for(lambda: read_json(self.ready), "the ready file")["pid"]
        wait_for(lambda: not pid_alive(pid), "the server to stop after its parent")

    def test_demo_account_signs_on_to_a_living_list(self):
        _, info = self.start("--accounts", DEMO)
        s = ic.Session(info["auth_port"], 10001, b"demo")
        self.addCleanup(s.close)
        s.send_snac(0x15, 0x02, ic.short_info_request(10001, 10001))
        presence = {int(f.data[1:1 + f.data[0]]) for f in s.read_until(0x15, 3) if f.key == (3, 0x0B)}
        self.assertGreaterEqual(len(presence), 3, "several contacts online at sign-on")
        self.assertEqual([f.data[10:12] for f in s.offline][-1], b"\x42\x00")
        self.assertGreater(len(s.offline), 1, "a message waits for the demo account")


class DemoAccountsTest(ServerTest):
    ACCOUNTS = DEMO

    def test_every_listed_contact_is_an_account_and_every_presence_is_shown(self):
        accounts = self.server.accounts
        listed = [int(name) for name, _, _, typ, _ in self.server.list_items(10001) if typ == 0]
        self.assertTrue(set(listed) <= set(accounts))
        statuses = {self.server.status(u)[1] if self.server.status(u) else None for u in listed}
        for status in (0x0000, 0x0001, 0x0005, 0x0011, 0x0013, 0x0020, 0x0100, None):
            self.assertIn(status, statuses)

    def test_the_demo_list_has_groups_in_the_master_groups_order(self):
        items = self.server.list_items(10001)
        groups = {gid: name for name, gid, _, typ, _ in items if typ == 1 and gid}
        self.assertEqual(sorted(groups.values()), ["Bots", "Friends", "Work"])
        for name, gid, _, typ, _ in items:
            if typ == 0:
                self.assertIn(gid, groups, f"{name} stands in a group of the list")
        order = self.server.call(lambda: self.server.accounts[10001].group_order)
        self.assertEqual([groups[g] for g in order], ["Friends", "Work", "Bots"])


if __name__ == "__main__":
    unittest.main()
