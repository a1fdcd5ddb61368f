#!/usr/bin/env python3
"""Tovi.exe's size, its sections and the DLLs it imports (from i686-w64-mingw32-objdump -p).
Run by hand:  python3 tools/measure_size.py [path/to/Tovi.exe]
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "win32", "app", "Tovi.exe")
    size = os.path.getsize(exe)
    print(f"{exe}: {size} bytes ({size / 1024:.1f} KiB)")
    headers = subprocess.run(["i686-w64-mingw32-objdump", "-h", exe], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    for m in re.finditer(r"^\s*\d+\s+(\S+)\s+([0-9a-f]{8})\s", headers, re.M):
        print(f"  {m.group(1):10} {int(m.group(2), 16):8} bytes")
    imports = subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    dlls = re.findall(r"DLL Name: (\S+)", imports)
    print("imports:", " ".join(dlls))


if __name__ == "__main__":
    main()
