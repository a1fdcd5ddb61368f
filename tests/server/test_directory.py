"""Directory answers: short information, search by Uin, white-pages search by fields."""
import struct
import unittest

from fixture import ServerTest, ic


def person(uin, nickname, first, last, email="", **more):
    return dict(uin=uin, password="pw", nickname=nickname, first=first, last=last, email=email, **more)


PEOPLE = [
    person(10001, "Ann", "Ann", "Able", "ann@example.org"),
    person(10002, "Bee", "Beatrice", "Able", "bee@example.org", authorization_required=True),
    person(10003, "Cy", "Cyrus", "Cole", "CY@Example.org"),
] + [person(20000 + i, "Twin", "T", str(i)) for i in range(22)]


def string(s):
    raw = s.encode() + b"\x00"
    return struct.pack("<H", len(raw)) + raw


def block(frame):
    """(data-chunk size, meta subtype, result byte, body) of a (15,03) meta reply."""
    size, _, reply_type, _, subtype, result = struct.unpack_from("<HIHHHB", frame.data, 4)
    assert reply_type == 0x07DA
    return size, subtype, result, frame.data[17:]


def record_uin(frame):
    return struct.unpack_from("<I", frame.data, 19)[0]


class DirectoryTest(ServerTest):
    ACCOUNTS = PEOPLE

    def setUp(self):
        super().setUp()
        self.me = self.session(10001)

    def ask(self, data):
        self.me.send_snac(0x15, 2, data, request_id=0x30002)
        out = [self.me.read_until(0x15, 3)[-1]]
        while out[-1].flags & 1:
            out.append(self.me.read_until(0x15, 3)[-1])
        return out

    def test_short_information_of_another_account_and_of_none(self):
        size, subtype, result, body = block(self.ask(ic.short_info_request(10001, 10002))[0])
        self.assertEqual((subtype, result), (0x0104, 0x0A))
        self.assertEqual(body, string("Bee") + string("Beatrice") + string("Able") +
                         string("bee@example.org") + bytes([0, 0, 0]))
        self.assertEqual(size, 11 + len(body))
        size, subtype, result, body = block(self.ask(ic.short_info_request(10001, 55555))[0])
        self.assertEqual((size, subtype, result, body), (11, 0x0104, 0x32, b""))

    def test_search_by_uin(self):
        (found,) = self.ask(ic.search_by_uin(10001, 10003))
        size, subtype, result, body = block(found)
        self.assertEqual((subtype, result), (0x01AE, 0x0A))
        record = struct.pack("<I", 10003) + string("Cy") + string("Cyrus") + string("Cole") + \
            string("CY@Example.org") + b"\x01" + struct.pack("<H", 0) + b"\x00" + struct.pack("<H", 0)
        self.assertEqual(body, struct.pack("<H", len(record)) + record + struct.pack("<I", 0))
        for uin in (0, 55555):
            with self.subTest(uin=uin):
                (none,) = self.ask(ic.search_by_uin(10001, uin))
                self.assertEqual(block(none)[:3], (11, 0x01AE, 0x32))

    def test_found_user_online_is_marked_so(self):
        self.server.go_online(10003)
        (found,) = self.ask(ic.search_by_uin(10001, 10003))
        body = block(found)[3]
        self.assertEqual(body[-9:-7], struct.pack("<H", 1))

    def test_white_pages_search(self):
        cases = [
            ([(0x015E, b"bee@example.org")], [10002]),
            ([(0x015E, b"cy@EXAMPLE.org")], [10003]),            # case does not matter
            ([(0x0154, b"ann")], [10001]),
            ([(0x014A, b"Able")], [10001, 10002]),
            ([(0x0140, b"Ann"), (0x014A, b"Able")], [10001]),
            ([(0x0140, b"Ann"), (0x014A, b"Cole")], []),          # every field must match
            ([(0x0154, b"An")], []),                              # whole fields, not prefixes
            ([(0x015E, b"")], []),                                # nothing asked, no one found
            ([(0x015E, b"nobody@example.org")], []),
        ]
        for fields, uins in cases:
            with self.subTest(fields=fields):
                replies = self.ask(ic.details_search(10001, fields))
                if not uins:
                    self.assertEqual([block(r)[:3] for r in replies], [(11, 0x01AE, 0x32)])
                    continue
                self.assertEqual([record_uin(r) for r in replies], uins)
                self.assertEqual([block(r)[1] for r in replies], [0x01A4] * (len(uins) - 1) + [0x01AE])

    def test_many_matches_are_cut_and_the_rest_counted(self):
        replies = self.ask(ic.details_search(10001, [(0x0154, b"twin")]))
        self.assertEqual([record_uin(r) for r in replies], [20000 + i for i in range(20)])
        self.assertEqual(replies[-1].data[-4:], struct.pack("<I", 2))


if __name__ == "__main__":
    unittest.main()
