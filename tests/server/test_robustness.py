"""Cut and altered copies of every frame a client sends: each either gets its normal
handling or closes that one connection as a bad frame; none trips a fault in the server."""
import random
import struct
import unittest

from fixture import ServerTest, ic

ANN = {"uin": 10001, "password": "pw", "nickname": "Ann",
       "list": {"groups": [{"id": 5, "name": "Pals"}], "buddies": [{"uin": 10002, "id": 7, "group": 5}]}}
BEE = {"uin": 10002, "password": "pw", "nickname": "Bee", "list": {"buddies": [{"uin": 10001, "id": 1}]}}

SEEDS = [
    (0x04, 0x06, ic.message(10002, b"hello there")),
    (0x04, 0x06, bytes(8) + b"\x00\x04\x0510002" +
     ic.tlv(5, struct.pack("<IBBH", 10001, 1, 0, 3) + b"hi\x00") + ic.tlv(6)),
    (0x15, 0x02, ic.short_info_request(10001, 10002)),
    (0x15, 0x02, ic.search_by_uin(10001, 10002)),
    (0x15, 0x02, ic.details_search(10001, [(0x0154, b"Bee"), (0x015E, b"b@x")])),
    (0x15, 0x02, ic.meta(10001, 0x003C, 2)),
    (0x13, 0x08, ic.item(b"10002", 5, 9, 0, ic.tlv(0x131, b"B") + ic.tlv(0x66))),
    (0x13, 0x0A, ic.item(b"10002", 5, 7, 0, ic.tlv(0x131))),
    (0x13, 0x14, ic.screen_name(10002) + b"\x00\x00"),
    (0x13, 0x18, ic.screen_name(10002) + b"\x00\x02hi\x00\x00"),
    (0x13, 0x1A, ic.screen_name(10002) + b"\x01\x00\x00\x00\x00"),
    (0x01, 0x1E, ic.tlv(6, b"\x00\x02\x00\x01")),
    (0x01, 0x17, struct.pack(">HHHH", 1, 4, 0x13, 4)),
]


def mutations(rng, data):
    yield data[:rng.randrange(len(data))]
    b = bytearray(data)
    for _ in range(rng.randrange(1, 4)):
        b[rng.randrange(len(b))] = rng.randrange(256)
    yield bytes(b)
    at = rng.randrange(len(data) - 1)
    yield data[:at] + b"\xff\xff" + data[at + 2:]       # a length that lies
    yield data + bytes(rng.randrange(1, 6))


class RobustnessTest(ServerTest):
    ACCOUNTS = [ANN, BEE]

    def test_altered_frames_never_fault_the_server(self):
        rng = random.Random(20240601)
        bee = self.session(10002)
        ann = self.session(10001)
        for _ in range(3):
            for family, subtype, data in SEEDS:
                for variant in mutations(rng, data):
                    flags = rng.choice([0, 0, 0x8000])
                    try:
                        ann.send_snac(family, subtype, variant, flags=flags)
                        self.ask_short_info(ann, 10001)
                    except (ConnectionError, OSError):
                        ann = self.session(10001)
        reasons = {c["close_reason"] for c in self.server.connection_list()}
        self.assertNotIn("server fault", reasons)
        self.assertEqual([f.key for f in self.ask_short_info(bee, 10002, limit=10000)][-1], (0x15, 3))


if __name__ == "__main__":
    unittest.main()
