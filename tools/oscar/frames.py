"""Every frame the server sends, one builder each: hello, login replies, sign-on answers,
presence, messages, list replies and notices, ICQ meta replies, keep-alive."""
import os
import time

from .wire import (CH_END, CH_KEEPALIVE, CH_START, FLAP_VERSION, Flap, le16, le32, screen_name,
                   snac_flap, tlv, u16, u32)

# Families the session service offers in SNAC(01,03), with the versions it answers in (01,18).
FAMILY_VERSIONS = {0x0001: 4, 0x0002: 1, 0x0003: 1, 0x0004: 1, 0x0006: 1, 0x0009: 1,
                   0x000A: 1, 0x000B: 1, 0x0013: 4, 0x0015: 1}

USER_CLASS_ICQ = 0x0050
ERROR_NOT_LOGGED_IN = 0x0004
# Login refusal codes (TLV 0x0008).
LOGIN_BAD_PASSWORD = 0x0005
LOGIN_UNKNOWN_UIN = 0x0001
LOGIN_ERROR_URL = b"http://127.0.0.1/icq/login-error"


def hello() -> Flap:
    return Flap(CH_START, FLAP_VERSION)


def keepalive() -> Flap:
    return Flap(CH_KEEPALIVE)


def close() -> Flap:
    return Flap(CH_END)


def _ordered(tlvs, order):
    """The (type, value) pairs as TLV bytes, those whose types `order` names first, in its order."""
    rank = {t: i for i, t in enumerate(order or ())}
    tlvs = sorted(tlvs, key=lambda pair: rank.get(pair[0], len(rank)))
    return b"".join(tlv(t, v) for t, v in tlvs)


def login_success(uin_text: bytes, address: bytes, cookie: bytes, md5=False, order=None) -> Flap:
    """The reply to an accepted login: on channel 4, or as SNAC(17,03) after the MD5 login."""
    return login_reply(_ordered([(0x0001, uin_text), (0x0005, address), (0x0006, cookie)], order), md5)


def login_refusal(uin_text: bytes, code: int, md5=False, order=None) -> Flap:
    return login_reply(_ordered([(0x0001, uin_text), (0x0004, LOGIN_ERROR_URL), (0x0008, u16(code))], order), md5)


def login_reply(tlvs: bytes, md5: bool) -> Flap:
    return snac_flap(AUTH_FAMILY, AUTH_LOGIN_REPLY, tlvs) if md5 else Flap(CH_END, tlvs)


# The MD5 login's SNACs, in the authorization family.
AUTH_FAMILY = 0x0017
AUTH_LOGIN_REQUEST, AUTH_LOGIN_REPLY, AUTH_KEY_REQUEST, AUTH_KEY_REPLY = 0x0002, 0x0003, 0x0006, 0x0007


def md5_key(key: bytes, request_id=0) -> Flap:
    """SNAC(17,07): the key the client digests its password with, after a 2-byte length."""
    return snac_flap(AUTH_FAMILY, AUTH_KEY_REPLY, u16(len(key)) + key, request_id=request_id)


def family_list() -> Flap:
    return snac_flap(0x0001, 0x0003, b"".join(u16(f) for f in FAMILY_VERSIONS))


def family_versions(pairs, request_id) -> Flap:
    """SNAC(01,18): the asked-for families the service knows, with its own versions."""
    data = b"".join(u16(f) + u16(FAMILY_VERSIONS[f]) for f in pairs if f in FAMILY_VERSIONS)
    return snac_flap(0x0001, 0x0018, data, request_id=request_id)


# {0946134E-4C7F-11D1-8222-444553540000}: the client takes UTF-8 messages (and so UCS-2).
CAPABILITY_UTF8 = bytes.fromhex("0946134E4C7F11D18222444553540000")
CAPABILITY_SIZE = 16


