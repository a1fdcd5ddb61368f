"""The session port: the sign-on frame with its cookie, then every SNAC a client sends,
each read within its frame and answered as the ICQ service answers it."""
from . import frames, meta
from .accounts import parse_items, uin_from_text as _uin_of
from .wire import (CH_END, CH_KEEPALIVE, CH_SNAC, CH_START, FLAP_VERSION, BadFrame, Reader,
                   Snac, first_tlv, tlv)

SIGNON_TIMEOUT = 30.0


async def serve(server, conn):
    if server.take_drop("session-accept", None):
        conn.close("dropped by test at session-accept")
        return
    conn.send(frames.hello())
    frame = await conn.read_frame(SIGNON_TIMEOUT)
    if frame.channel != CH_START:
        raise BadFrame(f"session port got channel {frame.channel} before the sign-on frame")
    r = Reader(frame.payload)
    if r.take(4, "FLAP version") != FLAP_VERSION:
        raise BadFrame("sign-on frame without FLAP version 1")
    uin = server.redeem_cookie(first_tlv(r.tlvs("sign-on TLV"), 0x0006))
    if uin is None:
        conn.send(frames.close())
        await conn.flush()
        conn.close("sign-on with a cookie this server did not issue", abort=False)
        return
    conn.uin = uin
    if server.take_drop("signon", uin):
        conn.close("dropped by test at signon")
        return
    server.begin_session(conn)
    conn.send(frames.family_list())
    if server.take_drop("signon", uin, after=True):
        await conn.flush()
        conn.close("dropped by test after signon")
        return
    while not conn.closed:
        frame = await conn.read_frame()
        if frame.channel == CH_SNAC:
            await handle(server, conn, Snac(frame.payload))
        elif frame.channel == CH_END:
            conn.close("client ended the session", abort=False)
        elif frame.channel != CH_KEEPALIVE:
            raise BadFrame(f"channel {frame.channel} frame in a session")


async def handle(server, conn, snac):
    key = (snac.family, snac.subtype)
    if server.take_drop(key, conn.uin):
        conn.close(f"dropped by test at ({snac.family:02X},{snac.subtype:02X})")
        return
    handler = HANDLERS.get(key)
    if handler:
        handler(server, conn, snac)
    if server.take_drop(key, conn.uin, after=True):
        await conn.flush()
        conn.close(f"dropped by test after ({snac.family:02X},{snac.subtype:02X})")


def family_versions(server, conn, snac):
    r = snac.reader()
    if r.left() % 4:
        raise BadFrame("family versions not in pairs of words")
    pairs = []
    while r.left():
        pairs.append(r.u16())
        r.u16()
    conn.send(frames.family_versions(pairs, snac.request_id))


def set_status(server, conn, snac):
    value = first_tlv(snac.reader().tlvs("status TLV"), 0x0006)
    if value is None:
        return
    if len(value) != 4:
        raise BadFrame(f"status TLV of {len(value)} bytes, not 4")
    server.set_status(conn, int.from_bytes(value[:2], "big"), int.from_bytes(value[2:], "big"))


def client_ready(server, conn, snac):
    server.client_ready(conn)


def set_location_info(server, conn, snac):
    """SNAC(02,04): only the capabilities TLV 0x0005 is kept (profile and away text are not
    shown to anyone here). A tail shorter than one value is no value."""
    value = first_tlv(snac.reader().tlvs("location TLV"), 0x0005)
    if value is None:
        return
    size = frames.CAPABILITY_SIZE
    server.set_capabilities(conn, [value[i:i + size] for i in range(0, len(value) - size + 1, size)])


def _fragments(value: bytes):
    """The (id, version, data) fragments of message TLV 0x0002."""
    r, out = Reader(value), []
    while r.left():
        fid, fver = r.u8("fragment id"), r.u8("fragment version")
        out.append((fid, fver, r.take(r.u16("fragment length"), "fragment")))
    return out


