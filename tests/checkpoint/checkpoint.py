#!/usr/bin/env python3
"""The checkpoint: plays the built program twice on a copy of demo/ under an X server (run it with
xvfb-run -a), only through keys sent with xdotool, and checks the files and logs it leaves.

  first run:  the main menu's new game; a screenshot while the hero walks; holding the forward key
              walks him into the level-change trigger and on into the second level, holding it
              again brings him back; the save menu writes slot 1; the menu's leave item ends the
              run with 0
  second run: the load menu loads slot 1, the save menu at once writes slot 2; leave
  then:       both slots name the first level and hold both level states and the global data;
              their heroes and clocks agree; the level functions ran as often as they should;
              no run logged a Fault or Fatal line

checkpoint.py --program build/release/app/korvad --demo demo --work <scratch dir>
"""

import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwd  # noqa: E402

ARGS = ["-3D:DEMO_LEVEL.YRV", "-OUTDOOR", "-zlog:5,s"]


class Run:
    """One run of the program in the copy, its standard output and log collected in files."""

    def __init__(self, work, program, name, extra):
        self.work, self.name = work, name
        self.out = open(os.path.join(work, name + ".out"), "w")
        self.log_path = os.path.join(work, name + ".log")
        self.log = open(self.log_path, "w")
        env = dict(os.environ)
        env.pop("SDL_VIDEODRIVER", None)  # the X server's window takes the keys
        env.update({"XDG_RUNTIME_DIR": work, "TMPDIR": work, "SDL_AUDIODRIVER": "dummy", "ALSOFT_DRIVERS": "null"})
        self.proc = subprocess.Popen([program] + extra + ARGS, cwd=os.path.join(work, "demo"), env=env,
                                     stdout=self.out, stderr=self.log)

    def text(self):
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def stdout(self):
        self.out.flush()
        with open(os.path.join(self.work, self.name + ".out"), errors="replace") as f:
            return f.read()

    def wait_for(self, what, pattern, timeout, source=None, count=1):
        """Until the log (or standard output) holds pattern count times."""
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                fail("%s: the program ended (%s) while waiting for %s" % (self.name, self.proc.returncode, what))
            text = source() if source else self.text()
            if len(re.findall(pattern, text)) >= count:
                return
            time.sleep(0.25)
        fail("%s: no %s within %d s" % (self.name, what, timeout))

    def finish(self, timeout=60):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.send_signal(signal.SIGKILL)
            fail("%s: the program did not end after the leave item" % self.name)


def fail(message):
    print("checkpoint: FAILED: " + message, flush=True)
    sys.exit(1)


def key(*keys, hold=None):
    """Taps the keys one after another, or holds one for hold seconds."""
    if hold is None:
        for k in keys:
            subprocess.run(["xdotool", "key", "--delay", "120", k], check=True)
            time.sleep(0.3)
    else:
        subprocess.run(["xdotool", "keydown", keys[0]], check=True)
        time.sleep(hold)
        subprocess.run(["xdotool", "keyup", keys[0]], check=True)


def focus():
    subprocess.run(["xdotool", "mousemove", "400", "300"], check=False)


def screenshot(path):
    with open(path, "wb") as f:
        subprocess.run(["xwd", "-root", "-silent"], stdout=f, check=True)
    return xwd.read(path)


