"""Accounts the server holds: identity and directory fields, password, the server-stored
contact list (SSI items), stored offline messages, and how they are read from JSON."""
import calendar
import json
import time

from .wire import BadFrame, Reader, tlv, u16, u32

# Status words as ICQ clients set them (second word of TLV 0x0006).
STATUS_WORDS = {
    "online": 0x0000, "away": 0x0001, "dnd": 0x0013, "na": 0x0005,
    "occupied": 0x0011, "free": 0x0020, "invisible": 0x0100,
}
STATUS_INVISIBLE = 0x0100

ITEM_BUDDY, ITEM_GROUP = 0x0000, 0x0001
TLV_NICKNAME, TLV_AWAITING_AUTH, TLV_MEMBERS = 0x0131, 0x0066, 0x00C8
# The master group lists the groups in the order they are stored, unless the JSON says another.
AS_STORED = "as stored"
# A list larger than this would not fit one SNAC(13,06); additions beyond it are refused.
MAX_LIST_BYTES = 60000


def uin_from_text(name: bytes):
    """A screen name as a Uin, or None when it is not one written the canonical way."""
    if not name.isdigit() or len(name) > 10 or name.startswith(b"0"):
        return None
    uin = int(name)
    return uin if uin <= 0xFFFFFFFF else None


def status_word(name) -> int:
    """A status from JSON or the API: a name from STATUS_WORDS or a number."""
    if isinstance(name, int):
        return name & 0xFFFF
    try:
        return STATUS_WORDS[name.lower()]
    except (KeyError, AttributeError):
        raise ValueError(f"unknown status {name!r}") from None


class Item:
    """One SSI record. TLVs are kept as received so the list goes back byte for byte."""

    __slots__ = ("name", "group_id", "item_id", "type", "tlvs")

    def __init__(self, name: bytes, group_id: int, item_id: int, type_: int, tlvs=()):
        self.name, self.group_id, self.item_id, self.type = name, group_id, item_id, type_
        self.tlvs = list(tlvs)

    def tlv_value(self, t):
        for typ, value in self.tlvs:
            if typ == t:
                return value
        return None

    def without_tlv(self, t):
        self.tlvs = [(typ, v) for typ, v in self.tlvs if typ != t]

    def encode(self, tlvs=None) -> bytes:
        block = b"".join(tlv(t, v) for t, v in (self.tlvs if tlvs is None else tlvs))
        return u16(len(self.name)) + self.name + u16(self.group_id) + u16(self.item_id) + \
            u16(self.type) + u16(len(block)) + block

    @classmethod
    def decode(cls, r: Reader) -> "Item":
        name = r.take(r.u16("item name length"), "item name")
        group_id, item_id, type_ = r.u16("group id"), r.u16("item id"), r.u16("item type")
        block = r.sub(r.u16("item TLV block length"), "item TLV block")
        return cls(name, group_id, item_id, type_, block.tlvs("item TLV"))

    def __repr__(self):
        return f"Item({self.name!r}, {self.group_id:#06x}, {self.item_id:#06x}, {self.type})"


def utc_time(when):
    """The UTC time a stored message was sent, from what a test or the accounts file gives: a
    time.struct_time, seconds since 1970, "YYYY-MM-DD HH:MM", or (year, month, day, hour,
    minute); None is now."""
    if when is None:
        return time.gmtime()
    if isinstance(when, time.struct_time):
        return when
    if isinstance(when, (int, float)):
        return time.gmtime(when)
    if isinstance(when, str):
        return time.strptime(when, "%Y-%m-%d %H:%M")
    fields = tuple(int(f) for f in when) + (0,) * (6 - len(when))
    return time.gmtime(calendar.timegm(fields[:6] + (0, 0, 0)))


class StoredMessage:
    """A message kept for an account that was offline: ICQ type, flags, raw text bytes, and
    when it was sent (UTC, as the meta reply carries it)."""

    __slots__ = ("sender", "msg_type", "flags", "text", "when", "delivered")

    def __init__(self, sender: int, text: bytes, msg_type: int = 1, flags: int = 0, when=None):
        self.sender, self.text, self.msg_type, self.flags = sender, text, msg_type, flags
        self.when = utc_time(when)
        self.delivered = False


