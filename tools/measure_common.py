"""What the measurement scripts share: finding the built programs, a Wine prefix of their own,
and an X display (the caller's, or a virtual one started for the run)."""
import os
import shutil
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run")


def built(build, *parts):
    path = os.path.join(build, *parts)
    if not os.path.exists(path):
        raise SystemExit(f"{path} is missing: build the win32 tree first "
                         f"(cmake --build {build} --target Tovi measure_startup measure_startup_minimal measure_memory)")
    return path


def wine_env(build):
    """Measurements run in a prefix of their own, so the tests' settings are never touched."""
    env = dict(os.environ)
    env.update(WINEPREFIX=os.path.join(os.path.abspath(build), "measure-prefix"), WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    return env


def unmanaged_windows(build, *programs):
    """Without a window manager (a bare virtual display) Wine waits on every managed window it
    maps or unmaps; with the programs' windows unmanaged, only the programs' own work counts."""
    for program in programs:
        key = f"HKCU\\Software\\Wine\\AppDefaults\\{os.path.basename(program)}\\X11 Driver"
        run_wine_quiet(build, "reg", "add", key, "/v", "Managed", "/d", "N", "/f")


def run_wine_quiet(build, *args):
    subprocess.run(["wine", *args], env=wine_env(build), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Display:
    """Uses $DISPLAY when there is one, otherwise a virtual display for as long as the run lasts."""

    def __enter__(self):
        self.xvfb = None
        if os.environ.get("DISPLAY"):
            return self
        n = 90
        while os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            n += 1
        self.xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                break
            time.sleep(0.1)
        os.environ["DISPLAY"] = f":{n}"
        return self

    def __exit__(self, *_):
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()


def run_wine(build, *args):
    """Runs a Windows program of the build in the measurement prefix; returns its output lines."""
    env = wine_env(build)
    out = subprocess.run([WINE_RUN, *args], env=env, stdout=subprocess.PIPE, text=True, check=False)
    return out.returncode, out.stdout.splitlines()


def stop_wine(build):
    if shutil.which("wineserver"):
        subprocess.run(["wineserver", "-k"], env=wine_env(build), check=False)


def process_memory(prefix, exe):
    """(resident, private) bytes of the process running `exe` in this Wine prefix, read from
    /proc: its resident set (what Windows calls the working set), and Private_Clean +
    Private_Dirty of smaps_rollup (what the process alone holds, Wine's own share included;
    Wine reports other processes' PrivateUsage as 0). None when no such process runs."""
    name = os.path.basename(exe)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().split(b"\0")[0].decode(errors="replace")
            with open(f"/proc/{pid}/environ", "rb") as f:
                environment = f.read().split(b"\0")
            if not command.endswith(name) or f"WINEPREFIX={prefix}".encode() not in environment:
                continue
            with open(f"/proc/{pid}/smaps_rollup") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except OSError:
            continue
        kib = {k: int(v.split()[0]) * 1024 for k, v in fields.items() if v.strip().endswith("kB")}
        return kib["Rss"], kib["Private_Clean"] + kib["Private_Dirty"]
    return None
