"""The authorization port: hello, the client's login frame with its roasted password, and
the reply that either names the session port with a fresh cookie or refuses."""
import hmac

from . import frames
from .wire import CH_END, CH_START, FLAP_VERSION, BadFrame, Reader, first_tlv, roast

LOGIN_TIMEOUT = 30.0   # seconds a client may take to send its login frame
CLOSE_TIMEOUT = 10.0   # and to end the connection after the reply
MAX_FRAMES_AFTER_REPLY = 4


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


async def serve(server, conn):
    if server.take_drop("login-accept", None):
        conn.close("dropped by test at login-accept")
        return
    conn.send(frames.hello())
    frame = await conn.read_frame(LOGIN_TIMEOUT)
    if frame.channel != CH_START:
        raise BadFrame(f"login port got channel {frame.channel} before a login frame")
    uin_text, roasted = parse_login(frame.payload)
    account = server.account_by_text(uin_text)
    conn.uin = account.uin if account else None
    if server.take_drop("login", conn.uin):
        conn.close("dropped by test at login")
        return
    echo = uin_text[:32]
    refusal = server.take_refusal(conn.uin)
    if refusal is not None:
        conn.send(frames.login_refusal(echo, refusal))
        server.log(f"login refused by test with code 0x{refusal:04X}")
    elif account is None:
        conn.send(frames.login_refusal(echo, frames.LOGIN_UNKNOWN_UIN))
        server.log(f"login refused: unknown uin {uin_text!r}")
    elif not hmac.compare_digest(roast(account.password), roasted):
        conn.send(frames.login_refusal(echo, frames.LOGIN_BAD_PASSWORD))
        server.log(f"login refused: wrong password for {account.uin}")
    else:
        cookie = server.issue_cookie(account.uin)
        conn.send(frames.login_success(echo, server.session_address(), cookie))
        server.log(f"login accepted for {account.uin}")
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
