"""Capabilities: what a client announces in SNAC(02,04) reaches its watchers in TLV 0x000D of
its user information, a test can give or take away the UTF-8 capability, and texts in the
character sets it is about are relayed as they were sent."""
import struct
import unittest

from fixture import ServerTest, ic
from test_messages import user_info_and_rest

ANN = {"uin": 10001, "password": "pw", "nickname": "Ann", "list": {"buddies": [{"uin": 10002, "id": 1}]}}
BEE = {"uin": 10002, "password": "pw", "nickname": "Bee", "list": {"buddies": [{"uin": 10001, "id": 1}]}}
CY = {"uin": 10003, "password": "pw", "nickname": "Cy"}
OTHER = bytes.fromhex("094613494C7F11D18222444553540000")


def capabilities_of(frame):
    """The TLV 0x000D value of a (03,0B), or None when it has none."""
    return dict(user_info_and_rest(frame.data)[1]).get(0x000D)


class CapabilityTest(ServerTest):
    ACCOUNTS = [ANN, BEE, CY]

    def arrival(self, watcher):
        return watcher.read_until(3, 0x0B)[-1]

    def test_what_a_client_announces_its_watchers_see(self):
        cases = [
            ("the UTF-8 capability", (ic.CAPABILITY_UTF8,), ic.CAPABILITY_UTF8),
            ("two values, in their order", (OTHER, ic.CAPABILITY_UTF8), OTHER + ic.CAPABILITY_UTF8),
            ("an empty list", (), b""),
            ("nothing announced", None, None),
        ]
        bee = self.session(10002)
        for name, announced, shown in cases:
            with self.subTest(name):
                ann = self.session(10001, capabilities=announced)
                self.assertEqual(capabilities_of(self.arrival(bee)), shown)
                ann.close()
                bee.read_until(3, 0x0C)

    def test_a_tail_shorter_than_a_value_is_no_value(self):
        bee = self.session(10002)
        ann = self.session(10001, ready=False, capabilities=None)
        ann.announce([ic.CAPABILITY_UTF8, b"\x01\x02\x03"])
        ann.ready()
        self.assertEqual(capabilities_of(self.arrival(bee)), ic.CAPABILITY_UTF8)
        self.assertEqual(self.server.capabilities(10001), [ic.CAPABILITY_UTF8])

    def test_a_later_announcement_is_heard_and_the_same_one_is_not(self):
        bee = self.session(10002)
        ann = self.session(10001, capabilities=None)
        self.assertIsNone(capabilities_of(self.arrival(bee)))
        ann.announce([ic.CAPABILITY_UTF8])
        self.assertEqual(capabilities_of(bee.read()), ic.CAPABILITY_UTF8)
        ann.announce([ic.CAPABILITY_UTF8])
        self.assertEqual([f.key for f in self.ask_short_info(bee, 10002)], [(0x15, 3)])

    def test_a_test_gives_or_takes_away_the_utf8_capability(self):
        bee = self.session(10002)
        self.server.set_utf8_capability(10001, False)
        ann = self.session(10001, capabilities=(OTHER, ic.CAPABILITY_UTF8))
        self.assertEqual(capabilities_of(self.arrival(bee)), OTHER, "taken away before the sign-on")
        self.server.set_utf8_capability(10001, None)
        self.assertEqual(capabilities_of(bee.read()), OTHER + ic.CAPABILITY_UTF8, "as announced again")
        ann.close()
        bee.read_until(3, 0x0C)
        self.server.set_utf8_capability(10001, True)
        self.session(10001, capabilities=None)
        self.assertEqual(capabilities_of(self.arrival(bee)), ic.CAPABILITY_UTF8, "given to a client that has none")

    def test_an_account_online_without_a_client_has_it_only_when_given(self):
        ann = self.session(10001)
        self.server.go_online(10002)
        self.assertIsNone(capabilities_of(self.arrival(ann)))
        self.server.set_utf8_capability(10002, True)
        self.assertEqual(capabilities_of(ann.read()), ic.CAPABILITY_UTF8)

    def test_texts_in_every_character_set_are_relayed_as_sent(self):
        bee, ann = self.session(10002), self.session(10001)
        bee.read_until(3, 0x0B)
        ann.read_until(3, 0x0B)
        texts = [(0, b"plain"), (2, "Привет 日本 😀".encode("utf-16-be")), (3, "Grüße €".encode("cp1252"))]
        for charset, text in texts:
            with self.subTest(charset=charset):
                frag = b"\x05\x01\x00\x01\x01\x01\x01" + struct.pack(">HHH", len(text) + 4, charset, 0) + text
                ann.send_snac(4, 6, bytes(8) + b"\x00\x01\x0510002" + ic.tlv(2, frag) + ic.tlv(6))
                got = bee.read()
                self.assertEqual(got.key, (4, 7))
                self.assertEqual(user_info_and_rest(got.data[10:])[2], ic.tlv(2, frag))

    def test_texts_stored_offline_read_back_as_their_characters(self):
        ann = self.session(10001)
        texts = [(2, "Привет 😀".encode("utf-16-be"), "Привет 😀"), (3, b"Gr\xfc\xdfe \x80 \x81", "Grüße € \x81"),
                 (0, b"as \xe9 it is", None)]
        for charset, text, _ in texts:
            frag = b"\x05\x01\x00\x01\x01\x01\x01" + struct.pack(">HHH", len(text) + 4, charset, 0) + text
            ann.send_snac(4, 6, bytes(8) + b"\x00\x01\x0510003" + ic.tlv(2, frag) + ic.tlv(6))
        self.server.wait_until(lambda: len(self.server.accounts[10003].offline) == 3)
        stored = [m[2] for m in self.server.offline_messages(10003)]
        self.assertEqual(stored, [shown.encode() if shown else text for _, text, shown in texts])


if __name__ == "__main__":
    unittest.main()
