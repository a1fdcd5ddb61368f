"""The frames Tovi sends, written out byte by byte from their layouts, so a scenario can check
what reached the server exactly. Each builder gives the whole frame with sequence number 0;
same_frame compares everything but the sequence number, which seq() reads."""
import hashlib
import struct

ROAST = bytes.fromhex("F32681C43986DB9271A3B9E6537A957C")
CLIENT_ID = b"ICQ Inc. - Product of ICQ (TM).2002a.5.37.1.3728.85"
MESSAGE_COOKIE = bytes.fromhex("0F6F3600FF0A0000")

STATUS_ONLINE, STATUS_AWAY, STATUS_NA, STATUS_INVISIBLE = 0x0000, 0x0001, 0x0005, 0x0100
STATUS_FREE_FOR_CHAT, STATUS_OCCUPIED, STATUS_DND = 0x0020, 0x0011, 0x0013


def u16(v):
    return struct.pack(">H", v)


def u32(v):
    return struct.pack(">I", v)


def le16(v):
    return struct.pack("<H", v)


def le32(v):
    return struct.pack("<I", v)


def tlv(t, value=b""):
    return u16(t) + u16(len(value)) + value


def flap(channel, payload, seq=0):
    return bytes([0x2A, channel]) + u16(seq) + u16(len(payload)) + payload


def snac(family, subtype, request_id, data=b"", flags=0):
    return flap(2, u16(family) + u16(subtype) + u16(flags) + u32(request_id) + data)


def tlvs(data):
    """The TLVs of a block by type, the first of each type."""
    out, at = {}, 0
    while at + 4 <= len(data):
        t, n = int.from_bytes(data[at:at + 2], "big"), int.from_bytes(data[at + 2:at + 4], "big")
        out.setdefault(t, data[at + 4:at + 4 + n])
        at += 4 + n
    return out


def seq(frame):
    return int.from_bytes(frame[2:4], "big")


def same_frame(actual, expected):
    return actual[:2] + actual[4:] == expected[:2] + expected[4:]


def key(frame):
    """(family, subtype) of a channel-2 frame, ("channel", n) of any other."""
    if frame[1] == 2:
        return int.from_bytes(frame[6:8], "big"), int.from_bytes(frame[8:10], "big")
    return "channel", frame[1]


# -- login and sign-on --

# Who the client is, after the Uin and the password (or its digest) in both logins.
IDENTITY = (tlv(0x0003, CLIENT_ID) + tlv(0x0016, u16(0x010A)) + tlv(0x0017, u16(5)) + tlv(0x0018, u16(37)) +
            tlv(0x0019, u16(1)) + tlv(0x001A, u16(0x0E90)) + tlv(0x0014, u32(0x55)) + tlv(0x000F, b"en") +
            tlv(0x000E, b"us"))


def login_frame(uin, password):
    uin_text, pw = str(uin).encode(), password.encode("latin-1")
    roasted = bytes(b ^ ROAST[i % 16] for i, b in enumerate(pw))
    return flap(1, u32(1) + tlv(0x0001, uin_text) + tlv(0x0002, roasted) + IDENTITY)


def md5_opening_frame():
    """The MD5 login's first frame: the FLAP version alone."""
    return flap(1, u32(1))


def md5_key_request(uin):
    return snac(0x17, 0x06, 6, tlv(0x0001, str(uin).encode()))


def md5_login_request(uin, password, key):
    digest = hashlib.md5(key + password.encode("latin-1") + b"AOL Instant Messenger (SM)").digest()
    return snac(0x17, 0x02, 2, tlv(0x0001, str(uin).encode()) + tlv(0x0025, digest) + IDENTITY)


def close_frame():
    return flap(4, b"")


def signon_frame(cookie):
    return flap(1, u32(1) + tlv(0x0006, cookie))


FAMILIES = [(0x01, 4), (0x13, 4), (0x02, 1), (0x03, 1), (0x15, 1), (0x04, 1), (0x06, 1), (0x09, 1), (0x0A, 1),
            (0x0B, 1)]


def family_versions():
    return snac(0x01, 0x17, 0x17, b"".join(u16(f) + u16(v) for f, v in FAMILIES))


def meta_request(own, request_type, sequence, body=b"", request_id=0x00020001):
    chunk = le32(own) + le16(request_type) + le16(sequence) + body
    return snac(0x15, 0x02, request_id, tlv(0x0001, le16(len(chunk)) + chunk))


def short_info_request(own, target):
    return meta_request(own, 0x07D0, 0x0008, le16(0x04BA) + le32(target), request_id=0x00070002)


def roster_check():
    return snac(0x13, 0x05, 0x00010005, u32(0) + u16(0))


def offline_request(own):
    return meta_request(own, 0x003C, 0x0002)


def offline_delete(own):
    return meta_request(own, 0x003E, 0x0011)


def message_params():
    # Message flags 0x0B: 0x08 asks for the contacts' typing notices.
    return snac(0x04, 0x02, 2, u16(2) + u32(0x0B) + u16(8000) + u16(999) + u16(999) + u32(0))


def roster_activate():
    return snac(0x13, 0x07, 7)


def initial_status():
    return snac(0x01, 0x1E, 0x1E, tlv(0x0006, u16(0x1000) + u16(0)))


