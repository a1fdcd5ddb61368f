"""Accounts that the server plays itself: online from the start in the status their JSON
gives, answering messages (echo or a list of lines), granting authorization, and, when the
server animates them, walking through a schedule of statuses."""
import asyncio
import itertools

from . import frames
from .accounts import status_word
from .wire import BadFrame, Reader, Snac, first_tlv, tlv


def start(server):
    for a in server.accounts.values():
        if a.bot is not None and a.initial_status is not None:
            server.set_presence(a.uin, a.initial_status)
        if a.bot is not None and server.animate and a.bot.get("schedule"):
            server.spawn(_animate(server, a))


async def _animate(server, account):
    steps = [(None if s == "offline" else status_word(s), float(secs))
             for s, secs in account.bot["schedule"]]
    if not any(secs > 0 for _, secs in steps):
        return
    for status, secs in itertools.cycle(steps):
        try:
            server.set_presence(account.uin, status)
        except ValueError:
            pass  # someone signed on as this account; leave it to them
        await asyncio.sleep(secs)


def _incoming(data: bytes):
    """Sender, channel and message TLV of a SNAC(04,07) frame."""
    s = Snac(data[6:])
    r = s.reader()
    r.take(8, "cookie")
    channel = r.u16()
    sender = int(r.screen_name())
    r.take(2, "warning level")
    r.u16("user info count")
    tlvs = r.tlvs()
    return sender, channel, tlvs


def handler(server, account):
    """The frame hook of an account's virtual connection, or None for a silent account."""
    if account.bot is None:
        return None
    bot = account.bot
    lines = itertools.cycle(bot["reply"]) if isinstance(bot.get("reply"), list) and bot["reply"] else None
    delay = float(bot.get("delay", 0.5))

    def answer(sender, channel, message):
        if account.uin in server.sessions:   # still online when the delay is over
            server.deliver(account.uin, sender, channel, message)

    def on_frame(conn, data):
        if len(data) < 16 or data[1] != 2:
            return
        family, subtype = int.from_bytes(data[6:8], "big"), int.from_bytes(data[8:10], "big")
        loop = asyncio.get_running_loop()
        try:
            if (family, subtype) == (0x0004, 0x0007):
                sender, channel, tlvs = _incoming(data)
                message = _reply(bot, lines, account.uin, channel, tlvs)
                if message is not None and sender != account.uin:
                    loop.call_later(delay, answer, sender, *message)
            elif (family, subtype) == (0x0013, 0x0019) and bot.get("grant", True):
                requester = int(Reader(data, 16).screen_name())
                loop.call_later(delay, server.auth_reply, account.uin, requester, True, b"")
        except (BadFrame, ValueError):
            pass
    return on_frame


def _reply(bot, lines, own_uin, channel, tlvs):
    """(channel, message TLV) to answer with, or None."""
    if lines is not None:
        return 1, tlv(0x0002, frames.text_fragments(next(lines).encode("utf-8")))
    if bot.get("reply") != "echo":
        return None
    if channel == 1 and first_tlv(tlvs, 0x0002) is not None:
        return 1, tlv(0x0002, first_tlv(tlvs, 0x0002))   # the same fragments, byte for byte
    typed = first_tlv(tlvs, 0x0005)
    if channel == 4 and typed is not None and len(typed) > 8 and typed[4] == 1:
        return 4, tlv(0x0005, frames.typed_message(own_uin, 1, typed[8:].split(b"\x00", 1)[0]))
    return None
