"""The authorization port: hello, roasted-password check, success and refusal replies,
and login frames that do not hold together."""
import struct
import unittest

from fixture import ServerTest, ic


def tlv_types(frame):
    return [t for t, _ in ic.parse_tlvs(frame.payload)]


class LoginTest(ServerTest):
    ACCOUNTS = [
        {"uin": 10001, "password": "pw"},
        {"uin": 10002, "password": "x&"},                  # '&' roasts to a zero byte
        {"uin": 10003, "password": "abcdefghijklmnopq"},   # longer than the roasting table
        {"uin": 4000000000, "password": "big"},
    ]

    def test_hello_is_flap_version_one_on_channel_1(self):
        hello, _ = ic.login(self.server.auth_port, 10001, b"pw")
        self.assertEqual(hello.channel, 1)
        self.assertEqual(hello.raw[4:], bytes.fromhex("000400000001"))

    def test_accepted_logins_name_the_session_port_and_a_fresh_cookie(self):
        cookies = set()
        for uin, password in [(10001, b"pw"), (10002, b"x&"), (10003, b"abcdefghijklmnopq"),
                              (4000000000, b"big")]:
            with self.subTest(uin=uin):
                _, reply = ic.login(self.server.auth_port, uin, password)
                self.assertEqual(reply.channel, 4)
                self.assertEqual(tlv_types(reply), [0x0001, 0x0005, 0x0006])
                tlvs = dict(ic.parse_tlvs(reply.payload))
                self.assertEqual(tlvs[1], str(uin).encode())
                self.assertEqual(tlvs[5], b"127.0.0.1:%d" % self.server.session_port)
                self.assertEqual(len(tlvs[6]), 256)
                cookies.add(tlvs[6])
        self.assertEqual(len(cookies), 4)

    def test_refusals_carry_an_error_url_and_code(self):
        cases = [
            (b"10001", b"px", 0x0005),          # wrong password
            (b"10001", b"PW", 0x0005),          # passwords are case sensitive
            (b"10001", b"", 0x0005),
            (b"10001", b"pwx", 0x0005),         # right prefix, longer
            (b"99999", b"pw", 0x0001),          # no such account
            (b"010001", b"pw", 0x0001),         # not written as Tovi writes a Uin
            (b"1000a", b"pw", 0x0001),
            (b"", b"pw", 0x0001),
        ]
        for uin_text, password, code in cases:
            with self.subTest(uin=uin_text, password=password):
                c = self.client(self.server.auth_port)
                c.read()
                c.send_flap(1, ic.login_payload(uin_text, password))
                reply = c.read()
                self.assertEqual(reply.channel, 4)
                self.assertEqual(tlv_types(reply), [0x0001, 0x0004, 0x0008])
                tlvs = dict(ic.parse_tlvs(reply.payload))
                self.assertEqual(tlvs[1], uin_text)
                self.assertEqual(tlvs[8], struct.pack(">H", code))
                self.assertTrue(tlvs[4])

    def test_a_password_sent_unroasted_is_refused(self):
        c = self.client(self.server.auth_port)
        c.read()
        payload = b"\x00\x00\x00\x01" + ic.tlv(1, b"10001") + ic.tlv(2, b"pw")
        c.send_flap(1, payload)
        self.assertNotIn(0x0005, tlv_types(c.read()))

    def test_a_login_frame_arriving_in_pieces_is_gathered(self):
        c = self.client(self.server.auth_port)
        c.read()
        frame = c.flap(1, ic.login_payload(b"10001", b"pw"))
        for at in range(0, len(frame), 7):
            c.send_raw(frame[at:at + 7])
        self.assertIn(0x0005, tlv_types(c.read()))

    def test_bad_login_frames_close_that_connection_only(self):
        good = ic.login_payload(b"10001", b"pw")
        cases = {
            "wrong start byte": b"\x2B\x01\x00\x01" + struct.pack(">H", len(good)) + good,
            "SNAC before login": bytes.fromhex("2a0200010010") + bytes(10) + bytes(6),
            "no FLAP version": bytes.fromhex("2a0100010004") + ic.tlv(1, b""),
            "TLV longer than frame": bytes.fromhex("2a010001000c" "00000001" "000100ff31323334"),
            "no password TLV": bytes.fromhex("2a010001000d00000001") + ic.tlv(1, b"10001"),
        }
        for name, raw in cases.items():
            with self.subTest(name):
                c = self.client(self.server.auth_port)
                c.read()
                c.send_raw(raw)
                self.assertTrue(c.closed_by_server())
        _, reply = ic.login(self.server.auth_port, 10001, b"pw")
        self.assertIn(0x0005, tlv_types(reply))


if __name__ == "__main__":
    unittest.main()