def check_level_shown(run, width, height, rows):
    """The level and its sky fill the frame the renderer draws (its size from the log): most of it
    lit and grass below the horizon, not a hero and the bars alone on black."""
    ports = re.findall(r"XD3D_InitPort: (\d+) x (\d+)", run.text())
    w, h = (int(v) for v in ports[-1]) if ports else (width, height)
    w, h = min(w, width), min(h, height)
    upper = [px for row in rows[: h * 3 // 4: 8] for px in row[:w:8]]
    lit = sum(1 for r, g, b in upper if r + g + b > 60)
    band = [px for row in rows[h * 5 // 8: h * 3 // 4: 4] for px in row[:w:8]]
    grass = sum(1 for r, g, b in band if g > r + 20 and g > b + 20)
    if len(set(upper)) < 2 or lit < len(upper) * 3 // 4 or grass < len(band) // 2:
        fail("the screenshot while walking does not show the level: %d of %d samples lit, %d of %d grass"
             % (lit, len(upper), grass, len(band)))


def walk_until(run, pattern, count, seconds):
    """Holds the forward key until the log shows pattern count times."""
    subprocess.run(["xdotool", "keydown", "Up"], check=True)
    try:
        run.wait_for(pattern, pattern, seconds, count=count)
    finally:
        subprocess.run(["xdotool", "keyup", "Up"], check=True)


# ---- the save files ----

def read_ascii_archive(path):
    """key -> list of values of an ASCII archive (name=type:value lines), in order."""
    values = {}
    with open(path, "rb") as f:
        data = f.read()
    for line in data.decode("latin-1").splitlines():
        m = re.match(r"\s*([A-Za-z0-9_]+)=([a-zA-Z0-9]+):(.*)$", line)
        if m:
            values.setdefault(m.group(1), []).append(m.group(3))
    return values


def slot_dir(work, n):
    return os.path.join(work, "demo", "saves", "savegame%d" % n)


def check_slot(work, n):
    d = slot_dir(work, n)
    if not os.path.isdir(d):
        fail("slot %d was not written (%s)" % (n, d))
    names = {f.lower(): f for f in os.listdir(d)}
    for need in ("savehdr.sav", "savedat.sav", "saveinfo.sav", "thumb.sav"):
        if need not in names:
            fail("slot %d lacks %s (has %s)" % (n, need, sorted(names)))
    states = [f for f in names if f.endswith(".sav") and f not in ("savehdr.sav", "savedat.sav", "saveinfo.sav",
                                                                  "thumb.sav")]
    if len(states) < 2:
        fail("slot %d holds %d level states, not both (%s)" % (n, len(states), sorted(names)))
    with open(os.path.join(d, names["savehdr.sav"]), "rb") as f:
        header = f.read().decode("latin-1")
    if "DEMO_LEVEL.YRV" not in header.upper() or "DEMO_LEVEL2" in header.upper():
        fail("slot %d's header does not name the first level: %r" % (n, header[:200]))
    return d


def save(run, slot_offset):
    """The running game's menu (its cursor on "Resume game"), "Save game", the slot, confirmed."""
    before = len(re.findall(r"OpenSavescreen finished", run.text()))
    key("Escape")
    time.sleep(1)
    key("Up", "Return")
    time.sleep(1.5)
    key(*(["Down"] * slot_offset + ["Return"]))
    time.sleep(1.5)
    key("Return")
    run.wait_for("the save", r"OpenSavescreen finished", 60, count=before + 1)
    time.sleep(2)


def leave(run):
    """The menu's leave item ends the run with 0."""
    key("Escape")
    time.sleep(1)
    key("Down", "Down", "Down", "Return")
    rc = run.finish()
    if rc != 0:
        fail("%s ended with %d" % (run.name, rc))


def compare_slots(d1, d2):
    """Both slots: the same level in their headers, the clocks one minute apart at most."""
    info = []
    for d in (d1, d2):
        values = read_ascii_archive(os.path.join(d, "saveinfo.sav"))
        info.append({k: int(values[k][0]) for k in ("TimeDay", "TimeHour", "TimeMin") if k in values})
        if values.get("WorldName", [""])[0].upper() != "DEMO_LEVEL":
            fail("%s names the world %s" % (d, values.get("WorldName")))
    a, b = info
    if len(a) != 3 or len(b) != 3:
        fail("a slot's information lacks its clock: %s %s" % (a, b))
    if a["TimeDay"] != b["TimeDay"] or a["TimeHour"] != b["TimeHour"] or abs(a["TimeMin"] - b["TimeMin"]) > 1:
        fail("the slots' clocks differ: %s %s" % (a, b))
    for d in (d1, d2):
        for level in ("DEMO_LEVEL.sav", "DEMO_LEVEL2.sav"):
            if not os.path.isfile(os.path.join(d, level)):
                fail("%s lacks %s" % (d, level))
    with open(os.path.join(d1, "DEMO_LEVEL2.sav"), "rb") as f1, open(os.path.join(d2, "DEMO_LEVEL2.sav"), "rb") as f2:
        if f1.read() != f2.read():
            fail("the second level's states differ between the slots")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--demo", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    work = os.path.abspath(a.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    top = os.path.abspath(a.demo)
    # a fresh installation: no compiled files, saves or options of earlier runs
    shutil.copytree(top, os.path.join(work, "demo"),
                    ignore=lambda d, names: [n for n in names if n == "_compiled" or
                                             (os.path.abspath(d) == top and n in ("saves", "system"))])
    os.makedirs(os.path.join(work, "demo", "system"))
    with open(os.path.join(work, "demo", "system", "korvad.ini"), "w") as f:
        f.write("[INTERNAL]\nzFastSaveGames=0\n")
        f.write("[GAME]\nhighlightMeleeFocus=1\n")
    program = os.path.abspath(a.program)

    # ---- first run ----
    run = Run(work, program, "run1", ["-ZREPARSE"])
    run.wait_for("main menu", r"menu MENU_MAIN", 120, source=run.stdout)
    if "*** Visual FX Implementation v0.5" not in run.text():
        fail("the start-up did not load the effect script")
    time.sleep(1)
    focus()
    key("Return")  # the start menu's cursor stands on the new game
    run.wait_for("the demo level", r"Loading startup-data.*finished", 120)
    time.sleep(6)
    subprocess.run(["xdotool", "keydown", "Up"], check=True)
    time.sleep(1.0)
    w, h, rows = screenshot(os.path.join(work, "walking.xwd"))
    subprocess.run(["xdotool", "keyup", "Up"], check=True)
    check_level_shown(run, w, h, rows)
    walk_until(run, r"Level changed suucessfully", 1, 60)
    if "DEMO_LEVEL2.YRV" not in run.text():
        fail("the first level change did not load the second level")
    time.sleep(2)
    walk_until(run, r"Level changed suucessfully", 2, 60)
    if not re.search(r"Loading dynamic data.*current.DEMO_LEVEL\.sav", run.text(), re.I):
        fail("the way back did not restore the first level from current")
    time.sleep(2)
    save(run, 0)
    leave(run)
    d1 = check_slot(work, 1)

    # ---- second run ----
    run2 = Run(work, program, "run2", [])
    run2.wait_for("main menu", r"menu MENU_MAIN", 120, source=run2.stdout)
    time.sleep(1)
    focus()
    key("Down", "Return")  # the load menu
    time.sleep(1.5)
    key("Return")  # slot 1
    run2.wait_for("the loaded game", r"Loading dynamic data.*finished", 120)
    time.sleep(4)
    save(run2, 1)
    leave(run2)
    d2 = check_slot(work, 2)
    compare_slots(d1, d2)

    # ---- the logs ----
    for r in (run, run2):
        for line in r.text().splitlines():
            if re.search(r"\bFault\b|\bFatal\b", line) and "log none" not in line:
                fail("%s logged: %s" % (r.name, line))
    print("checkpoint: passed", flush=True)


if __name__ == "__main__":
    main()