def _plain_text(value: bytes):
    """The text of the first text fragment as stored bytes (UCS-2 becomes UTF-8), or None."""
    for fid, fver, data in _fragments(value):
        if (fid, fver) == (1, 1):
            if len(data) < 4:
                raise BadFrame("text fragment shorter than its character-set words")
            charset, text = int.from_bytes(data[:2], "big"), data[4:]
            if charset == 2:
                return text.decode("utf-16-be", errors="replace").encode("utf-8")
            if charset == 3:
                return windows_1252(text).encode("utf-8")
            return text
    return None


# Bytes Windows-1252 leaves unassigned: Windows reads each as the control character of its value.
_UNASSIGNED_1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D}


def windows_1252(text: bytes) -> str:
    return "".join(chr(b) if b in _UNASSIGNED_1252 else bytes([b]).decode("cp1252") for b in text)


def _typed(value: bytes):
    """ICQ message type, flags and text (up to its NUL) of message TLV 0x0005."""
    r = Reader(value)
    r.le32("typed message sender")
    msg_type, flags = r.u8("message type"), r.u8("message flags")
    text = r.take(r.le16("typed text length"), "typed text")
    return msg_type, flags, text.split(b"\x00", 1)[0]


def send_message(server, conn, snac):
    r = snac.reader()
    cookie, channel = r.take(8, "message cookie"), r.u16("message channel")
    name = r.screen_name("recipient")
    tlvs = r.tlvs("message TLV")
    to = _uin_of(name)
    if channel == 1:
        value = first_tlv(tlvs, 0x0002)
        if value is None:
            raise BadFrame("channel-1 message without TLV 0x0002")
        text = _plain_text(value)
        stored = (1, 0, text) if text is not None else None
        message = tlv(0x0002, value)
    elif channel == 4:
        value = first_tlv(tlvs, 0x0005)
        if value is None:
            raise BadFrame("channel-4 message without TLV 0x0005")
        stored = _typed(value)
        message = tlv(0x0005, value)
    else:
        return  # rendezvous and other channels are not relayed
    want_store = first_tlv(tlvs, 0x0006) is not None
    delivered = to is not None and server.deliver(conn.uin, to, channel, message, cookie,
                                                  stored if want_store else None)
    if not delivered:
        conn.send(frames.message_error(frames.ERROR_NOT_LOGGED_IN, snac.request_id))
    elif first_tlv(tlvs, 0x0003) is not None:
        conn.send(frames.message_ack(cookie, channel, name, snac.request_id))


# Message flags of SNAC(04,02): the client takes typing notices.
ICBM_TYPING_NOTICES = 0x00000008


def message_params(server, conn, snac):
    r = snac.reader()
    r.u16("message parameters channel")
    conn.icbm_flags = r.u32("message flags")


def typing_notice(server, conn, snac):
    """Passed on to the named contact, as from this client, when it asked for notices."""
    r = snac.reader()
    cookie, channel = r.take(8, "notice cookie"), r.u16("notice channel")
    to = _uin_of(r.screen_name("notice recipient"))
    notice = r.u16("typing notice")
    if to is not None:
        server.relay_typing(to, frames.typing_notice(cookie, channel, conn.uin, notice))


def roster_check(server, conn, snac):
    r = snac.reader()
    r.u32("list time")
    r.u16("list item count")
    send_roster(server, conn, snac)


def send_roster(server, conn, snac):
    # Always the whole list: a client that asks with time 0 and count 0 has nothing cached.
    # A list in parts goes one write per part, as a server far away would send it.
    bodies = server.accounts[conn.uin].list_bodies()
    for k, body in enumerate(bodies):
        conn.send(frames.roster(body, snac.request_id, more_follows=k + 1 < len(bodies)))


def list_edit(operation):
    def handler(server, conn, snac):
        items = parse_items(snac.reader())
        refused = server.take_edit_refusal(conn.uin, snac.subtype)
        if refused is not None:   # a test's refusal: every item gets its code, the list stays
            codes = [refused] * len(items)
        else:
            codes = [operation(server, conn, item) for item in items]
        conn.send(frames.list_edit_ack(codes, snac.request_id))
    return handler