# {0946134E-4C7F-11D1-8222-444553540000}: Tovi takes UTF-8 messages (UCS-2 texts).
CAPABILITY_UTF8 = bytes.fromhex("0946134E4C7F11D18222444553540000")


def capabilities():
    return snac(0x02, 0x04, 4, tlv(0x0005, CAPABILITY_UTF8))


def client_ready():
    tools = b"".join(u16(f) + u16(v) + u16(0x0101 if f == 2 else 0x0110) + u16(0x047B)
                     for f, v in [(1, 3), (0x13, 2), (2, 1), (3, 1), (0x15, 1), (4, 1), (6, 1), (9, 1), (0x0A, 1),
                                  (0x0B, 1)])
    return snac(0x01, 0x02, 2, tools)


def sign_on_answers(own):
    """What Tovi sends on the session after its sign-on frame, in order, answering the server."""
    return [family_versions(), short_info_request(own, own), roster_check(), offline_request(own),
            message_params(), roster_activate(), initial_status(), capabilities(), client_ready()]


# -- commands and windows --

def status_frame(code):
    return snac(0x01, 0x1E, 0x1E, tlv(0x0006, u16(0x0002) + u16(code)))


def message_text(text, takes_ucs2=False):
    """The character set and bytes a typed text goes out in: 7-bit text as it is (0); otherwise
    UCS-2 big-endian (2) to a contact whose client announced the UTF-8-messages capability, or
    when Windows-1252 (the test prefix's code page) has no form for a character; else
    Windows-1252 (3)."""
    if text.isascii():
        return 0, text.encode("ascii")
    if not takes_ucs2:
        try:
            return 3, text.encode("cp1252")
        except UnicodeEncodeError:
            pass
    return 2, text.encode("utf-16-be")


def message_frame(to, text, takes_ucs2=False):
    name = str(to).encode()
    charset, body = message_text(text, takes_ucs2)
    fragments = b"\x05\x01" + u16(1) + b"\x01" + b"\x01\x01" + u16(len(body) + 4) + u16(charset) + u16(0) + body
    data = MESSAGE_COOKIE + u16(1) + bytes([len(name)]) + name + tlv(0x0002, fragments) + tlv(0x0003) + tlv(0x0006)
    return snac(0x04, 0x06, 0x00010006, data)


# Typing notices: 2 typing begun, 1 text typed and paused, 0 finished.
TYPING_BEGUN, TYPING_TYPED, TYPING_FINISHED = 2, 1, 0


def typing_notice(to, notice):
    """SNAC(04,14): a cookie of zeros, channel 1, the contact's Uin, the notice."""
    name = str(to).encode()
    return snac(0x04, 0x14, 0x00000014, bytes(8) + u16(1) + bytes([len(name)]) + name + u16(notice))


def edit_begin():
    return snac(0x13, 0x11, 0x11)


def edit_end():
    return snac(0x13, 0x12, 0x11)


def delete_item(uin, item_ids):
    name = str(uin).encode()
    return snac(0x13, 0x0A, 0x0006000A, u16(len(name)) + name + item_ids + u16(0) + u16(4) + tlv(0x0131))


def add_item(uin, item_ids, nickname, awaiting=True):
    """The nickname is kept in the list item in UTF-8."""
    name, nick = str(uin).encode(), nickname.encode("utf-8")
    tlvs = tlv(0x0131, nick) + (tlv(0x0066) if awaiting else b"")
    return snac(0x13, 0x08, 0x00060008, u16(len(name)) + name + item_ids + u16(0) + u16(len(tlvs)) + tlvs)


def future_auth(uin):
    name = str(uin).encode()
    return snac(0x13, 0x14, 0x00010014, bytes([len(name)]) + name + u16(0))


def auth_request(uin):
    name = str(uin).encode()
    return snac(0x13, 0x18, 0x00010018, bytes([len(name)]) + name + u16(0) + u16(0))


def auth_reply(uin, granted):
    name = str(uin).encode()
    return snac(0x13, 0x1A, 0x0001001A, bytes([len(name)]) + name + bytes([1 if granted else 0]) + u16(0) + u16(0))


def search_by_uin(own, uin):
    return meta_request(own, 0x07D0, 0x0008, le16(0x051F) + le32(uin), request_id=0x00070002)


def search_text(text):
    """A search text as the directory takes it: Windows-1252 when it holds every character,
    otherwise UTF-8."""
    try:
        return text.encode("cp1252")
    except UnicodeEncodeError:
        return text.encode("utf-8")


def _search_tlv(t, text):
    raw = search_text(text) + b"\x00"
    return le16(t) + le16(len(raw) + 2) + le16(len(raw)) + raw


def _white_pages(own, tlvs):
    return meta_request(own, 0x07D0, 0x0300, le16(0x055F) + tlvs + bytes.fromhex("3002010000"), request_id=0)


def search_by_email(own, email):
    return _white_pages(own, _search_tlv(0x015E, email))


def search_by_name(own, nickname="", first="", last=""):
    parts = [(0x0154, nickname), (0x0140, first), (0x014A, last)]
    return _white_pages(own, b"".join(_search_tlv(t, v) for t, v in parts if v))
