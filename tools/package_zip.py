#!/usr/bin/env python3
"""Writes the download for Windows users (what scripts/package runs): a zip holding Tovi.exe
and README.txt. The same inputs always give the same bytes: every entry has the same date
(SOURCE_DATE_EPOCH when set, otherwise the time of the last commit), fixed attributes and a
fixed order, and nothing of the machine or the moment it was made goes in.

    package_zip.py --exe Tovi.exe --readme README.txt --version 0.1 --out Tovi-0.1-win32.zip
"""
import argparse
import os
import subprocess
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EARLIEST = 315532800  # 1980-01-01, the first date a zip entry can hold


def source_date():
    if os.environ.get("SOURCE_DATE_EPOCH", "").isdigit():
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        out = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, check=True).stdout.strip()
        return int(out)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return EARLIEST


def readme_text(path, version):
    """The README for Windows: the version filled in, CR LF line ends for Notepad."""
    with open(path, encoding="utf-8") as f:
        text = f.read().replace("@TOVI_VERSION@", version)
    return "\r\n".join(text.splitlines()).encode("ascii") + b"\r\n"


def entry(name, when):
    info = zipfile.ZipInfo(name, time.gmtime(max(when, EARLIEST))[:6])
    info.create_system = 0  # MS-DOS: what Windows' own zip folders write
    info.external_attr = 0
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    with open(args.exe, "rb") as f:
        program = f.read()
    when = source_date()
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    partial = args.out + ".part"
    with zipfile.ZipFile(partial, "w") as z:
        z.writestr(entry("Tovi.exe", when), program, compresslevel=9)
        z.writestr(entry("README.txt", when), readme_text(args.readme, args.version), compresslevel=9)
    os.replace(partial, args.out)
    print(args.out)


if __name__ == "__main__":
    main()
