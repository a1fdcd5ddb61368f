"""List edits kept for later sign-ons, the added-you notice, and authorization between
accounts online and offline."""
import struct
import unittest

from fixture import ServerTest, ic

ANN = {"uin": 10001, "password": "pw", "nickname": "Ann", "first": "Ann", "last": "Able", "email": "a@x",
       "list": {"groups": [{"id": 5, "name": "Pals"}],
                "buddies": [{"uin": 10003, "id": 0x0102, "group": 5, "nickname": "Cy"}]}}
BEE = {"uin": 10002, "password": "pw", "nickname": "Bee"}
CY = {"uin": 10003, "password": "pw", "nickname": "Cy"}
BOT = {"uin": 10004, "password": "pw", "nickname": "Bot", "bot": {"status": "online", "delay": 0}}


def edit(session, subtype, data):
    """One edit in its transaction brackets; the (13,0E) status codes."""
    session.send_snac(0x13, 0x11, request_id=0x11)
    session.send_snac(0x13, subtype, data, request_id=0x60000 | subtype)
    session.send_snac(0x13, 0x12, request_id=0x11)
    ack = session.read_until(0x13, 0x0E)[-1]
    return list(struct.unpack(">%dH" % (len(ack.data) // 2), ack.data))


def buddy_names(session):
    data, at, names = session.roster().data, 3, []
    for _ in range(struct.unpack_from(">H", data, 1)[0]):
        n = struct.unpack_from(">H", data, at)[0]
        name, (gid, iid, typ, tl) = data[at + 2:at + 2 + n], struct.unpack_from(">HHHH", data, at + 2 + n)
        if typ == 0:
            names.append((name, gid, iid, data[at + 10 + n:at + 10 + n + tl]))
        at += 10 + n + tl
    return names


class ListEditTest(ServerTest):
    ACCOUNTS = [ANN, BEE, CY, BOT]

    def sign_on_again(self, s):
        s.close()
        self.server.wait_offline(s.uin)
        return self.session(s.uin)

    def test_added_buddy_is_kept_and_the_added_person_told(self):
        bee = self.session(10002)
        ann = self.session(10001)
        tlvs = ic.tlv(0x131, b"Bee") + ic.tlv(0x66)
        self.assertEqual(edit(ann, 8, ic.item(b"10002", 5, 0x0777, 0, tlvs)), [0])
        self.assertEqual(bee.read_until(0x13, 0x1C)[-1].data, b"\x0510001")
        self.assertEqual(ann.read().key, (3, 0x0B), "the new contact's presence follows")
        ann = self.sign_on_again(ann)
        self.assertIn((b"10002", 5, 0x0777, tlvs), buddy_names(ann))

    def test_added_you_waits_for_the_next_sign_on_of_someone_offline(self):
        ann = self.session(10001)
        self.assertEqual(edit(ann, 8, ic.item(b"10002", 5, 0x0777, 0, ic.tlv(0x131, b"B"))), [0])
        bee = self.session(10002)
        self.assertEqual(bee.read().data, b"\x0510001")

    def test_edit_status_codes(self):
        ann = self.session(10001)
        cases = [
            ("same ids again", 8, ic.item(b"10002", 5, 0x0102, 0), [3]),
            ("same buddy in the same group", 8, ic.item(b"10003", 5, 0x0999, 0), [3]),
            ("two items at once", 8, ic.item(b"10002", 5, 0x0201, 0) * 2, [0, 3]),
            ("delete what is not there", 0x0A, ic.item(b"10002", 5, 0x0555, 0, ic.tlv(0x131)), [2]),
            ("delete with the wrong name", 0x0A, ic.item(b"10009", 5, 0x0102, 0, ic.tlv(0x131)), [2]),
        ]
        for name, subtype, data, codes in cases:
            with self.subTest(name):
                self.assertEqual(edit(ann, subtype, data), codes)

    def test_a_renamed_buddy_keeps_its_new_name_and_other_tlvs(self):
        ann = self.session(10001)
        tlvs = ic.tlv(0x66) + ic.tlv(0x131, b"Cyril") + ic.tlv(0x13C, b"note")
        self.assertEqual(edit(ann, 9, ic.item(b"10003", 5, 0x0102, 0, tlvs)), [0])
        self.assertEqual(buddy_names(self.sign_on_again(ann)), [(b"10003", 5, 0x0102, tlvs)])

    def test_a_refused_edit_gets_the_code_asked_for_and_changes_nothing(self):
        ann = self.session(10001)
        self.server.refuse_edit(0x000A, uin=10001)
        renamed = ic.item(b"10003", 5, 0x0102, 0, ic.tlv(0x131, b"Cyril"))
        def stored():
            return [tlvs for name, _, _, _, tlvs in self.server.list_items(10001) if name == "10003"]

        self.assertEqual(edit(ann, 9, renamed), [0x000A])
        self.assertEqual(stored(), [[(0x131, b"Cy")]])
        self.assertEqual(edit(ann, 8, ic.item(b"10002", 5, 0x0777, 0)), [0], "a refusal of renames only")
        self.assertEqual(edit(ann, 9, renamed), [0], "once")
        self.assertEqual(stored(), [[(0x131, b"Cyril")]])

    def test_deleted_buddy_stays_deleted(self):
        ann = self.session(10001)
        # The frame Tovi sends: the Uin, the row's ids, an empty nickname TLV.
        self.assertEqual(edit(ann, 0x0A, ic.item(b"10003", 5, 0x0102, 0, ic.tlv(0x131))), [0])
        self.assertEqual(buddy_names(self.sign_on_again(ann)), [])

    def test_authorization_request_and_reply_between_online_accounts(self):
        bee, ann = self.session(10002), self.session(10001)
        edit(ann, 8, ic.item(b"10002", 5, 0x0777, 0, ic.tlv(0x131, b"Bee") + ic.tlv(0x66)))
        ann.send_snac(0x13, 0x14, ic.screen_name(10002) + b"\x00\x00")
        ann.send_snac(0x13, 0x18, ic.screen_name(10002) + b"\x00\x00\x00\x00")
        request = bee.read_until(0x13, 0x19)[-1]
        self.assertEqual(request.data, b"\x0510001" + b"\x00\x00" + b"\x00\x00")
        self.assertIn(10002, self.server.call(lambda: self.server.accounts[10001].future_auth))
        bee.send_snac(0x13, 0x1A, ic.screen_name(10001) + b"\x01\x00\x03yes\x00\x00")
        reply = ann.read_until(0x13, 0x1B)[-1]
        self.assertEqual(reply.data, b"\x0510002\x01\x00\x03yes\x00\x00")
        marks = [tlvs for name, _, _, _, tlvs in self.server.list_items(10001) if name == "10002"]
        self.assertEqual(marks, [[(0x131, b"Bee")]], "granted: no longer awaiting authorization")

    def test_authorization_request_to_someone_offline_waits_as_a_typed_message(self):
        ann = self.session(10001)
        ann.send_snac(0x13, 0x18, ic.screen_name(10002) + b"\x00\x06please\x00\x00")
        self.server.wait_until(lambda: self.server.accounts[10002].offline)
        bee = self.session(10002)
        record = bee.offline[0].data[14:]
        self.assertEqual(record[:4], struct.pack("<I", 10001))
        text = b"Ann\xfeAnn\xfeAble\xfea@x\xfe0\xfeplease\x00"
        self.assertEqual(record[10:], b"\x06\x00" + struct.pack("<H", len(text)) + text)

    def test_a_bot_grants_authorization(self):
        ann = self.session(10001)
        ann.send_snac(0x13, 0x18, ic.screen_name(10004) + b"\x00\x00\x00\x00")
        self.assertEqual(ann.read_until(0x13, 0x1B)[-1].data[:7], b"\x0510004\x01")


if __name__ == "__main__":
    unittest.main()
