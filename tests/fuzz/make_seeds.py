#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/: the kinds of frames and
values the unit tests use, so each campaign starts from inputs that reach deep paths."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def flap(channel, payload, seq=1):
    return struct.pack(">BBHH", 0x2A, channel, seq, len(payload)) + payload


def snac(family, subtype, data, flags=0, reqid=0):
    return flap(2, struct.pack(">HHHI", family, subtype, flags, reqid) + data)


def tlv(t, v):
    return struct.pack(">HH", t, len(v)) + v


def meta(reply_type, body, uin=10001):
    block = struct.pack("<IHH", uin, reply_type, 2) + body
    return snac(0x15, 0x03, tlv(1, struct.pack("<H", len(block)) + block))


def lstr(s):
    return struct.pack("<H", len(s) + 1) + s + b"\0"


def user_info(uin, tlvs):
    u = str(uin).encode()
    return bytes([len(u)]) + u + struct.pack(">HH", 0, len(tlvs)) + b"".join(tlvs)


# {0946134E-4C7F-11D1-8222-444553540000}: takes UTF-8 messages.
UTF8_CAPABILITY = bytes.fromhex("0946134E4C7F11D18222444553540000")


def seeds():
    login_ok = flap(4, tlv(1, b"10001") + tlv(5, b"127.0.0.1:5191") + tlv(6, bytes(range(256))))
    login_bad = flap(4, tlv(1, b"10001") + tlv(4, b"http://x") + tlv(8, b"\x00\x05"))
    md5_reply = snac(0x17, 0x03, tlv(6, bytes(range(256))) + tlv(5, b"127.0.0.1:5191") + tlv(1, b"10001"))
    md5_key = snac(0x17, 0x07, struct.pack(">H", 10) + b"1234567890")
    md5_key_flags = snac(0x17, 0x07, struct.pack(">H", 2) + b"\x00\x01" + struct.pack(">H", 1) + b"7", flags=0x8000)
    auth_req = snac(0x13, 0x19, bytes([5]) + b"20002" + struct.pack(">H", 6) + b"hello\0")
    auth_req_flags = snac(0x13, 0x19, struct.pack(">H", 6) + tlv(1, b"ab") + bytes([5]) + b"20002" +
                          struct.pack(">H", 3) + b"hi\0", flags=0x8000)
    auth_reply = snac(0x13, 0x1B, bytes([5]) + b"20002" + b"\x01" + struct.pack(">H", 3) + b"ok\0")
    roster = snac(0x13, 0x06, b"\x00" + struct.pack(">H", 3) +
                  struct.pack(">H", 0) + struct.pack(">HHHH", 0, 0, 1, 0) +
                  struct.pack(">H", 7) + b"Friends" + struct.pack(">HHHH", 5, 0, 1, 0) +
                  struct.pack(">H", 5) + b"20002" + struct.pack(">HHHH", 5, 9, 0, 10) +
                  tlv(0x131, "Zoë".encode()) + tlv(0x66, b"") + b"\0\0\0\0")
    online = snac(0x03, 0x0B, user_info(20002, [tlv(6, b"\x10\x00\x00\x01"), tlv(0x0D, UTF8_CAPABILITY)]))
    offline = snac(0x03, 0x0C, user_info(20002, []))
    frag = b"\x05\x01\x00\x01\x01" + b"\x01\x01" + struct.pack(">H", 9) + b"\0\0\0\0hello"
    frag_ucs2 = b"\x01\x01" + struct.pack(">H", 8) + b"\0\x02\0\0" + "hé".encode("utf-16-be")
    message = snac(0x04, 0x07, b"\1" * 8 + b"\0\1" + user_info(20002, [tlv(6, b"\0\0\0\0")])
                   + tlv(2, frag) + tlv(2, frag_ucs2))
    typed = snac(0x04, 0x07, b"\1" * 8 + b"\0\4" + user_info(20002, []) +
                 tlv(5, struct.pack("<IBBH", 20002, 6, 0, 12) + b"a\xfeb\xfec\xfed\xfee\xfewhy\0"))
    offline_msg = meta(0x41, struct.pack("<IHBBBBBBH", 20002, 2026, 12, 20, 1, 2, 1, 0, 6) + b"hello\0")
    offline_end = meta(0x42, b"\0")
    short_info = meta(0x7DA, struct.pack("<HB", 0x0104, 0x0A) + lstr(b"Nick") + lstr(b"First") +
                      lstr(b"Last") + lstr(b"a@b.c"))
    search = meta(0x7DA, struct.pack("<HBHI", 0x01AE, 0x0A, 40, 20002) + lstr(b"Nick") + lstr(b"F") +
                  lstr(b"L") + lstr(b"e@x"))
    none_found = meta(0x7DA, struct.pack("<HB", 0x01AE, 0x32))
    added = snac(0x13, 0x1C, struct.pack(">H", 6) + tlv(1, b"ab") + bytes([5]) + b"30003", flags=0x8000)
    signon = [snac(1, 3, b"\0\1\0\2\0\3"), snac(1, 0x18, b"\0\1\0\4"), snac(0x13, 0x0E, b"\0\0")]
    dispatch = [roster, online, offline, message, typed, offline_msg, offline_end, short_info, search,
                none_found, added, auth_req, auth_reply] + signon

    stream = b"".join([flap(1, b"\0\0\0\1")] + dispatch[:4] + [flap(5, b"")])
    typing = [snac(0x04, 0x14, bytes(8) + b"\0\1" + bytes([5]) + b"20002" + struct.pack(">H", n)) for n in (2, 1, 0)]
    history = ("\ufeff2024-06-01 14:05:09 UTC in Bob:\r\n  Hello\r\n  second \\n line\r\n"
               "2024-06-01 14:06:30 UTC out Ann:\r\n  Fine \\\\ ok\r\n"
               "2024-02-29 23:59:59 UTC in Иван:\r\n  Привет 😀\r\n  cut sh").encode()
    return {
        "fuzz_login_reply": [login_ok, login_bad, login_ok[:20], md5_reply, md5_key, md5_key_flags],
        "fuzz_auth_notice": [auth_req, auth_req_flags, auth_reply],
        "fuzz_list_items": [roster, snac(0x13, 0x0E, b"\0\0\0\x0e", reqid=0x60009),
                            snac(0x13, 0x0E, struct.pack(">H", 2) + b"ab" + b"\0\0", flags=0x8000)],
        # A length byte, the login's bytes, then the rest's.
        "fuzz_stored_values": [bytes([24]) + bytes(24), bytes([24]) + b"10001\0".ljust(16, b"\0") + b"password",
                               bytes([8]) + b"\x01" * 8, bytes([24]) + bytes(24) + bytes(16),
                               bytes([24]) + bytes(range(24)) + bytes(range(16, 24)) + b"abcdefgh"],
        "fuzz_text": ["Zoë – ok".encode(), b"\xc3", "hé".encode("utf-16-be"), b"4294967295", b"-42 x",
                      "Привет 日本 😀".encode(), "Привет 😀".encode("utf-16-be"), b"\xd8\x3d\x00\x41"],
        "fuzz_capabilities": [UTF8_CAPABILITY, bytes(16) + UTF8_CAPABILITY + b"\x01\x02", UTF8_CAPABILITY[:15]],
        # The stream target reads a cut count, cut sizes, then the body.
        "fuzz_frame_stream": [b"\x03\x01\x05\x02" + stream, b"\x00" + stream],
        # The dispatch target reads a mode byte first (target and length fix-up).
        "fuzz_dispatch": [bytes([4 | i % 4]) + d for i, d in enumerate(dispatch)],
        "fuzz_typing_notice": typing,
        "fuzz_offline_time": [offline_msg, offline_end],
        # The history target reads a piece size and entry count byte first.
        "fuzz_history_file": [b"\x07" + history, b"\x00" + history[3:], b"\x10" + history[:60]],
    }


def main():
    for target, inputs in seeds().items():
        folder = os.path.join(HERE, "corpus", target)
        os.makedirs(folder, exist_ok=True)
        for i, data in enumerate(inputs):
            with open(os.path.join(folder, "seed-%02d" % i), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
