#!/usr/bin/env python3
"""Screenshots of the zombie game in a real window under Xvfb: the menu and a city level, at one size.

    tests/zombie/window/shoot.py PROGRAM OUTDIR WIDTHxHEIGHT

The window's size is put in a fresh data folder's stored settings before the start, as a player's last
window would be; the autopilot presses play, so the city shot shows a level under way.
"""
import json
import pathlib
import shutil
import sqlite3
import subprocess
import sys
import tempfile


def main():
    program, out, size = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    w, h = (int(v) for v in size.split("x"))
    if not shutil.which("xvfb-run"):
        print("xvfb-run is not installed (Debian package xvfb): skipped")
        return 77
    out.mkdir(parents=True, exist_ok=True)
    data = pathlib.Path(tempfile.mkdtemp(prefix="zombie_shots_"))
    db = sqlite3.connect(data / "settings.db")
    db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, ivalue INTEGER, tvalue TEXT)")
    place = {"x": 0, "y": 0, "width": w, "height": h, "fullscreen": False}
    db.execute("INSERT INTO settings VALUES('window', 'string', NULL, ?)", (json.dumps(place),))
    db.commit()
    db.close()
    menu, city = out / f"zombie_menu_{size}.png", out / f"zombie_city_{size}.png"
    cmd = ["xvfb-run", "-a", "-s", f"-screen 0 {max(w, 1280)}x{max(h, 1280)}x24", program, "--zombie", "--autoplay",
           "--fixed-step", "--data-dir", str(data), "--screenshot-at", f"0.9:{menu}",
           "--screenshot-at", f"75:{city}", "--frames", "4600"]
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=280)
    ok = r.returncode == 0 and menu.exists() and city.exists()
    print(("shot " if ok else "FAILED ") + f"{menu} {city}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
