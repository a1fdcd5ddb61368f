"""The MD5 login on the authorization port: the key, the digest checked, the reply as
SNAC(17,03) with the TLVs of the roasted login's reply, refusals with each code, keys of any
length, the reply's TLVs in another order, and exchanges that do not hold together."""
import struct
import unittest

from fixture import ServerTest, ic


def tlv_types(data):
    return [t for t, _ in ic.parse_tlvs(data)]


class Md5LoginTest(ServerTest):
    ACCOUNTS = [
        {"uin": 10001, "password": "pw"},
        {"uin": 10002, "password": "abcdefghijklmnop"},
    ]

    def test_a_key_then_a_reply_naming_the_session_and_a_fresh_cookie(self):
        cookies = set()
        for uin, password in [(10001, b"pw"), (10002, b"abcdefghijklmnop"), (10001, b"pw")]:
            with self.subTest(uin=uin):
                hello, key_frame, reply = ic.md5_login(self.server.auth_port, uin, password)
                self.assertEqual(hello.raw[4:], bytes.fromhex("000400000001"))
                self.assertEqual(key_frame.key, (0x17, 0x07))
                self.assertEqual(key_frame.request_id, 6, "the key answers the request it was asked in")
                length = struct.unpack_from(">H", key_frame.data)[0]
                self.assertEqual(len(key_frame.data), 2 + length)
                self.assertTrue(key_frame.data[2:].isdigit())
                self.assertEqual(reply.key, (0x17, 0x03))
                self.assertEqual(tlv_types(reply.data), [0x0001, 0x0005, 0x0006])
                tlvs = dict(ic.parse_tlvs(reply.data))
                self.assertEqual(tlvs[1], str(uin).encode())
                self.assertEqual(tlvs[5], b"127.0.0.1:%d" % self.server.session_port)
                cookies.add(tlvs[6])
        self.assertEqual(len(cookies), 3)
        # The cookie of an MD5 login signs on like any other.
        s = self.session(10002, b"abcdefghijklmnop", md5=True)
        self.assertEqual(s.roster().key, (0x13, 0x06))

    def test_refusals_carry_the_url_and_the_code(self):
        cases = [
            (10001, b"px", None, 0x0005),          # wrong password
            (10001, b"PW", None, 0x0005),
            (10001, b"", None, 0x0005),
            (10002, b"abcdefgh", None, 0x0005),    # the first 8 characters are not the password
            (99999, b"pw", None, 0x0001),          # no such account
            (10001, b"pw", 0x0018, 0x0018),        # refused by the test with each code
            (10001, b"pw", 0x001D, 0x001D),
            (10001, b"pw", 0x0011, 0x0011),
        ]
        for uin, password, armed, code in cases:
            with self.subTest(uin=uin, password=password, code=code):
                if armed is not None:
                    self.server.refuse_login(armed, uin=uin)
                _, _, reply = ic.md5_login(self.server.auth_port, uin, password)
                self.assertEqual(reply.key, (0x17, 0x03))
                self.assertEqual(tlv_types(reply.data), [0x0001, 0x0004, 0x0008])
                self.assertEqual(dict(ic.parse_tlvs(reply.data))[8], struct.pack(">H", code))

    def test_keys_the_test_chooses_of_any_length_are_used_for_the_digest(self):
        for key in [b"", b"1234567890", bytes(range(255)), bytes(range(256)) * 4]:
            with self.subTest(length=len(key)):
                self.server.md5_key(key, uin=10001)
                _, key_frame, reply = ic.md5_login(self.server.auth_port, 10001, b"pw")
                self.assertEqual(key_frame.data, struct.pack(">H", len(key)) + key)
                self.assertIn(0x0006, tlv_types(reply.data))

    def test_a_digest_made_with_another_key_is_refused(self):
        self.server.md5_key(b"1111")
        c = self.client(self.server.auth_port)
        c.read()
        c.send_flap(1, b"\x00\x00\x00\x01")
        c.send_snac(0x17, 0x06, ic.tlv(1, b"10001"))
        self.assertEqual(c.read().data, b"\x00\x041111")
        c.send_snac(0x17, 0x02, ic.md5_login_data(b"10001", ic.md5_digest(b"2222", b"pw")))
        self.assertEqual(dict(ic.parse_tlvs(c.read().data))[8], struct.pack(">H", 0x0005))

    def test_the_reply_in_another_order(self):
        self.server.order_login_reply([0x0006, 0x0005, 0x0001])
        _, _, reply = ic.md5_login(self.server.auth_port, 10001, b"pw")
        self.assertEqual(tlv_types(reply.data), [0x0006, 0x0005, 0x0001])
        _, roasted = ic.login(self.server.auth_port, 10001, b"pw")
        self.assertEqual(tlv_types(roasted.payload), [0x0006, 0x0005, 0x0001])
        self.server.order_login_reply([0x0008])
        _, _, refusal = ic.md5_login(self.server.auth_port, 10001, b"no")
        self.assertEqual(tlv_types(refusal.data), [0x0008, 0x0001, 0x0004])
        self.server.order_login_reply(None)
        _, _, reply = ic.md5_login(self.server.auth_port, 10001, b"pw")
        self.assertEqual(tlv_types(reply.data), [0x0001, 0x0005, 0x0006])

    def test_exchanges_that_do_not_hold_together_close_that_connection_only(self):
        cases = {
            "a login request before the key request": [(0x17, 0x02, ic.md5_login_data(b"10001", bytes(16)))],
            "a key request without the Uin": [(0x17, 0x06, ic.tlv(5, b"x"))],
            "a roasted login after the opening frame": "roasted",
            "a login request without the digest": [(0x17, 0x06, ic.tlv(1, b"10001")),
                                                    (0x17, 0x02, ic.tlv(1, b"10001"))],
        }
        for name, steps in cases.items():
            with self.subTest(name):
                c = self.client(self.server.auth_port)
                c.read()
                c.send_flap(1, b"\x00\x00\x00\x01")
                if steps == "roasted":
                    c.send_flap(1, ic.login_payload(b"10001", b"pw"))
                else:
                    for family, subtype, data in steps:
                        c.send_snac(family, subtype, data)
                self.assertTrue(c.closed_by_server())
        _, _, reply = ic.md5_login(self.server.auth_port, 10001, b"pw")
        self.assertIn(0x0006, tlv_types(reply.data))


if __name__ == "__main__":
    unittest.main()
