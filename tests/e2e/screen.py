"""What is on the X screen, as the end-to-end tests see it: screenshots, pixels of a region,
and where one of Tovi's icons is drawn (the icons read from their own .ico files)."""
import os
import struct
import subprocess

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ICON_DIR = os.path.join(ROOT, "resources", "icons")
# Resource id order; a contact row's image index is the id - 16.
ICON_FILES = {16: "invisible.ico", 17: "online.ico", 18: "offline.ico", 19: "away.ico", 20: "not_available.ico",
              21: "do_not_disturb.ico", 22: "occupied.ico", 23: "free_for_chat.ico"}


class Image:
    """RGB pixels of a screen region; (x, y) are relative to the region's left and top."""

    def __init__(self, left, top, width, height, data):
        self.left, self.top, self.width, self.height, self.data = left, top, width, height, data

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def colours(self):
        """How often each colour occurs."""
        counts = {}
        for i in range(0, len(self.data), 3):
            c = tuple(self.data[i:i + 3])
            counts[c] = counts.get(c, 0) + 1
        return counts


def _parse_ppm(raw):
    fields, at = [], 0
    while len(fields) < 4:
        while raw[at:at + 1].isspace():
            at += 1
        if raw[at:at + 1] == b"#":
            at = raw.index(b"\n", at) + 1
            continue
        end = at
        while not raw[end:end + 1].isspace():
            end += 1
        fields.append(raw[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, raw[at + 1:at + 1 + 3 * width * height]


def grab(display, rect):
    """The pixels of rect = (left, top, right, bottom) in screen coordinates."""
    left, top, right, bottom = rect
    width, height = right - left, bottom - top
    raw = subprocess.run(["import", "-display", display, "-window", "root", "-crop",
                          f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8", "ppm:-"],
                         check=True, capture_output=True, timeout=30).stdout
    w, h, data = _parse_ppm(raw)
    return Image(left, top, w, h, data)


def screenshot(display, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["import", "-display", display, "-window", "root", path], check=True,
                   capture_output=True, timeout=30)
    return path


def _read_icon(path):
    """The 16 x 16 picture of a one-image 4-bit or 8-bit .ico: rows top-down of (r, g, b) or
    None where the mask makes the pixel transparent."""
    with open(path, "rb") as f:
        raw = f.read()
    _, _, count = struct.unpack_from("<HHH", raw, 0)
    width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", raw, 6)
    if count != 1 or bits not in (4, 8) or (width, height) != (16, 16):
        raise ValueError(f"{path}: not the one 16 x 16 palette image the tests expect")
    header = struct.unpack_from("<IiiHHIIiiII", raw, offset)
    palette_at = offset + header[0]
    colours = header[9] or 1 << bits
    palette = [struct.unpack_from("<BBBB", raw, palette_at + 4 * i)[2::-1] for i in range(colours)]
    pixels_at = palette_at + 4 * colours
    row_bytes = 16 * bits // 8
    mask_at = pixels_at + row_bytes * 16
    rows = []
    for y in range(16):
        src = 15 - y   # bottom-up
        mask_bits = int.from_bytes(raw[mask_at + 4 * src:mask_at + 4 * src + 2], "big")
        row = []
        for x in range(16):
            transparent = mask_bits >> (15 - x) & 1
            byte = raw[pixels_at + row_bytes * src + x * bits // 8]
            index = byte if bits == 8 else (byte >> 4 if x % 2 == 0 else byte & 15)
            row.append(None if transparent else tuple(palette[index]))
        rows.append(row)
    return rows


ICONS = {rid: _read_icon(os.path.join(ICON_DIR, name)) for rid, name in ICON_FILES.items()}


# A list view draws the icons through its 256-colour image list, which moves each colour to
# the nearest of a fixed palette; the icons' colours lie much further apart than that.
TOLERANCE = 48


def near(a, b):
    return all(abs(p - q) <= TOLERANCE for p, q in zip(a, b))


def icon_at(image, x, y, rid):
    picture = ICONS[rid]
    for j in range(16):
        for i in range(16):
            want = picture[j][i]
            if want is not None and not near(image.pixel(x + i, y + j), want):
                return False
    return True


def find_icons(image):
    """Every place in the image where one of the icons is drawn whole: [(rid, x, y)] in
    screen coordinates."""
    found = []
    # A cheap first test: the icon's first opaque pixel.
    firsts = {}
    for rid, picture in ICONS.items():
        for j in range(16):
            row = picture[j]
            i = next((i for i, p in enumerate(row) if p is not None), None)
            if i is not None:
                firsts[rid] = (i, j, row[i])
                break
    for y in range(image.height - 15):
        for x in range(image.width - 15):
            for rid, (i, j, colour) in firsts.items():
                if near(image.pixel(x + i, y + j), colour) and icon_at(image, x, y, rid):
                    found.append((rid, image.left + x, image.top + y))
    return found