class Account:
    def __init__(self, uin: int, password: str, nickname="", first="", last="", email=""):
        self.uin = uin
        self.password = password.encode("latin-1")
        self.nickname, self.first, self.last, self.email = nickname, first, last, email
        self.authorization_required = False
        self.items = []              # SSI records in stored order
        self.list_time = 0           # modification time of the list
        self.list_parts = 1          # how many SNAC(13,06) frames the list is sent in
        self.group_order = AS_STORED # group ids the master group lists in TLV 0x00C8: the
                                     # groups in stored order, a list, or None for no such TLV
        self.offline = []            # StoredMessage
        self.future_auth = set()     # Uins granted authorization in advance
        self.pending = []            # frames for the next sign-on (replies, added-you)
        self.bot = None              # dict from JSON, or None
        self.initial_status = None   # status word a bot starts with, None = offline

    # -- the server-stored list --

    def buddy_items(self):
        return [i for i in self.items if i.type == ITEM_BUDDY]

    def lists_uin(self, uin: int) -> bool:
        name = str(uin).encode()
        return any(i.name == name for i in self.buddy_items())

    def find_item(self, group_id, item_id, type_=None):
        for i in self.items:
            if i.group_id == group_id and i.item_id == item_id and (type_ is None or i.type == type_):
                return i
        return None

    def touch_list(self):
        self.list_time = int(time.time())

    def ordered_items(self):
        """Groups first (the root group before the others), then buddies, then the rest:
        a client takes the last group it meets as the one for new contacts."""
        groups = [i for i in self.items if i.type == ITEM_GROUP]
        groups.sort(key=lambda i: i.group_id != 0)
        buddies = self.buddy_items()
        rest = [i for i in self.items if i.type not in (ITEM_GROUP, ITEM_BUDDY)]
        return groups + buddies + rest

    def _encoded_item(self, item):
        if item.type != ITEM_GROUP:
            return item.encode()
        # Group records list their members, as the service keeps them, in TLV 0x00C8.
        tlvs = [(t, v) for t, v in item.tlvs if t != TLV_MEMBERS]
        if item.group_id != 0:
            members = [i.item_id for i in self.buddy_items() if i.group_id == item.group_id]
        elif self.group_order is AS_STORED:
            members = [i.group_id for i in self.items if i.type == ITEM_GROUP and i.group_id]
        elif self.group_order is None:
            return item.encode(tlvs)
        else:   # the order the JSON gives, sent even when it lists no group
            return item.encode(tlvs + [(TLV_MEMBERS, b"".join(u16(m) for m in self.group_order))])
        if members:
            tlvs.append((TLV_MEMBERS, b"".join(u16(m) for m in members)))
        return item.encode(tlvs)

    def list_body(self, items=None) -> bytes:
        """SNAC(13,06) data: version 0, item count, the items, modification time."""
        items = self.ordered_items() if items is None else items
        return b"\x00" + u16(len(items)) + b"".join(self._encoded_item(i) for i in items) + \
            u32(self.list_time)

    def list_bodies(self):
        """The list as list_parts SNAC(13,06) bodies, in order, the items shared out nearly
        evenly (a part may be empty)."""
        items = self.ordered_items()
        n = self.list_parts
        return [self.list_body(items[len(items) * k // n:len(items) * (k + 1) // n]) for k in range(n)]

    def list_fits(self, extra: Item) -> bool:
        return len(self.list_body()) + len(extra.encode()) + 8 <= MAX_LIST_BYTES


def _text(entry, key):
    value = entry.get(key, "")
    if not isinstance(value, str):
        raise ValueError(f"{key} must be a text")
    return value


def account_from_json(entry: dict) -> Account:
    uin = int(entry["uin"])
    if not 0 < uin <= 0xFFFFFFFF:
        raise ValueError(f"uin {uin} out of range")
    a = Account(uin, _text(entry, "password"), _text(entry, "nickname"), _text(entry, "first"),
                _text(entry, "last"), _text(entry, "email"))
    a.authorization_required = bool(entry.get("authorization_required", False))
    roster = entry.get("list", {})
    groups = roster.get("groups", [])
    if groups:
        a.items.append(Item(b"", 0, 0, ITEM_GROUP))
    for g in groups:
        a.items.append(Item(g["name"].encode(), int(g["id"]), 0, ITEM_GROUP))
    if "group_order" in roster:
        order = roster["group_order"]
        a.group_order = None if order is None else tuple(int(g) for g in order)
    for b in roster.get("buddies", []):
        tlvs = []
        if "nickname" in b:
            tlvs.append((TLV_NICKNAME, b["nickname"].encode()))
        if b.get("awaiting_authorization"):
            tlvs.append((TLV_AWAITING_AUTH, b""))
        a.items.append(Item(str(int(b["uin"])).encode(), int(b.get("group", 0)), int(b["id"]),
                            ITEM_BUDDY, tlvs))
    for x in roster.get("other_items", []):
        tlvs = [(int(t), bytes.fromhex(v)) for t, v in x.get("tlvs", [])]
        a.items.append(Item(x.get("name", "").encode(), int(x.get("group", 0)), int(x["id"]),
                            int(x["type"]), tlvs))
    if a.items:
        a.touch_list()
    a.list_parts = int(entry.get("list_parts", 1))
    if a.list_parts < 1:
        raise ValueError("list_parts must be 1 or more")
    for m in entry.get("offline_messages", []):
        a.offline.append(StoredMessage(int(m["from"]), m["text"].encode(), int(m.get("type", 1)),
                                       when=m.get("time")))
    if "bot" in entry:
        a.bot = dict(entry["bot"])
        status = a.bot.get("status", "online")
        a.initial_status = None if status == "offline" else status_word(status)
    return a


def load_accounts(source) -> dict:
    """Accounts by Uin from a JSON file name, a JSON text, or the already parsed object
    (a dict with an "accounts" list, or the list itself)."""
    if isinstance(source, str) and source.lstrip().startswith(("{", "[")):
        data = json.loads(source)
    elif isinstance(source, (str, bytes)) or hasattr(source, "__fspath__"):
        with open(source, encoding="utf-8") as f:
            data = json.load(f)
    else:
        data = source
    entries = data["accounts"] if isinstance(data, dict) else data
    accounts = {}
    for entry in entries:
        a = account_from_json(entry)
        if a.uin in accounts:
            raise ValueError(f"uin {a.uin} listed twice")
        accounts[a.uin] = a
    return accounts


def parse_items(r: Reader):
    """The item records of SNAC(13,08), (13,09) or (13,0A): back to back to the end."""
    items = []
    while r.left():
        items.append(Item.decode(r))
    if not items:
        raise BadFrame("list edit without an item")
    return items
