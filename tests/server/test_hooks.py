"""What tests built on the server rely on: the record of frames, drops at chosen steps,
frames delivered in pieces, injected frames and keep-alives."""
import struct
import unittest

from fixture import ServerTest, ic

ANN = {"uin": 10001, "password": "pw", "nickname": "Ann"}
BEE = {"uin": 10002, "password": "pw", "nickname": "Bee"}


class HookTest(ServerTest):
    ACCOUNTS = [ANN, BEE]
    SERVER_OPTIONS = {"sequence_start": 0x1234}

    def test_every_frame_is_recorded_both_ways(self):
        mark = self.server.mark()
        s = self.session(10001)
        login_frames = self.server.frames(10001, "in", kind="auth", since=mark)
        self.assertEqual([f[1] for f in login_frames], [1, 4])
        self.assertEqual(login_frames[0][6:], ic.login_payload(b"10001", b"pw"))
        sent = self.server.frames(10001, "out", kind="session", since=mark)
        self.assertEqual(sent[0], s.hello.raw)
        self.assertEqual(sent[1:5], [f.raw for f in s.signon])
        self.assertEqual(struct.unpack(">H", sent[0][2:4])[0], 0x1234)
        self.assertEqual(struct.unpack(">H", sent[1][2:4])[0], 0x1235)
        (check,) = self.server.frames(10001, "in", kind="session", family=0x13, subtype=5, since=mark)
        self.assertEqual(check[4:], bytes.fromhex("0010" "00130005" "0000" "00010005" "00000000" "0000"))

    def test_wait_frame_sees_only_what_came_after_the_mark(self):
        s = self.session(10001)
        for last in (5, 6):
            mark = self.server.mark()
            s.send_snac(0x13, 0x05, bytes(5) + bytes([last]))
            self.assertEqual(self.server.wait_frame(10001, "in", 0x13, 5, since=mark)[-1], last)
        with self.assertRaises(TimeoutError):
            self.server.wait_frame(10001, "in", 0x13, 0x7F, timeout=0.2)

    def test_drop_at_a_chosen_step(self):
        login = [(1,), (4,)]
        cases = [
            ("login-accept", False, []),
            ("login", False, [(1,)]),
            ("session-accept", False, login),
            ("signon", False, login + [(1,)]),
            ("signon", True, login + [(1,), (1, 3)]),
            ((0x13, 0x05), False, login + [(1,), (1, 3), (1, 0x18), (0x15, 3)]),
            ((0x13, 0x05), True, login + [(1,), (1, 3), (1, 0x18), (0x15, 3), (0x13, 6)]),
        ]
        for point, after, received in cases:
            with self.subTest(point=point, after=after):
                self.server.drop_at(point, uin=None if "accept" in point else 10001, after=after)
                got = []
                with self.assertRaises((ConnectionError, OSError)):
                    ic.Session(self.server.auth_port, 10001, b"pw", on_frame=got.append)
                self.assertEqual([(f.channel,) if f.channel != 2 else f.key for f in got], received)

    def test_frame_delivered_in_pieces_arrives_whole(self):
        bee = self.session(10002)
        frame = self.server.text_message(10001, "in pieces")
        for pieces in (3, [1, 5, 10], [100]):
            with self.subTest(pieces=pieces):
                self.server.send(10002, frame, pieces=pieces, delay=0.01)
                got = bee.read()
                self.assertEqual(got.key, (4, 7))
                self.assertTrue(got.data.endswith(b"in pieces"))

    def test_raw_bytes_and_keepalives_go_out_as_given(self):
        bee = self.session(10002)
        two = self.server.text_message(10001, "one"), self.server.text_message(10001, "two")
        self.server.send(10002, two[0], self.server_keepalive(), two[1])
        got = [bee.read(skip_keepalive=False) for _ in range(3)]
        self.assertEqual([f.channel for f in got], [2, 5, 2])
        self.assertEqual(got[1].raw[4:], b"\x00\x00")
        self.server.send(10002, b"\x2a\x05\x00\x00\x00\x00")
        self.assertEqual(bee.read(skip_keepalive=False).raw, b"\x2a\x05\x00\x00\x00\x00")
        self.server.set_keepalive(0.05)
        self.assertEqual(bee.read(skip_keepalive=False).channel, 5)

    def server_keepalive(self):
        from oscar import frames
        return frames.keepalive()

    def test_drop_ends_the_session_and_the_account_goes_offline(self):
        s = self.session(10001)
        self.server.drop(10001)
        self.assertTrue(s.closed_by_server())
        self.server.wait_offline(10001)
        self.assertFalse(self.server.is_online(10001))


if __name__ == "__main__":
    unittest.main()
