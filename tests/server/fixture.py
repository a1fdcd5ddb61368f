"""A fresh local OSCAR server per test, on free loopback ports, with the test's accounts."""
import os
import sys
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, os.path.abspath(TOOLS))

from oscar import OscarServer  # noqa: E402

import icq_client as ic  # noqa: E402


class ServerTest(unittest.TestCase):
    ACCOUNTS = []
    SERVER_OPTIONS = {}

    def setUp(self):
        self.server = OscarServer(self.ACCOUNTS, **self.SERVER_OPTIONS).start()
        self.addCleanup(self.server.stop)
        self._clients = []
        self.addCleanup(lambda: [c.close() for c in self._clients])

    def session(self, uin, password=b"pw", **kw):
        s = ic.Session(self.server.auth_port, uin, password, **kw)
        self._clients.append(s.c)
        if kw.get("ready", True):
            self.server.wait_online(uin)
        return s

    def client(self, port):
        c = ic.Client(port)
        self._clients.append(c)
        return c

    def ask_short_info(self, s, target, limit=50):
        """A request with a known answer: whatever s receives before it came first."""
        s.send_snac(0x15, 0x02, ic.short_info_request(s.uin, target), request_id=0x70002)
        return s.read_until(0x15, 0x03, limit)