class UserInfo:
    """What other users see of a signed-on account. capabilities: the 16-byte values its client
    announced in SNAC(02,04), None when it announced none. utf8: what a test said of the UTF-8
    capability (True given, False taken away, None as announced)."""

    def __init__(self, uin, status_flags=0, status=0, signon_time=None, utf8=None):
        self.uin = uin
        self.status_flags, self.status = status_flags, status
        self.signon_time = int(time.time()) if signon_time is None else signon_time
        self.capabilities = None
        self.utf8 = utf8

    def shown_capabilities(self):
        """The capability list others are given (TLV 0x000D), or None for no such TLV."""
        caps = self.capabilities
        if self.utf8 is True and CAPABILITY_UTF8 not in (caps or []):
            caps = list(caps or []) + [CAPABILITY_UTF8]
        elif self.utf8 is False and caps is not None:
            caps = [c for c in caps if c != CAPABILITY_UTF8]
        return caps

    def encode(self) -> bytes:
        # Types 0x0002 and 0x0005 (account dates elsewhere) are left out on purpose: a client
        # walking a message's TLVs takes the first 0x0002 or 0x0005 as the message itself.
        tlvs = [
            tlv(0x0001, u16(USER_CLASS_ICQ)),
            tlv(0x0006, u16(self.status_flags) + u16(self.status)),
            tlv(0x000F, u32(max(0, int(time.time()) - self.signon_time))),
            tlv(0x0003, u32(self.signon_time)),
        ]
        caps = self.shown_capabilities()
        if caps is not None:
            tlvs.append(tlv(0x000D, b"".join(caps)))
        return screen_name(self.uin) + u16(0) + u16(len(tlvs)) + b"".join(tlvs)


def presence_online(info: UserInfo) -> Flap:
    return snac_flap(0x0003, 0x000B, info.encode())


def presence_offline(uin) -> Flap:
    return snac_flap(0x0003, 0x000C, screen_name(uin) + u16(0) + u16(1) + tlv(0x0001, u16(USER_CLASS_ICQ)))


def text_fragments(text: bytes, charset: int = 0, subset: int = 0) -> bytes:
    """The value of message TLV 0x0002: capabilities fragment, then the text fragment."""
    return b"\x05\x01" + u16(1) + b"\x01" + b"\x01\x01" + u16(len(text) + 4) + u16(charset) + \
        u16(subset) + text


def typed_message(sender: int, msg_type: int, text: bytes, flags: int = 0) -> bytes:
    """The value of message TLV 0x0005: an ICQ typed message, text NUL-terminated."""
    body = text + b"\x00"
    return le32(sender) + bytes([msg_type, flags]) + le16(len(body)) + body


def incoming_message(info: UserInfo, channel: int, message_tlvs: bytes, cookie: bytes = None) -> Flap:
    """SNAC(04,07): cookie, channel, the sender's user information, the message TLVs."""
    if cookie is None:
        cookie = os.urandom(8)
    return snac_flap(0x0004, 0x0007, cookie + u16(channel) + info.encode() + message_tlvs)


def typing_notice(cookie: bytes, channel: int, sender, notice: int) -> Flap:
    """SNAC(04,14): how far `sender` has got with a text (2 begun, 1 typed, 0 finished)."""
    return snac_flap(0x0004, 0x0014, cookie + u16(channel) + screen_name(sender) + u16(notice))


def message_ack(cookie: bytes, channel: int, recipient, request_id) -> Flap:
    return snac_flap(0x0004, 0x000C, cookie + u16(channel) + screen_name(recipient),
                     request_id=request_id)


def message_error(code: int, request_id) -> Flap:
    return snac_flap(0x0004, 0x0001, u16(code), request_id=request_id)


def roster(body: bytes, request_id=0, more_follows=False) -> Flap:
    """SNAC(13,06); every part of a list sent in parts but the last has flag 0x0001."""
    return snac_flap(0x0013, 0x0006, body, flags=0x0001 if more_follows else 0, request_id=request_id)


def list_edit_ack(codes, request_id) -> Flap:
    return snac_flap(0x0013, 0x000E, b"".join(u16(c) for c in codes), request_id=request_id)


def auth_request(requester, reason: bytes) -> Flap:
    return snac_flap(0x0013, 0x0019, screen_name(requester) + u16(len(reason)) + reason + u16(0))


def auth_reply(replier, granted: bool, reason: bytes) -> Flap:
    return snac_flap(0x0013, 0x001B, screen_name(replier) + bytes([1 if granted else 0]) +
                     u16(len(reason)) + reason + u16(0))


def added_you(adder, extra_block: bytes = None) -> Flap:
    """SNAC(13,1C); with extra_block the 0x8000 flag and its length-prefixed block lead."""
    if extra_block is None:
        return snac_flap(0x0013, 0x001C, screen_name(adder))
    return snac_flap(0x0013, 0x001C, u16(len(extra_block)) + extra_block + screen_name(adder),
                     flags=0x8000)


def meta_reply(own_uin: int, reply_type: int, sequence: int, body: bytes, request_id=0,
               more: bool = False) -> Flap:
    """SNAC(15,03): TLV 1 holding the little-endian ICQ meta block."""
    block = le32(own_uin) + le16(reply_type) + le16(sequence) + body
    return snac_flap(0x0015, 0x0003, tlv(0x0001, le16(len(block)) + block),
                     flags=0x0001 if more else 0, request_id=request_id)
