"""The ICQ meta service inside SNAC(15,02)/(15,03): reading requests, the directory replies
(short information, search results, none found), offline message records, directory search."""
from .wire import BadFrame, Reader, first_tlv, le16, le32

REQ_OFFLINE, REQ_OFFLINE_DELETE, REQ_META = 0x003C, 0x003E, 0x07D0
REPLY_OFFLINE, REPLY_OFFLINE_END, REPLY_META = 0x0041, 0x0042, 0x07DA
SUB_SHORT_INFO, SUB_SEARCH_UIN, SUB_SEARCH_WHITE = 0x04BA, 0x051F, 0x055F
SUB_SHORT_INFO_REPLY, SUB_FOUND, SUB_FOUND_LAST = 0x0104, 0x01A4, 0x01AE
RESULT_OK, RESULT_FAIL = 0x0A, 0x32
# White-pages search fields (TLV types inside 0x055F) and the account attribute each matches.
SEARCH_FIELDS = {0x0154: "nickname", 0x0140: "first", 0x014A: "last", 0x015E: "email"}
SEARCH_ONLINE_ONLY = 0x0230
MAX_RESULTS = 20


class MetaRequest:
    def __init__(self, data_reader: Reader):
        t, value = data_reader.tlv("meta TLV")
        if t != 0x0001:
            raise BadFrame(f"meta request in TLV 0x{t:04X}, not 0x0001")
        r = Reader(value)
        size = r.le16("meta chunk size")
        if size != r.left():
            raise BadFrame(f"meta chunk size {size} but {r.left()} bytes follow")
        self.own_uin = r.le32("meta own uin")
        self.type = r.le16("meta request type")
        self.sequence = r.le16("meta request sequence")
        self.subtype = r.le16("meta subtype") if self.type == REQ_META else None
        self.body = r


def directory_string(text: str) -> bytes:
    raw = text.encode("utf-8") + b"\x00"
    return le16(len(raw)) + raw


def _names(a) -> bytes:
    return b"".join(directory_string(x) for x in (a.nickname, a.first, a.last, a.email))


def short_info(subject) -> bytes:
    """Reply body 0x0104 for an account, or a bare failure when there is none."""
    if subject is None:
        return le16(SUB_SHORT_INFO_REPLY) + bytes([RESULT_FAIL])
    return le16(SUB_SHORT_INFO_REPLY) + bytes([RESULT_OK]) + _names(subject) + \
        bytes([0 if subject.authorization_required else 1, 0, 0])


def search_result(a, online: bool, last: bool, left: int = 0) -> bytes:
    """One found user; the last record also says how many more matched than were sent."""
    record = le32(a.uin) + _names(a) + bytes([0 if a.authorization_required else 1]) + \
        le16(1 if online else 0) + b"\x00" + le16(0)
    body = le16(SUB_FOUND_LAST if last else SUB_FOUND) + bytes([RESULT_OK]) + \
        le16(len(record)) + record
    return body + le32(left) if last else body


def none_found() -> bytes:
    """With the 8 bytes of block head this makes the 11-byte data chunk that means no one."""
    return le16(SUB_FOUND_LAST) + bytes([RESULT_FAIL])


def offline_record(m) -> bytes:
    text = m.text + b"\x00"
    w = m.when
    return le32(m.sender) + le16(w.tm_year) + bytes([w.tm_mon, w.tm_mday, w.tm_hour, w.tm_min]) + \
        bytes([m.msg_type, m.flags]) + le16(len(text)) + text


def offline_end() -> bytes:
    return b"\x00"  # no messages were dropped


def _client_text(raw: bytes) -> str:
    """Directory texts from a client: UTF-8 when they are valid UTF-8, else Windows-1252."""
    raw = raw.split(b"\x00", 1)[0]
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1252", errors="replace")


def white_pages_criteria(body: Reader):
    """The 0x055F TLVs as {attribute: text} (empty texts dropped) and the online-only flag."""
    tlvs = body.le_tlvs()
    criteria = {}
    for t, attr in SEARCH_FIELDS.items():
        value = first_tlv(tlvs, t)
        if value is None:
            continue
        r = Reader(value)
        text = _client_text(r.take(r.le16("search string length"), "search string"))
        if text:
            criteria[attr] = text.casefold()
    only = first_tlv(tlvs, SEARCH_ONLINE_ONLY)
    return criteria, bool(only and only[0])


def matches(a, criteria) -> bool:
    """Every given field equal, ignoring case. No criteria match no one, so an empty search
    never lists the whole directory."""
    return bool(criteria) and all(getattr(a, k).casefold() == v for k, v in criteria.items())
