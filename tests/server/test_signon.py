"""The session port: cookies, the order of the sign-on answers, the stored list as sent,
the contacts' presence once the client is ready, and bad frames mid-session."""
import struct
import unittest

from fixture import ServerTest, ic

ANN = {"uin": 10001, "password": "pw", "nickname": "Ann", "first": "Ann", "last": "Able",
       "email": "ann@example.org",
       "list": {"groups": [{"id": 5, "name": "Pals"}],
                "buddies": [{"uin": 10002, "id": 0x0101, "group": 5, "nickname": "Bee"},
                            {"uin": 10003, "id": 0x0102, "group": 5, "awaiting_authorization": True}],
                "other_items": [{"id": 0x0F00, "type": 4, "tlvs": [[0xCA, "04"]]}]}}
BEE = {"uin": 10002, "password": "pw", "nickname": "Bee", "list": {"buddies": [{"uin": 10001, "id": 1}]}}
CY = {"uin": 10003, "password": "pw", "nickname": "Cy"}


def text(s):
    raw = s.encode() + b"\x00"
    return struct.pack("<H", len(raw)) + raw


class SignOnTest(ServerTest):
    ACCOUNTS = [ANN, BEE, CY]

    def test_each_sign_on_step_is_answered_in_order(self):
        s = self.session(10001)
        self.assertEqual([f.key for f in s.signon], [(1, 3), (1, 0x18), (0x15, 3), (0x13, 6)])
        families = struct.unpack(">%dH" % (len(s.signon[0].data) // 2), s.signon[0].data)
        for family in (0x01, 0x02, 0x03, 0x04, 0x13, 0x15):
            self.assertIn(family, families)
        self.assertEqual(s.signon[1].data, b"".join(struct.pack(">HH", f, v) for f, v in ic.FAMILY_VERSIONS))
        self.assertEqual(s.signon[1].request_id, 0x17)
        self.assertEqual([f.key for f in s.offline], [(0x15, 3)])   # nothing stored: end only

    def test_own_short_information_reply(self):
        s = self.session(10001)
        reply = s.signon[2]
        body = struct.pack("<HB", 0x0104, 0x0A) + text("Ann") + text("Ann") + text("Able") + \
            text("ann@example.org") + bytes([1, 0, 0])
        block = struct.pack("<IHH", 10001, 0x07DA, 8) + body
        self.assertEqual(reply.data, ic.tlv(1, struct.pack("<H", len(block)) + block))
        self.assertEqual(reply.request_id, 0x00070002)

    def test_stored_list_groups_first_with_their_members(self):
        data = self.session(10001).roster().data
        expected = (
            b"\x00\x00\x05"
            + ic.item(b"", 0, 0, 1, ic.tlv(0xC8, struct.pack(">H", 5)))
            + ic.item(b"Pals", 5, 0, 1, ic.tlv(0xC8, struct.pack(">HH", 0x101, 0x102)))
            + ic.item(b"10002", 5, 0x101, 0, ic.tlv(0x131, b"Bee"))
            + ic.item(b"10003", 5, 0x102, 0, ic.tlv(0x66))
            + ic.item(b"", 0, 0x0F00, 4, ic.tlv(0xCA, b"\x04")))
        self.assertEqual(data[:-4], expected)
        self.assertNotEqual(data[-4:], bytes(4))   # modification time

    def test_the_master_group_lists_the_groups_in_the_order_given(self):
        groups = [{"id": 1, "name": "Friends"}, {"id": 2, "name": "Bots"}, {"id": 3, "name": "Work"}]
        # 10003 stands in group 9, which the list holds no record of.
        buddies = [{"uin": 10002, "id": 0x0101, "group": 2}, {"uin": 10003, "id": 0x0102, "group": 9}]
        root = ic.item(b"", 0, 0, 1)
        rest = (ic.item(b"Friends", 1, 0, 1) + ic.item(b"Bots", 2, 0, 1, ic.tlv(0xC8, struct.pack(">H", 0x101)))
                + ic.item(b"Work", 3, 0, 1) + ic.item(b"10002", 2, 0x101, 0) + ic.item(b"10003", 9, 0x102, 0))
        cases = [
            ("as stored", {}, root[:-2] + struct.pack(">H", 10) + ic.tlv(0xC8, struct.pack(">HHH", 1, 2, 3))),
            ("as given", {"group_order": [3, 1, 2]},
             root[:-2] + struct.pack(">H", 10) + ic.tlv(0xC8, struct.pack(">HHH", 3, 1, 2))),
            ("an empty order", {"group_order": []}, root[:-2] + struct.pack(">H", 4) + ic.tlv(0xC8)),
            ("no order", {"group_order": None}, root),
        ]
        for uin, (what, order, master) in enumerate(cases, 20001):
            with self.subTest(what):
                self.server.add_account({"uin": uin, "password": "pw",
                                         "list": dict({"groups": groups, "buddies": buddies}, **order)})
                data = self.session(uin).roster().data
                self.assertEqual(data[:3], b"\x00\x00\x06")
                self.assertEqual(data[3:-4], master + rest)

    def test_list_in_parts_flags_every_part_but_the_last(self):
        self.server.call(lambda: setattr(self.server.accounts[10001], "list_parts", 3))
        whole = self.server.call(self.server.accounts[10001].list_body)
        s = self.session(10001)
        parts = [f for f in s.signon + s.offline if f.key == (0x13, 0x06)]
        self.assertEqual([f.flags for f in parts], [1, 1, 0])
        self.assertEqual([struct.unpack_from(">H", f.data, 1)[0] for f in parts], [1, 2, 2])
        items = b"".join(f.data[3:-4] for f in parts)
        self.assertEqual(whole[:3] + items + whole[-4:], whole)

    def test_empty_list_is_still_sent_whole(self):
        self.assertEqual(self.session(10003).roster().data, b"\x00\x00\x00" + bytes(4))

    def test_contacts_presence_comes_only_after_client_ready(self):
        self.session(10002)
        ann = self.session(10001, ready=False)
        before = self.ask_short_info(ann, 10001)
        self.assertEqual([f.key for f in before], [(0x15, 3)])
        ann.ready()
        online = ann.read()
        self.assertEqual(online.key, (3, 0x0B))
        self.assertEqual(online.data[:6], b"\x0510002")

    def test_a_contact_put_online_without_a_client_is_heard_by_its_watchers(self):
        ann = self.session(10001)
        self.server.go_online(10002, "occupied")
        online = ann.read()
        self.assertEqual(online.key, (3, 0x0B))
        self.assertEqual(online.data[:6], b"\x0510002")
        self.assertIn(ic.tlv(0x0006, struct.pack(">HH", 0, 0x0011)), online.data)
        self.server.go_online(10002, "free")
        self.assertIn(ic.tlv(0x0006, struct.pack(">HH", 0, 0x0020)), ann.read().data)
        self.server.go_offline(10002)
        self.assertEqual(ann.read().key, (3, 0x0C))

    def test_sign_on_refused_without_a_cookie_this_server_issued(self):
        _, reply = ic.login(self.server.auth_port, 10001, b"pw")
        port, cookie = ic.session_address(reply)
        used = self.session(10002)  # noqa: F841 - its cookie is spent now
        cases = {
            "made-up cookie": ic.tlv(6, bytes(256)),
            "cookie cut short": ic.tlv(6, cookie[:-1]),
            "no cookie TLV": ic.tlv(1, b"10001"),
        }
        for name, tlvs in cases.items():
            with self.subTest(name):
                c = self.client(port)
                c.read()
                c.send_flap(1, b"\x00\x00\x00\x01" + tlvs)
                self.assertEqual(c.read().channel, 4)
                self.assertTrue(c.closed_by_server())
        first = self.client(port)
        first.read()
        first.send_flap(1, b"\x00\x00\x00\x01" + ic.tlv(6, cookie))
        self.assertEqual(first.read().key, (1, 3))
        again = self.client(port)
        again.read()
        again.send_flap(1, b"\x00\x00\x00\x01" + ic.tlv(6, cookie))
        self.assertEqual(again.read().channel, 4, "a cookie signs on once")

    def test_bad_session_frames_close_that_session_and_tell_its_watchers(self):
        cases = {
            "SNAC header cut": bytes.fromhex("2a0200010006000400060000"),
            "start byte": b"\x00\x02\x00\x01\x00\x0a" + bytes(10),
            "channel 3": bytes.fromhex("2a0300010000"),
            "sign-on frame again": bytes.fromhex("2a010001000400000001"),
            "message TLV runs past frame": snac(4, 6, ic.message(10003, b"hi")[:-10]),
            "text fragment shorter than its charset words": snac(
                4, 6, bytes(8) + b"\x00\x01\x0510003" + ic.tlv(2, b"\x01\x01\x00\x02\x00\x00")),
            "meta chunk size disagrees": snac(0x15, 2, ic.tlv(1, struct.pack("<HIHH", 99, 10001, 0x3C, 2))),
            "status TLV of two bytes": snac(1, 0x1E, ic.tlv(6, b"\x00\x01")),
            "list item cut": snac(0x13, 8, ic.item(b"10003", 5, 9, 0, ic.tlv(0x131, b"C"))[:-2]),
        }
        bee = self.session(10002)
        for name, raw in cases.items():
            with self.subTest(name):
                ann = self.session(10001)
                bee.read_until(3, 0x0B)
                ann.send_raw(raw)
                self.assertTrue(ann.closed_by_server())
                gone = bee.read_until(3, 0x0C)[-1]
                self.assertEqual(gone.data[:6], b"\x0510001")
        self.assertEqual([f.key for f in self.ask_short_info(bee, 10002)], [(0x15, 3)])


def snac(family, subtype, data):
    payload = struct.pack(">HHHI", family, subtype, 0, 0) + data
    return struct.pack(">BBHH", 0x2A, 2, 0x100, len(payload)) + payload


if __name__ == "__main__":
    unittest.main()
