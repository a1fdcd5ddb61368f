#!/usr/bin/env python3
"""scripts/package, run twice from this tree into two new build folders: both downloads are
the same bytes, and each holds exactly the release Tovi.exe and README.txt.

    check_package.py VERSION
"""
import os
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def package(work, name, version):
    build, dist = os.path.join(work, name + "-build"), os.path.join(work, name + "-dist")
    subprocess.run([os.path.join(ROOT, "scripts", "package"), "--build", build, "--dist", dist], check=True,
                   stdout=subprocess.DEVNULL)
    path = os.path.join(dist, f"Tovi-{version}-win32.zip")
    with open(path, "rb") as f:
        return path, f.read(), os.path.join(build, "app", "Tovi.exe")


def contents(path, exe, version):
    problems = []
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if names != ["Tovi.exe", "README.txt"]:
            return [f"the zip holds {names}"]
        with open(exe, "rb") as f:
            if z.read("Tovi.exe") != f.read():
                problems.append("the zip's Tovi.exe is not the one built")
        readme = z.read("README.txt")
        if not readme.startswith(f"Tovi {version}\r\n".encode()):
            problems.append(f"README.txt starts {readme[:20]!r}")
        if readme.replace(b"\r\n", b"").find(b"\n") >= 0:
            problems.append("README.txt has a line not ended by CR LF")
        for needed in (b"Menu > Options", b"HKEY_CURRENT_USER\\Software\\Tovi", b"reg delete HKCU\\Software\\Tovi"):
            if needed not in readme:
                problems.append(f"README.txt does not say {needed.decode()!r}")
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    version = argv[1]
    with tempfile.TemporaryDirectory(prefix="tovi-package-") as work:
        first, first_bytes, first_exe = package(work, "a", version)
        _, second_bytes, _ = package(work, "b", version)
        problems = contents(first, first_exe, version)
        if first_bytes != second_bytes:
            at = next((i for i, (a, b) in enumerate(zip(first_bytes, second_bytes)) if a != b),
                      min(len(first_bytes), len(second_bytes)))
            problems.append(f"two runs gave different zips ({len(first_bytes)} and {len(second_bytes)} bytes, "
                            f"first difference at byte {at})")
    print("\n".join(problems) or f"Tovi-{version}-win32.zip: the same {len(first_bytes)} bytes twice")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
