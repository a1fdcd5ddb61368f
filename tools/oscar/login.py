"""The authorization port: hello, then either the client's login frame with its roasted
password, or the MD5 login (a channel-1 frame with the FLAP version alone, SNAC(17,06) asking
for a key, SNAC(17,07) giving it, SNAC(17,02) with the MD5 digest of key, password and
"AOL Instant Messenger (SM)"), and the reply that either names the session port with a fresh
cookie or refuses: on channel 4 after the roasted login, as SNAC(17,03) after the MD5 login."""
import hashlib
import hmac
import os

from . import frames
from .wire import CH_END, CH_SNAC, CH_START, FLAP_VERSION, BadFrame, Reader, Snac, first_tlv, roast

LOGIN_TIMEOUT = 30.0   # seconds a client may take to send its login frame
CLOSE_TIMEOUT = 10.0   # and to end the connection after the reply
MAX_FRAMES_AFTER_REPLY = 4
DIGEST_TAIL = b"AOL Instant Messenger (SM)"
KEY_DIGITS = 10        # the keys the server makes up: decimal digits, as servers send them


def parse_login(payload: bytes):
    """Uin text and roasted password of a channel-1 login frame."""
    r = Reader(payload)
    if r.take(4, "FLAP version") != FLAP_VERSION:
        raise BadFrame("login frame without FLAP version 1")
    tlvs = r.tlvs("login TLV")
    uin_text, roasted = first_tlv(tlvs, 0x0001), first_tlv(tlvs, 0x0002)
    if uin_text is None or roasted is None:
        raise BadFrame("login frame without TLV 0x0001 or 0x0002")
    return uin_text, roasted


def md5_digest(key: bytes, password: bytes) -> bytes:
    return hashlib.md5(key + password + DIGEST_TAIL).digest()


async def read_auth_snac(conn, subtype, what):
    """The next frame, which must be SNAC(17, subtype): its request id and TLVs."""
    frame = await conn.read_frame(LOGIN_TIMEOUT)
    if frame.channel != CH_SNAC:
        raise BadFrame(f"login port got channel {frame.channel} where {what} belongs")
    snac = Snac(frame.payload)
    if (snac.family, snac.subtype) != (frames.AUTH_FAMILY, subtype):
        raise BadFrame(f"login port got SNAC({snac.family:02X},{snac.subtype:02X}) where {what} belongs")
    return snac.request_id, snac.reader().tlvs(what)


async def md5_exchange(server, conn):
    """The key request, the key, the login request: the Uin text, the key and the digest sent."""
    request_id, tlvs = await read_auth_snac(conn, frames.AUTH_KEY_REQUEST, "the key request")
    asked = first_tlv(tlvs, 0x0001)
    if asked is None:
        raise BadFrame("key request without TLV 0x0001")
    account = server.account_by_text(asked)
    key = server.take_md5_key(account.uin if account else None)
    if key is None:
        key = b"".join(bytes([0x30 + b % 10]) for b in os.urandom(KEY_DIGITS))
    conn.send(frames.md5_key(key, request_id))
    _, tlvs = await read_auth_snac(conn, frames.AUTH_LOGIN_REQUEST, "the login request")
    uin_text, digest = first_tlv(tlvs, 0x0001), first_tlv(tlvs, 0x0025)
    if uin_text is None or digest is None:
        raise BadFrame("MD5 login request without TLV 0x0001 or 0x0025")
    return uin_text, key, digest


async def serve(server, conn):
    if server.take_drop("login-accept", None):
        conn.close("dropped by test at login-accept")
        return
    conn.send(frames.hello())
    frame = await conn.read_frame(LOGIN_TIMEOUT)
    if frame.channel != CH_START:
        raise BadFrame(f"login port got channel {frame.channel} before a login frame")
    md5 = frame.payload == FLAP_VERSION
    if md5:
        uin_text, key, digest = await md5_exchange(server, conn)
        proves = lambda account: hmac.compare_digest(md5_digest(key, account.password), digest)  # noqa: E731
    else:
        uin_text, roasted = parse_login(frame.payload)
        proves = lambda account: hmac.compare_digest(roast(account.password), roasted)  # noqa: E731
    account = server.account_by_text(uin_text)
    conn.uin = account.uin if account else None
    if server.take_drop("login", conn.uin):
        conn.close("dropped by test at login")
        return
    echo = uin_text[:32]
    order = server.login_reply_order
    refusal = server.take_refusal(conn.uin)
    if refusal is not None:
        conn.send(frames.login_refusal(echo, refusal, md5, order))
        server.log(f"login refused by test with code 0x{refusal:04X}")
    elif account is None:
        conn.send(frames.login_refusal(echo, frames.LOGIN_UNKNOWN_UIN, md5, order))
        server.log(f"login refused: unknown uin {uin_text!r}")
    elif not proves(account):
        conn.send(frames.login_refusal(echo, frames.LOGIN_BAD_PASSWORD, md5, order))
        server.log(f"login refused: wrong password for {account.uin}")
    else:
        cookie = server.issue_cookie(account.uin)
        conn.send(frames.login_success(echo, server.session_address(), cookie, md5, order))
        server.log(f"login accepted for {account.uin}{' (MD5)' if md5 else ''}")
    if server.take_drop("login", conn.uin, after=True):
        await conn.flush()
        conn.close("dropped by test after login")
        return
    # The client answers with its close frame and hangs up; wait for either, briefly.
    for _ in range(MAX_FRAMES_AFTER_REPLY):
        if (await conn.read_frame(CLOSE_TIMEOUT)).channel == CH_END:
            break
    await conn.flush()
    conn.close("login finished", abort=False)