def _uin_and_reason(snac, with_flag=False):
    r = snac.reader()
    name = r.screen_name("authorization uin")
    flag = r.u8("authorization flag") if with_flag else None
    reason = r.take(r.u16("reason length"), "reason") if r.left() else b""
    return _uin_of(name), flag, reason


def future_auth(server, conn, snac):
    uin, _, _ = _uin_and_reason(snac)
    if uin is not None:
        server.accounts[conn.uin].future_auth.add(uin)


def auth_request(server, conn, snac):
    uin, _, reason = _uin_and_reason(snac)
    if uin is not None:
        server.auth_request(conn.uin, uin, reason)


def auth_reply(server, conn, snac):
    uin, flag, reason = _uin_and_reason(snac, with_flag=True)
    if uin is not None:
        server.auth_reply(conn.uin, uin, bool(flag), reason)


def meta_request(server, conn, snac):
    req = meta.MetaRequest(snac.reader())
    account = server.accounts[conn.uin]

    def reply(reply_type, body, more=False):
        return frames.meta_reply(conn.uin, reply_type, req.sequence, body, snac.request_id, more)

    if req.type == meta.REQ_OFFLINE:
        out = [reply(meta.REPLY_OFFLINE, meta.offline_record(m), more=True) for m in account.offline]
        for m in account.offline:
            m.delivered = True
        conn.send(*out, reply(meta.REPLY_OFFLINE_END, meta.offline_end()))
    elif req.type == meta.REQ_OFFLINE_DELETE:
        # Only what this client was shown: a message stored since then stays for next time.
        account.offline = [m for m in account.offline if not m.delivered]
        server.changed()
    elif req.type == meta.REQ_META and req.subtype == meta.SUB_SHORT_INFO:
        subject = server.accounts.get(req.body.le32("short info uin"))
        conn.send(reply(meta.REPLY_META, meta.short_info(subject)))
    elif req.type == meta.REQ_META and req.subtype in (meta.SUB_SEARCH_UIN, meta.SUB_SEARCH_WHITE):
        if req.subtype == meta.SUB_SEARCH_UIN:
            wanted = server.accounts.get(req.body.le32("searched uin"))
            found, left = ([wanted] if wanted else []), 0
        else:
            criteria, online_only = meta.white_pages_criteria(req.body)
            found = [a for _, a in sorted(server.accounts.items())
                     if meta.matches(a, criteria) and (not online_only or server.is_visible(a.uin))]
            found, left = found[:meta.MAX_RESULTS], max(0, len(found) - meta.MAX_RESULTS)
        if not found:
            conn.send(reply(meta.REPLY_META, meta.none_found()))
            return
        out = [reply(meta.REPLY_META, meta.search_result(a, server.is_visible(a.uin),
                                                           last=(i == len(found) - 1), left=left),
                     more=(i < len(found) - 1)) for i, a in enumerate(found)]
        conn.send(*out)


HANDLERS = {
    (0x0001, 0x0002): client_ready,
    (0x0001, 0x0017): family_versions,
    (0x0001, 0x001E): set_status,
    (0x0002, 0x0004): set_location_info,
    (0x0004, 0x0002): message_params,
    (0x0004, 0x0006): send_message,
    (0x0004, 0x0014): typing_notice,
    (0x0013, 0x0004): send_roster,
    (0x0013, 0x0005): roster_check,
    (0x0013, 0x0008): list_edit(lambda s, c, item: s.add_item(c.uin, item)),
    (0x0013, 0x0009): list_edit(lambda s, c, item: s.update_item(c.uin, item)),
    (0x0013, 0x000A): list_edit(lambda s, c, item: s.delete_item(c.uin, item)),
    (0x0013, 0x0014): future_auth,
    (0x0013, 0x0018): auth_request,
    (0x0013, 0x001A): auth_reply,
    (0x0015, 0x0002): meta_request,
}
# Accepted without an answer: list activation (13,07), the edit transaction brackets
# (13,11)/(13,12), and anything not in the table.
