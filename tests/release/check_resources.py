#!/usr/bin/env python3
"""Reads the built Tovi.exe's resources straight from the file: its version record and its
manifest are there, and the version they carry, the About box's and the build's agree; every
contact and status icon is there, in its id, as the committed picture.
Every sound of resources/resource_ids.h is there as a short WAV image a player takes (PCM,
whole chunks, not silent).

    check_resources.py TOVI.exe VERSION
"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_DIALOG, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 5, 14, 16, 24
ICON_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "icons")
# The icon ids in the contact image list's order (image index = id - 16), as resource_ids.h has them.
ICONS = {16: "invisible.ico", 17: "online.ico", 18: "offline.ico", 19: "away.ico", 20: "not_available.ico",
         21: "do_not_disturb.ico", 22: "occupied.ico", 23: "free_for_chat.ico"}
IDD_ABOUT = 105
RESOURCE_IDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "resource_ids.h")
WAVE_TYPE = "WAVE"
# What a sound of Tovi's may be: plain PCM a player needs no codec for, short enough to be a cue.
SOUND_RATES = {8000, 11025, 22050, 44100}
SOUND_SECONDS = (0.05, 1.0)
SUPPORTED_OS = {  # Vista, 7, 8, 8.1, 10 and 11
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}


class Malformed(Exception):
    pass


def field(fmt, data, at):
    if at < 0 or at + struct.calcsize(fmt) > len(data):
        raise Malformed(f"{fmt} at {at} runs past {len(data)} bytes")
    return struct.unpack_from(fmt, data, at)


def resources(image):
    """{(type id, name id): bytes} of the resource tree (first language of each)."""
    if image[:2] != b"MZ":
        raise Malformed("no MZ header")
    (pe,) = field("<I", image, 0x3C)
    if image[pe:pe + 4] != b"PE\0\0":
        raise Malformed("no PE header")
    _, sections, _, _, _, optional_size, _ = field("<HHIIIHH", image, pe + 4)
    optional = pe + 24
    (magic,) = field("<H", image, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    rsrc_rva, _ = field("<II", image, directories + 2 * 8)
    table = []
    for i in range(sections):
        _, size, rva, raw_size, raw = field("<8sIIII", image, optional + optional_size + 40 * i)
        table.append((rva, max(size, raw_size), raw))

    def at(rva):
        for start, size, raw in table:
            if start <= rva < start + size:
                return raw + rva - start
        raise Malformed(f"address {rva:#x} is in no section")

    base = at(rsrc_rva)

    def entries(offset):
        named, numbered = field("<HH", image, base + offset + 12)
        for i in range(named + numbered):
            name, target = field("<II", image, base + offset + 16 + 8 * i)
            if name & 0x80000000:  # a name: a counted UTF-16 text
                at = base + (name & 0x7FFFFFFF)
                (length,) = field("<H", image, at)
                if at + 2 + 2 * length > len(image):
                    raise Malformed("a resource name runs past the file")
                name = image[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    found = {}
    for kind, kinds in entries(0):
        for name, names in entries(kinds & 0x7FFFFFFF) if kinds & 0x80000000 else ():
            languages = list(entries(names & 0x7FFFFFFF)) if names & 0x80000000 else []
            if not languages or languages[0][1] & 0x80000000:
                continue
            rva, size, _, _ = field("<IIII", image, base + languages[0][1])
            start = at(rva)
            if start + size > len(image):
                raise Malformed("a resource runs past the file")
            found[(kind, name)] = image[start:start + size]
    return found


def version_blocks(data, at=0, end=None):
    """Walks a VS_VERSIONINFO tree: yields (key path, value bytes, type) for every block."""
    end = len(data) if end is None else end
    path = []

    def walk(at, end, path):
        while at + 6 <= end:
            length, value_length, kind = field("<HHH", data, at)
            if length < 6 or at + length > end:
                raise Malformed("a version block runs past its parent")
            key_end = at + 6
            while True:
                (char,) = field("<H", data, key_end)
                key_end += 2
                if char == 0:
                    break
            key = data[at + 6:key_end - 2].decode("utf-16-le")
            value_at = (key_end + 3) & ~3
            value_size = value_length * 2 if kind == 1 else value_length
            value = data[value_at:value_at + value_size]
            yield path + [key], value, kind
            children = (value_at + value_size + 3) & ~3
            yield from walk(children, at + length, path + [key])
            at = (at + length + 3) & ~3

    yield from walk(at, end, path)


def check(image, version):
    problems = []
    numbers = tuple(int(n) for n in version.split(".")) + (0,) * (4 - len(version.split(".")))
    found = resources(image)

    info = found.get((RT_VERSION, 1))
    if info is None:
        problems.append("no version record")
    else:
        strings, fixed = {}, None
        for path, value, kind in version_blocks(info):
            if path == ["VS_VERSION_INFO"]:
                fixed = value
            elif len(path) == 4 and path[1] == "StringFileInfo":
                strings[path[3]] = value.decode("utf-16-le").rstrip("\0")
        if fixed is None or len(fixed) != 52 or field("<I", fixed, 0)[0] != 0xFEEF04BD:
            problems.append("the version record has no fixed part")
        else:
            file_ms, file_ls, product_ms, product_ls = field("<IIII", fixed, 8)
            for what, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls)):
                got = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
                if got != numbers:
                    problems.append(f"{what} version numbers {got}, the build's {numbers}")
        for key, want in (("ProductName", "Tovi"), ("FileVersion", version), ("ProductVersion", version),
                          ("OriginalFilename", "Tovi.exe")):
            if strings.get(key) != want:
                problems.append(f"version text {key} is {strings.get(key)!r}, not {want!r}")
        description = strings.get("FileDescription", "")
        if not description.startswith("Tovi") or "\n" in description:
            problems.append(f"FileDescription {description!r} is not a line about Tovi")

    manifest = found.get((RT_MANIFEST, 1))
    if manifest is None:
        problems.append("no application manifest (RT_MANIFEST 1)")
    else:
        problems += check_manifest(manifest, numbers)

    problems += check_icons(found)
    sounds = sound_ids()
    if not sounds:
        problems.append("resource_ids.h defines no sounds")
    for name, number in sorted(sounds.items()):
        wave = found.get((WAVE_TYPE, number))
        if wave is None:
            problems.append(f"no sound {name} ({WAVE_TYPE} {number})")
        else:
            problems += check_wave(name, wave)

    about = found.get((RT_DIALOG, IDD_ABOUT), b"")
    for line in (f"Tovi Version {version}", f"Tovi {version}, "):
        if line.encode("utf-16-le") not in about:
            problems.append(f"the About box holds no {line!r}")
    return problems


def icon_file_image(name):
    """The one 16 x 16 image of a committed .ico file."""
    with open(os.path.join(ICON_DIR, name), "rb") as f:
        data = f.read()
    _, kind, count = field("<HHH", data, 0)
    width, height, _, _, _, _, size, offset = field("<BBBBHHII", data, 6)
    if kind != 1 or count != 1 or (width, height) != (16, 16):
        raise Malformed(f"{name} is not one 16 x 16 icon")
    return data[offset:offset + size]


def check_icons(found):
    problems = []
    for rid, name in ICONS.items():
        group = found.get((RT_GROUP_ICON, rid))
        if group is None:
            problems.append(f"no icon {rid} ({name})")
            continue
        _, kind, count = field("<HHH", group, 0)
        width, height, _, _, _, _, _, image_id = field("<BBBBHHIH", group, 6)
        if kind != 1 or count != 1 or (width, height) != (16, 16):
            problems.append(f"icon {rid} is not one 16 x 16 picture")
        elif found.get((RT_ICON, image_id)) != icon_file_image(name):
            problems.append(f"icon {rid} is not the picture of {name}")
    return problems


def sound_ids():
    """{name: resource id} of the sounds resource_ids.h defines."""
    with open(RESOURCE_IDS) as f:
        return {m.group(1).lower(): int(m.group(2))
                for m in re.finditer(r"#define\s+IDR_SOUND_(\w+)\s+(\d+)", f.read())}


def check_wave(name, data):
    """A RIFF WAVE image of PCM samples, its chunks whole, short, and with something to hear."""
    if len(data) < 12 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return [f"sound {name} is no RIFF WAVE image"]
    problems = []
    (riff,) = field("<I", data, 4)
    if riff + 8 != len(data):
        problems.append(f"sound {name}: RIFF size {riff} for {len(data)} bytes")
    chunks, at = {}, 12
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], field("<I", data, at + 4)[0]
        if at + 8 + size > len(data):
            return problems + [f"sound {name}: chunk {kind!r} runs past the image"]
        chunks.setdefault(kind, data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    fmt, samples = chunks.get(b"fmt "), chunks.get(b"data")
    if fmt is None or len(fmt) < 16 or samples is None:
        return problems + [f"sound {name}: no fmt and data chunks"]
    tag, channels, rate, byte_rate, align, bits = field("<HHIIHH", fmt, 0)
    if tag != 1 or channels not in (1, 2) or bits not in (8, 16) or rate not in SOUND_RATES:
        problems.append(f"sound {name}: format {tag}, {channels} channels, {rate} Hz, {bits} bits is not plain PCM")
        return problems
    if align != channels * bits // 8 or byte_rate != rate * align:
        problems.append(f"sound {name}: block align {align} and byte rate {byte_rate} do not fit the format")
        return problems
    seconds = len(samples) / byte_rate
    if not SOUND_SECONDS[0] <= seconds <= SOUND_SECONDS[1]:
        problems.append(f"sound {name} lasts {seconds:.2f} s")
    values = samples if bits == 8 else [v for (v,) in struct.iter_unpack("<h", samples[:len(samples) // 2 * 2])]
    middle = 128 if bits == 8 else 0
    if max(abs(v - middle) for v in values) < (16 if bits == 8 else 4096):
        problems.append(f"sound {name} is (nearly) silent")
    return problems


def check_manifest(data, numbers):
    problems = []
    try:
        root = ET.fromstring(data)
    except ET.ParseError as e:
        return [f"the manifest is not XML: {e}"]
    elements = list(root.iter())

    def named(local):
        return [e for e in elements if e.tag.rsplit("}", 1)[-1] == local]

    levels = [e.get("level") for e in named("requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        problems.append(f"execution level {levels}, not asInvoker")
    systems = {e.get("Id", "").lower() for e in named("supportedOS")}
    if systems != SUPPORTED_OS:
        problems.append(f"supported systems {sorted(systems)}")
    if named("dependency") or named("dependentAssembly"):
        problems.append("the manifest depends on another assembly (the themed common controls?)")
    if named("dpiAware") or named("dpiAwareness"):
        problems.append("the manifest declares DPI awareness")
    identities = named("assemblyIdentity")
    want = ".".join(str(n) for n in numbers)
    if [e.get("version") for e in identities] != [want]:
        problems.append(f"assembly version {[e.get('version') for e in identities]}, not {want}")
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    with open(argv[1], "rb") as f:
        image = f.read()
    try:
        problems = check(image, argv[2])
    except Malformed as e:
        problems = [f"unreadable resources: {e}"]
    print("\n".join(problems) or f"version {argv[2]}: version record, manifest, About box and icons agree; the sounds are WAV")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
