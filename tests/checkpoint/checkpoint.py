#!/usr/bin/env python3
"""The checkpoint: plays the built program twice on a copy of demo/ with the options the demo
ships (system/korvad.ini.default: the English keyboard, the demo level for a new game) under an X
server (run it with xvfb-run -a), only through keys sent with xdotool, and checks what the player
sees (screenshots) and the files it leaves (read by archive_reader).

  first run:  the main menu's new game: the opening scene starts on Aldo; the action key five
              times takes the map, the torch and the gold ahead of the start, TAB opens the
              inventory: a screenshot shows its grid with the rendered items over the right half
              under its title, ESCAPE closes it; the map key opens the map (a screenshot shows
              its parchment in the middle), Return closes it; the scene plays when the hero walks into its trigger, its
              camera path's first view is drawn (a screenshot), it plays to its end (the player's
              bars back); a step back brings Aldo, who greeted him, into the hero's focus, his
              name shown, where the action key speaks to him: his dialogue's choice box, its
              choices and the trade screen (his goods bought, the hero's torch sold
              to him across the grids and bought back), the farewell; a screenshot while the
              hero walks; holding the forward key
              walks him along the path into the gate until the loading screen shows, and the
              second level is drawn; there the
              action key takes Aldo's key, the walk east ends at the barn door, which the key
              opens (its name in focus, its planks leaving the doorway); the bed by the north
              wall sleeps the hero until the morning (its name in focus, the scripts' line on
              screen); the chest by the door opens (its grid on the left under its title beside
              the hero's inventory), its rune and gold are taken and Escape shuts it; beside it the
              fire place burns (its flames on screen), and the action key on its name in focus puts
              it out (the flames gone) and lights it again (the flames back); the sword is
              equipped in
              the inventory, at the ladder's foot (its name in focus) the save menu writes slot 6
              under the name "ladder", the ladder climbed to the loft, where the crawler is fought with the
              sword (the action key held, the forward key tapped, a short turn between the rounds)
              to its death cry; a save (slot 8) tells where the fight left the hero, a turn and
              steps to the loft's chest bring its name into focus, it opens and Aldo's tools are
              taken; down the ladder by the action key and Down, the walk goes on
              east through the barn into the first level (its loading screen),
              restored from "current": a screenshot shows the level around him and no air bar; down
              the path to the level of Aldo's field, where a save (slot 9) tells where the walk
              left the hero and where Aldo works, a turn to him and steps up to him (his health
              bar shown), his dialogue's choice box and "Here are your tools." by the choice keys;
              the journal lists "Aldo's Tools" among the done tasks, none among the current ones;
              round the hut's south side to beyond its south-west corner, where a save (slot 10)
              tells where the walk left the hero, and to Bran at its door, his
              name in focus, where the action key, his choice box and the choice keys bring his line
              of the tools brought back into the subtitle box; the save menu writes slot
              1 under the name "mysave", typed; the status screen's typed phrase switches test mode
              on, F2 opens the console, "ZRMODE WIRE" draws the field as lines and "ZRMODE MAT"
              as grass again; "KILL" there kills Bran in focus and "SET TIME 23 0" brings the night
              (the frame darker), the save menu writes slot 5: the clock at eleven at night, Aldo in
              his bed in the hut and Bran back alive; the
              menu's leave item ends the run with 0
  second run: the load menu lists "mysave" and loads slot 1: the same screenshot check, the
              journal's done tasks list "Aldo's Tools" again; the save menu at once writes slot 2;
              the menu's new game in the same run starts and plays the opening scene again,
              Escape cancels it; on north-east between the tower and the pool to its north end,
              down its steps: the hero wades in and swims at the surface (no air bar; slot 3:
              swimming at the surface, the new game's history holding the scene once), and the
              jump key dives him (the air bar shown; slot 4: diving under the surface);
              the game's menu loads slot 6: the fire-bolt rune equipped in the inventory, the
              ladder climbed, the magic key draws the rune (the mana bar shows), rounds of the
              action key held and the forward key tapped cast its bolts at the crawler in focus, a
              short turn between (the bar shortened), to its death cry; slot 7 holds the crawler
              dead and the hero's mana spent on bolts; the window's close button ends the run with 0, the options written
  then:       both slots name the first level and hold both level states and the global data;
              their heroes agree (position within 1 cm, heading within 0.5 degree, attributes
              equal) and their clocks, and their packed inventories hold the torch, the map and
              the gold the trade and Aldo's pay left him and not the tools; their second levels
              hold the barn door unlocked, the fire place by it lit (its burning tree kept out of the
              save), the chest by it and the loft's chest emptied and the
              crawler dead after it fought and fled (the scripts' counts); one night on the bed, the
              clock the next morning and Aldo at his field; the quest log's topic is done and
              "Here are your tools." told;
              both hold the opening scene in the cutscene history, which the second run did not
              start again; their first levels hold the villagers the level's start-up inserted
              once each (the loaded game did not insert them again) and their global data ends
              with the whole guild table holding the start-up's changed attitude; no run logged a
              Fault or Fatal line

It prints a line "demo quest step N: passed (...)" for each step of the demo quest it plays.

checkpoint.py --program build/release/app/korvad --demo demo --work <scratch dir>
"""

import argparse
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import archive_reader  # noqa: E402
import xwd  # noqa: E402

ARGS = ["-zlog:5,s"]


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
            fail("%s: the program did not end when asked to" % self.name)


class Unsettled(Exception):
    pass


_retrying = False
# Where a failure leaves the screen it ended on, for the reader of the log.
_failed_shot = None


def fail(message):
    if _retrying:
        raise Unsettled(message)
    print("checkpoint: FAILED: " + message, flush=True)
    if _failed_shot:
        try:
            with open(_failed_shot, "wb") as f:
                subprocess.run(["xwd", "-root", "-silent"], stdout=f, timeout=20)
            print("checkpoint: the screen at the failure: " + _failed_shot, flush=True)
        except (OSError, subprocess.SubprocessError):
            pass
    sys.exit(1)


def settled(path, check, tries=6, pause=1.0):
    """Screenshots until the check passes: a loaded machine may draw the asked frame late."""
    global _retrying
    for i in range(tries):
        width, height, rows = screenshot(path)
        _retrying = i < tries - 1
        try:
            return check(width, height, rows)
        except Unsettled:
            time.sleep(pause)
        finally:
            _retrying = False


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


# The action key answers a hero standing still: the seconds a walk or a turn takes to end on a
# loaded machine, whose frames the game may count shorter than they took.
STAND = 2.0


def focus():
    subprocess.run(["xdotool", "mousemove", "400", "300"], check=False)


def screenshot(path):
    with open(path, "wb") as f:
        subprocess.run(["xwd", "-root", "-silent"], stdout=f, check=True)
    return xwd.read(path)


def frame(run, width, height):
    """The size of the picture the renderer draws (from the log), within the screen."""
    ports = re.findall(r"XD3D_InitPort: (\d+) x (\d+)", run.text())
    w, h = (int(v) for v in ports[-1]) if ports else (width, height)
    return min(w, width), min(h, height)


def check_level_shown(run, width, height, rows, what="the screenshot while walking"):
    """The level and its sky fill the frame the renderer draws (its size from the log): most of it
    lit and grass below the horizon, not a hero and the bars alone on black."""
    w, h = frame(run, width, height)
    upper = [px for row in rows[: h * 3 // 4: 8] for px in row[:w:8]]
    lit = sum(1 for r, g, b in upper if r + g + b > 60)
    band = [px for row in rows[h * 5 // 8: h * 3 // 4: 4] for px in row[:w:8]]
    grass = sum(1 for r, g, b in band if g > r + 20 and g > b + 20)
    if len(set(upper)) < 2 or lit < len(upper) * 3 // 4 or grass < len(band) // 2:
        fail("%s does not show the level: %d of %d samples lit, %d of %d grass"
             % (what, lit, len(upper), grass, len(band)))


def bar_box(rows, w, h):
    """The health bar in the lower left corner: the box of its red filling, or None."""
    xs, ys = [], []
    for y in range(h * 7 // 8, h):
        for x in range(0, w // 3):
            r, g, b = rows[y][x]
            if r > 150 and g < 80 and b < 80:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def grass(p):
    r, g, b = p
    return g > r + 20 and g > b + 20


def check_around_hero(run, path, what, on_path=True):
    """What the player sees of the hero's place: a few steps south of the gate, facing along the
    path, the path (brown earth, not grass) running from under him to the bottom of the frame in
    its middle, and the grass of the field on either side of it; or (on_path false) on the open
    field, its grass under him and on either side; and no air bar beside the health bar (it
    shows only under water)."""
    width, height, rows = screenshot(path)
    w, h = frame(run, width, height)
    band = range(h * 85 // 100, h * 95 // 100, 4)
    earth = lambda p: not grass(p) and p[0] >= p[1] >= p[2] and p[0] > p[2] + 8
    middle = [rows[y][x] for y in band for x in range(w * 45 // 100, w * 55 // 100, 4)]
    # the path's side of the field by Aldo lies to the south-east, at the right of the bottom
    xs = list(range(0, w * 15 // 100, 4)) + (list(range(w * 85 // 100, w, 4)) if on_path else [])
    sides = [rows[y][x] for y in band for x in xs]
    under = sum(1 for p in middle if (earth(p) if on_path else grass(p)))
    field = sum(1 for p in sides if grass(p))
    if under < len(middle) * 9 // 10 or field < len(sides) * 8 // 10:
        fail("%s: the hero does not stand %s: %d of %d samples below him %s, %d of %d beside it grass (%s)"
             % (what, "on the path through the field" if on_path else "on the field", under, len(middle),
                "earth" if on_path else "grass", field, len(sides), path))
    # the air bar: the health bar's frame again, in the middle of the bottom
    box = bar_box(rows, w, h)
    if box is None:
        fail("%s: no health bar in the lower left corner (%s)" % (what, path))
    x0, y0, x1, y1 = box
    bw = x1 - x0 + 1
    ax0 = (w - bw) // 2
    health = [rows[y][x] for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)]
    air = [rows[y][x] for y in range(y0, y1 + 1) for x in range(ax0, ax0 + bw)]
    filled = sum(1 for r, g, b in air if b > 120 and b > r + 40)
    same = sum(1 for p, q in zip(health, air) if sum(abs(a - c) for a, c in zip(p, q)) < 24)
    if filled > len(air) // 3 or same > len(air) // 2:
        fail("%s: the air bar is shown (%d of %d samples blue, %d like the health bar; %s)"
             % (what, filled, len(air), same, path))
    return under, field


def check_camera_path(run, width, height, rows, path):
    """The opening scene's camera over the field: no health bar (a cutscene hides the player's
    bars), and from above, behind the hero, the path seen running from the bottom of the frame up
    to the gate at the far wall: earth in the bottom band's left half and again in a narrow band
    around the middle just below the horizon, grass beside it."""
    w, h = frame(run, width, height)
    if bar_box(rows, w, h) is not None:
        fail("the opening scene's first view shows the health bar: the player's view, not the camera path (%s)" % path)
    earth = lambda p: not grass(p) and p[0] >= p[1] >= p[2] and p[0] > p[2] + 20
    near_band = [rows[y][x] for y in range(h * 90 // 100, h * 96 // 100, 2) for x in range(w // 5, w // 2, 4)]
    far_band = [rows[y][x] for y in range(h * 44 // 100, h * 48 // 100, 2) for x in range(w * 2 // 5, w // 2, 2)]
    beside = [rows[y][x] for y in range(h * 44 // 100, h * 48 // 100, 2) for x in range(w * 3 // 5, w * 4 // 5, 4)]
    near_path, far_path = sum(map(earth, near_band)), sum(map(earth, far_band))
    field = sum(map(grass, beside))
    if near_path < len(near_band) // 3 or far_path < len(far_band) // 10 or field < len(beside) * 6 // 10:
        fail("the opening scene's first view does not show the path over the field from above: %d of %d samples "
             "earth at the bottom, %d of %d towards the gate, %d of %d grass beside it (%s)"
             % (near_path, len(near_band), far_path, len(far_band), field, len(beside), path))
    return near_path, far_path


# The item grids as the inventory view draws them in an 800 x 600 frame: five columns of four
# cells 70 pixels apart from the top left corner of the first, each cell with a 4-pixel frame of
# the grid's colour (the selected cell's lighter); the hero's grid on the right, a chest's or a
# trader's on the left. Above each grid its title box (the chest's name, the hero's gold) with
# a light edge along its top.
GRID_RIGHT, GRID_LEFT, GRID_TOP, GRID_CELL, GRID_COLUMNS, GRID_ROWS = 410, 40, 109, 70, 5, 4
GRID_FRAME, GRID_SELECTED = (112, 96, 71), (247, 231, 173)
TITLE_BOX_RIGHT, TITLE_BOX_LEFT, TITLE_BOX_TOP, TITLE_BOX_BOTTOM, TITLE_BOX_WIDTH = 620, 40, 65, 98, 138


def near(p, q, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, q))


def grid_cells_drawn(run, width, height, rows, left):
    """How many of the grid's cells show its frame where the view draws it (both side edges and
    the top edge in the grid's colour) around an inside of another colour (just within the
    frame; the cells are translucent, the level shows through)."""
    w, h = frame(run, width, height)
    sx, sy = w / 800.0, h / 600.0
    framed = lambda x, y: near(rows[int(y * sy)][int(x * sx)], GRID_FRAME) or near(
        rows[int(y * sy)][int(x * sx)], GRID_SELECTED)
    cells = 0
    for r in range(GRID_ROWS):
        for c in range(GRID_COLUMNS):
            x0, y0 = left + GRID_CELL * c, GRID_TOP + GRID_CELL * r
            edges = all(framed(x0 + 1, y0 + d) and framed(x0 + GRID_CELL - 3, y0 + d) and framed(x0 + d, y0 + 1)
                        for d in (20, 35, 50))
            inside = rows[int((y0 + 35) * sy)][int((x0 + 8) * sx)]
            if edges and not near(inside, GRID_FRAME) and not near(inside, GRID_SELECTED):
                cells += 1
    return cells


def title_box_text(run, width, height, rows, left):
    """The light top edge of a grid's title box and the white glyph pixels of the text in it."""
    w, h = frame(run, width, height)
    sx, sy = w / 800.0, h / 600.0
    edge = sum(1 for x in range(left + 4, left + TITLE_BOX_WIDTH - 4)
               if min(rows[int(TITLE_BOX_TOP * sy)][int(x * sx)]) > 120)
    glyphs = sum(1 for y in range(int((TITLE_BOX_TOP + 4) * sy), int((TITLE_BOX_BOTTOM - 3) * sy))
                 for x in range(int((left + 4) * sx), int((left + TITLE_BOX_WIDTH - 4) * sx))
                 if min(rows[y][x]) > 200)
    return edge, glyphs


def check_grid_shown(run, width, height, rows, path, left, what, beside=False):
    """A grid whose cells all show their frames (beside a chest's or a trader's grid the hero's
    first row, the one the keys are not in, is drawn without them) under its title box."""
    cells = grid_cells_drawn(run, width, height, rows, left)
    if cells < GRID_COLUMNS * (GRID_ROWS - 1 if beside else GRID_ROWS):
        fail("%s is not drawn: %d of its %d cells show their frames where the view draws them (%s)"
             % (what, cells, GRID_COLUMNS * GRID_ROWS, path))
    box = TITLE_BOX_LEFT if left == GRID_LEFT else TITLE_BOX_RIGHT
    edge, glyphs = title_box_text(run, width, height, rows, box)
    if edge < (TITLE_BOX_WIDTH - 8) * 3 // 4 or glyphs < 20:
        fail("%s has no title box above it: %d of %d pixels of its top edge light, %d white glyph pixels in it (%s)"
             % (what, edge, TITLE_BOX_WIDTH - 8, glyphs, path))
    return cells, glyphs


def check_inventory_shown(run, width, height, rows, path, beside=False):
    """The hero's open inventory over the right half of the frame: the frames of its grid's cells
    where the view draws them and above them its title box with the gold in the view's font."""
    return check_grid_shown(run, width, height, rows, path, GRID_RIGHT, "the hero's inventory grid", beside)


def check_chest_shown(run, width, height, rows, path):
    """An open chest: its grid's cell frames over the left half of the frame under its title box
    with its name, and the hero's inventory beside it on the right."""
    cells, glyphs = check_grid_shown(run, width, height, rows, path, GRID_LEFT, "the chest's grid")
    check_inventory_shown(run, width, height, rows, path, beside=True)
    return cells, glyphs


def packed_of(d):
    """The pack string of the hero's inventory in the first level's state of a slot."""
    path = slot_file(d, "DEMO_LEVEL.sav")
    arc = archive_reader.read(path)
    hero = arc.select("VobTree/oCNpc[player=1]") or arc.select("oCNpc[npcInstance=PC_HERO]")
    if hero is None:
        fail("%s holds no hero" % path)
    packed = hero.value("packed")
    if packed is None:
        # BINARY: the entry's bare string among the character's later entries, behind its length
        # (the bytes of a float may look like an entry too)
        c = hero.content
        packed = ""
        for m in re.finditer(rb"[A-Z][A-Z0-9_]*:\d+E?(?:,[A-Z][A-Z0-9_]*:\d+E?)*", c):
            if m.start() >= 4 and int.from_bytes(c[m.start() - 4:m.start()], "little") == len(m.group(0)):
                packed = m.group(0).decode("latin-1")
                break
    return packed


def field_band(run, path):
    """The field below the horizon in a screenshot: its samples and how many of them are grass."""
    width, height, rows = screenshot(path)
    w, h = frame(run, width, height)
    band = [px for row in rows[h * 5 // 8: h * 3 // 4: 4] for px in row[:w:8]]
    return band, sum(1 for r, g, b in band if g > r + 20 and g > b + 20)


def console_step(run, work):
    """The status screen opened by its key, the test-mode phrase typed on it and the screen
    closed; in test mode F2 opens the console, where "ZRMODE WIRE" turns the field into lines over
    the background and "ZRMODE MAT" brings the grass back; F2 closes the console."""
    band, before = field_band(run, os.path.join(work, "console-before.xwd"))
    if before < len(band) // 4:
        fail("the field shows no grass before the console (%d of %d samples)" % (before, len(band)))
    key("b")
    time.sleep(1.5)
    key(*list("tinkertime"))
    key("b")
    time.sleep(1.5)
    key("F2")
    time.sleep(1.0)
    # the console completes a word once its start is unique: "zrm" becomes "zrmode ", "wi" "wire "
    key("z", "r", "m", "w", "i", "Return")
    time.sleep(1.5)
    band, wire = field_band(run, os.path.join(work, "console-wire.xwd"))
    if wire > before // 3 or len(set(band)) < 2:
        fail("\"ZRMODE WIRE\" did not draw the field as lines: %d of %d samples grass (%d before), %d colours"
             % (wire, len(band), before, len(set(band))))
    key("z", "r", "m", "m", "Return")
    time.sleep(1.5)
    band, back = field_band(run, os.path.join(work, "console-mat.xwd"))
    if back < before * 2 // 3:
        fail("\"ZRMODE MAT\" did not bring the grass back: %d of %d samples (%d before)" % (back, len(band), before))
    console_help_and_keys(run, work)
    key("F2")
    time.sleep(1.0)
    return before, wire, back


def brightness(run, path):
    """The mean brightness (0 to 765) of the frame the renderer draws, above the status bars."""
    width, height, rows = screenshot(path)
    w, h = frame(run, width, height)
    samples = [px for row in rows[: h * 7 // 8: 8] for px in row[:w:8]]
    return sum(map(sum, samples)) / float(len(samples))


def night_step(run, work):
    """In test mode F2 opens the console, where "KILL" kills Bran, the character in focus (the
    game logs his coming back in two game hours), and "SET TIME 23 0" (typed as the console
    completes its words: "set" becomes "set ", "ti" "time ") puts the clock at eleven at night; F2
    closes the console: the level the hero stands in is dark. Gives its brightness by day and at
    night."""
    day = brightness(run, os.path.join(work, "day.xwd"))
    key("F2")
    time.sleep(1.0)
    key("k", "i", "l", "l", "Return")
    run.wait_for("Bran's death by the console", r"U: NPC: Respawning NPC SHEPHERD_BRAN in 2 gamehours", 10)
    time.sleep(1.0)
    key("s", "e", "t", "t", "i", "2", "3", "space", "0", "Return")
    time.sleep(1.0)
    key("F2")
    time.sleep(2.0)
    shot = os.path.join(work, "night.xwd")

    def dark(width, height, rows):
        night = brightness(run, shot)
        if night > day * 2 / 3:
            fail("\"SET TIME 23 0\" did not bring the night: the frame's brightness %.0f, by day %.0f (%s)"
                 % (night, day, shot))
        return night
    return day, settled(shot, dark)


def console_lines(run, path):
    """The wide text lines the open console shows (its window at the top of the frame): runs of
    rows holding light glyph pixels whose text spans more than a third of the frame."""
    width, height, rows = screenshot(path)
    w, h = frame(run, width, height)
    spans = []
    for y in range(0, h // 5):
        xs = [x for x in range(w) if min(rows[y][x]) > 190]
        spans.append((min(xs), max(xs)) if xs else None)
    lines, wide, first, last = 0, 0, w, -1
    for span in spans + [None]:
        if span:
            first, last = min(first, span[0]), max(last, span[1])
        elif last >= 0:
            lines += 1
            wide += last - first > w // 3
            first, last = w, -1
    return lines, wide


def level_below_console(run, path):
    """The samples of the level below the console's window."""
    width, height, rows = screenshot(path)
    w, h = frame(run, width, height)
    return [rows[y][x] for y in range(h // 4, h * 7 // 8, 6) for x in range(w // 8, w * 7 // 8, 6)]


def console_help_and_keys(run, work):
    """In the open console HELP lists the commands in its window (several lines, not the one line
    of an unknown command), and a key held there that turns the hero in play ("e") goes to the
    console alone: the level below the window stays as it was."""
    before = level_below_console(run, os.path.join(work, "console-still.xwd"))
    key("e", hold=1.2)
    time.sleep(1.0)
    after = level_below_console(run, os.path.join(work, "console-typed.xwd"))
    moved = changed(before, after)
    if moved > len(before) // 10:
        fail("a key typed into the console moved the hero: %d of %d samples of the level changed"
             % (moved, len(before)))
    key("Delete")  # the typed line cleared
    key("h", "e", "l", "p", "Return")
    time.sleep(1.5)
    lines, wide = console_lines(run, os.path.join(work, "console-help.xwd"))
    if wide < 2:
        fail("HELP did not list the commands in the console: %d of its %d text lines span a third of the frame"
             % (wide, lines))
    return moved, wide


# The loading screen of a level change in an 800 x 600 frame: the light top edge of its progress
# bar at the top right (lighter over the filled part), the bar's orange filling, the level's name
# in large yellow letters.
LOADING_BAR_EDGE, LOADING_BAR_X, LOADING_BAR_FILL_Y, LOADING_TITLE = 75, (470, 740), 90, (150, 225)
LOADING_BAR_EDGES = ((148, 125, 99), (74, 60, 49))


def loading_screen(rows, w, h):
    """The loading screen in a frame of w x h: its progress bar's edge and filling and the yellow
    name of the level being loaded."""
    sx, sy = w / 800.0, h / 600.0
    xs = range(int(LOADING_BAR_X[0] * sx), int(LOADING_BAR_X[1] * sx), 4)
    edge = sum(1 for x in xs if any(near(rows[int(LOADING_BAR_EDGE * sy)][x], c, 16) for c in LOADING_BAR_EDGES))
    fill = sum(1 for x in xs if (lambda p: p[0] > 190 and 110 < p[1] < 165 and p[2] < 60)(
        rows[int(LOADING_BAR_FILL_Y * sy)][x]))
    title = sum(1 for y in range(int(LOADING_TITLE[0] * sy), int(LOADING_TITLE[1] * sy), 2)
                for x in range(w // 8, w * 7 // 8, 2) if rows[y][x][0] > 220 and 170 < rows[y][x][1] < 215
                and rows[y][x][2] < 100)
    return edge >= len(xs) * 3 // 4 and fill > 0 and title > 50


def grass_below(rows, w, h):
    """The share of grass in the band of a w x h frame below the hero's feet (the field's, which
    the second level does not have)."""
    band = [rows[y][x] for y in range(h * 85 // 100, h * 95 // 100, 4) for x in range(0, w, 8)]
    return sum(map(grass, band)) / float(len(band))


def walk_through_level_change(run, work, what, seconds, field):
    """Holds the forward key until the level change the hero walked into shows: its loading
    screen, or (a short load may come and go between two looks) the game's view of the other
    level, the field's grass below him if field, none if not; at most seconds. Then, no key
    pressed, until the game's view of that level is back: the loading screen gone, the hero's
    health bar in the lower left. Gives the seconds walked. Each look reads only the rows of the
    screenshot it needs, so that the hero walks on little after the change."""
    view = os.path.join(work, "arrived.xwd")
    width, height, _ = screenshot(view)
    w, h = frame(run, width, height)

    def look():
        with open(view, "wb") as f:
            subprocess.run(["xwd", "-root", "-silent"], stdout=f, check=True)
        top = xwd.read(view, 0, h * 2 // 5)[2]
        bottom = xwd.read(view, h * 85 // 100, h)[2]
        loading = loading_screen(top, w, h)
        arrived = (not loading and bar_box(bottom, w, h) is not None
                   and (grass_below(bottom, w, h) > 0.3) == field)
        return loading, arrived

    walked = time.time()
    subprocess.run(["xdotool", "keydown", "Up"], check=True)
    try:
        while not any(look()):
            if time.time() - walked > seconds:
                fail("%s: no level change within %d s of the walk (%s)" % (what, seconds, view))
    finally:
        subprocess.run(["xdotool", "keyup", "Up"], check=True)
    walked = time.time() - walked
    end = time.time() + 180
    while not look()[1]:
        if time.time() > end:
            fail("%s: the game's view of the new level did not come after its loading screen (%s)" % (what, view))
        time.sleep(0.5)
    return walked


# ---- the save files ----

def slot_dir(work, n):
    return os.path.join(work, "demo", "saves", "savegame%d" % n)


def check_slot(work, n):
    d = slot_dir(work, n)
    if not os.path.isdir(d):
        fail("slot %d was not written (%s)" % (n, d))
    names = {f.lower(): f for f in os.listdir(d)}
    for need in ("savehdr.sav", "savedat.sav", "saveinfo.sav", "thumb.sav", "demo_level.sav", "demo_level2.sav"):
        if need not in names:
            fail("slot %d lacks %s (has %s)" % (n, need, sorted(names)))
    with open(os.path.join(d, names["savehdr.sav"]), "rb") as f:
        header = f.read().decode("latin-1")
    if "DEMO_LEVEL.YRV" not in header.upper() or "DEMO_LEVEL2" in header.upper():
        fail("slot %d's header does not name the first level: %r" % (n, header[:200]))
    return d


def slot_file(d, name):
    for f in os.listdir(d):
        if f.lower() == name.lower():
            return os.path.join(d, f)
    fail("%s lacks %s" % (d, name))


def slot_stamp(work, n):
    """The slot's folder as it stands once a save has put it in place (none while a save's files
    are still written aside)."""
    d = slot_dir(work, n)
    if not os.path.isdir(d) or os.path.exists(d + ".tmp~"):
        return None
    st = os.stat(d)
    return st.st_ino, st.st_mtime_ns


def save(run, slot_offset, name=None):
    """The running game's menu (its cursor on "Resume game"), "Save game", the slot; with a name
    the slot's text is cleared and the name typed; RETURN saves. Back once the game has put the
    slot's files in place."""
    slot = slot_offset + 1
    stamp = slot_stamp(run.work, slot)
    before = len(re.findall(r"OpenSavescreen finished", run.text()))
    key("Escape")
    time.sleep(1)
    key("Up", "Return")
    time.sleep(1.5)
    key(*(["Down"] * slot_offset + ["Return"]))
    time.sleep(1.5)
    if name:
        key(*(["BackSpace"] * 12))
        key(*list(name))
    key("Return")
    run.wait_for("the save", r"OpenSavescreen finished", 60, count=before + 1)
    end = time.time() + 60
    while slot_stamp(run.work, slot) in (None, stamp):
        if time.time() > end:
            fail("%s: the save did not put slot %d in place within 60 s" % (run.name, slot))
        time.sleep(0.25)
    time.sleep(1)


def leave(run):
    """The menu's leave item ends the run with 0."""
    key("Escape")
    time.sleep(1)
    key("Down", "Down", "Down", "Return")
    rc = run.finish()
    if rc != 0:
        fail("%s ended with %d" % (run.name, rc))


def close_window(run, work):
    """The window's close button, as a window manager presses it (WM_DELETE_WINDOW): the run
    ends with 0 as by the leave item, its options written."""
    import ctypes
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    windows = subprocess.run(["xdotool", "search", "--pid", str(run.proc.pid)], capture_output=True,
                             text=True).stdout.split()
    if not windows:
        fail("%s: no window to close" % run.name)
    display = x.XOpenDisplay(None)
    if not display:
        fail("no X display to send the close request on")
    for w in windows:
        e = Event()
        e.xclient.type = 33  # ClientMessage
        e.xclient.window = int(w)
        e.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        e.xclient.format = 32
        e.xclient.l[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x.XSendEvent(display, int(w), 0, 0, ctypes.byref(e))
    x.XFlush(display)
    x.XCloseDisplay(display)
    rc = run.finish()
    if rc != 0:
        fail("%s ended with %d after its close button" % (run.name, rc))
    with open(os.path.join(work, "demo", "system", "korvad.ini"), errors="replace") as f:
        if "gameAbnormalExit=0" not in f.read():
            fail("%s: the close button did not end the run as the leave item does (options not written)"
                 % run.name)


def hero_of(d, level="DEMO_LEVEL.sav"):
    """The hero's entries in a level's state of a slot (the first level's): position, heading,
    attributes."""
    path = slot_file(d, level)
    try:
        arc = archive_reader.read(path)
    except ValueError as e:
        fail("%s cannot be read: %s" % (path, e))
    hero = arc.select("VobTree/oCNpc[player=1]") or arc.select("oCNpc[npcInstance=PC_HERO]")
    if hero is None or hero.vob is None:
        fail("%s holds no hero (%s mode)" % (path, arc.mode))
    attributes = [hero.value("atr%d" % i) for i in range(8)]
    if None in attributes:
        fail("%s: the hero's attributes are missing: %s" % (path, attributes))
    return hero.vob.position, hero.vob.heading(), attributes, arc.mode


def opening_scene_of(d):
    """The opening scene's entry in the cutscene history of a slot's global data: its runs in the
    current period and whether it may run again."""
    path = slot_file(d, "savedat.sav")
    arc = archive_reader.read(path)
    item = arc.select("zCCSPoolItem[itemName=DEMO_INTRO.CS]")
    if item is None:
        fail("%s holds no history entry of the opening scene (pool of %s)" % (path, arc.value("poolCount")))
    return item.value("numPlayed"), item.value("runBehaviour"), item.value("runBehaviourValue")


def second_new_game_step(run):
    """The running game's menu (its cursor on "Resume game"), "New game" three items above it: a
    new game in the same run starts the opening scene on Aldo again and plays it at its trigger,
    as the first game of the run did; Escape cancels it."""
    scene = r'B: CS "DEMO_INTRO\.CS": '
    started = len(re.findall(scene + "Start new cutscene", run.text()))
    playing = len(re.findall(scene + "Start playing", run.text()))
    cancelled = len(re.findall(r"B: CS: User canceled global cutscene", run.text()))
    loads = len(re.findall(r"Loading startup-data.*finished", run.text()))
    key("Escape")
    time.sleep(1)
    key("Up", "Up", "Up", "Return")
    run.wait_for("the second new game", r"Loading startup-data.*finished", 120, count=loads + 1)
    run.wait_for("the opening scene of the second new game", scene + "Start new cutscene", 30, count=started + 1)
    time.sleep(1.0)
    subprocess.run(["xdotool", "keydown", "Up"], check=True)
    try:
        run.wait_for("the second game's opening scene playing", scene + "Start playing", 20, count=playing + 1)
    finally:
        subprocess.run(["xdotool", "keyup", "Up"], check=True)
    time.sleep(1.0)
    key("Escape")
    run.wait_for("the second game's cancelled scene", r"B: CS: User canceled global cutscene", 20,
                 count=cancelled + 1)
    time.sleep(0.5)


# The field's pool: its water surface and floor (the level's generator).
POOL_X, POOL_Z, POOL_SURFACE, POOL_FLOOR = (1500, 2000), (-500, 500), -30, -400


def air_bar_of(rows, w, h):
    """The air bar in the middle of the bottom, the health bar's twin: how many of its samples are
    filled blue, of how many."""
    box = bar_box(rows, w, h)
    if box is None:
        return 0, 1
    x0, y0, x1, y1 = box
    bw = x1 - x0 + 1
    ax0 = (w - bw) // 2
    air = [rows[y][x] for y in range(y0, y1 + 1) for x in range(ax0, ax0 + bw)]
    return sum(1 for r, g, b in air if b > 120 and b > r + 40), len(air)


# The hero's animation controller in a save (oCAniCtrl_Human::Archive after zCAIPlayer's) and its
# action modes in the water (ANI_ACTION_SWIM, ANI_ACTION_DIVE).
AI_SCHEMA = ["waterLevel:int", "floorY:float", "waterY:float", "ceilY:float", "feetY:float", "headY:float",
             "fallDistY:float", "fallStartY:float", "aiNpc:chunk", "walkMode:int", "weaponMode:int", "wmodeLast:int",
             "wmodeSelect:int", "changeWeapon:bool", "actionMode:int"]
ACTION_SWIM, ACTION_DIVE = 5, 6


def hero_in_water(d):
    """The hero's position and his controller's action mode and water height in the first level's
    state of a slot."""
    path = slot_file(d, "DEMO_LEVEL.sav")
    arc = archive_reader.read(path)
    hero = arc.select("VobTree/oCNpc[player=1]")
    ai = [c for c in hero.chunks() if c.class_name.split(":")[0] == "oCAIHuman"] if hero is not None else []
    if not ai or hero.vob is None:
        fail("%s holds no hero with his controller" % path)
    entries = {e.name: e.value for e in ai[0].decode(AI_SCHEMA, 0)}
    return hero.vob.position, entries["actionMode"], entries["waterY"]


def in_pool(x, z):
    return POOL_X[0] <= x <= POOL_X[1] and POOL_Z[0] <= z <= POOL_Z[1]


def pool_step(run, work, slot):
    """From the opening scene's trigger a turn to the north-east and on between the tower and the
    pool to the grass north of it, a turn south and down the pool's steps: the hero wades in and
    swims at its surface over the deep water: no air bar, and saved into the slot he swims there;
    the jump key dives him under: the air bar shows in the middle of the bottom and, saved into the
    next slot, he dives under its surface above its floor. The new game's cutscene history holds
    the opening scene played once. Gives the scene's runs, the air bar's samples at the surface and
    under it, and where he swam and dived."""
    key("Right", hold=0.43)  # past the tower's corner, clear of the pool's
    key("Up", hold=14)
    key("Right", hold=1.1)  # south-south-east: the pool's steps ahead, clear of its west edge
    key("Up", hold=9)  # down the steps and on into the deep water, clear of them
    time.sleep(1.0)
    swim_shot = os.path.join(work, "swimming.xwd")
    width, height, rows = screenshot(swim_shot)
    w, h = frame(run, width, height)
    surface = air_bar_of(rows, w, h)
    if bar_box(rows, w, h) is None or surface[0] > surface[1] // 10:
        fail("swimming at the pool's surface, %s (%s)" % ("no health bar" if bar_box(rows, w, h) is None else
                                                           "the air bar is shown (%d of %d samples blue)" % surface,
                                                           swim_shot))
    save(run, slot - 1)
    d = slot_dir(work, slot)
    played, behaviour, allowed = opening_scene_of(d)
    if played != 1 or behaviour != 1 or allowed != 1:
        fail("slot %d (the second new game): the opening scene's history is %s runs of behaviour %s (%s allowed), "
             "not once of one" % (slot, played, behaviour, allowed))
    (x, y, z), mode, water = hero_in_water(d)
    if not in_pool(x, z) or mode != ACTION_SWIM or abs(water - POOL_SURFACE) > 5:
        fail("slot %d: the hero waded in is at (%.0f, %.0f, %.0f) in action mode %s by the water at %.0f, not "
             "swimming (%d) in the pool (x %s, z %s) at its surface (%d)"
             % (slot, x, y, z, mode, water, ACTION_SWIM, POOL_X, POOL_Z, POOL_SURFACE))
    swam = (x, y, z)
    key("Alt_L")  # the jump key
    time.sleep(2.0)
    dive_shot = os.path.join(work, "diving.xwd")
    width, height, rows = screenshot(dive_shot)
    w, h = frame(run, width, height)
    air, air_total = air_bar_of(rows, w, h)
    if air < air_total // 3:
        fail("in the pool, no air bar in the middle of the bottom (%d of %d samples blue; %s)"
             % (air, air_total, dive_shot))
    save(run, slot)
    (x, y, z), mode, _ = hero_in_water(slot_dir(work, slot + 1))
    if not in_pool(x, z) or not POOL_FLOOR < y < POOL_SURFACE - 30 or mode != ACTION_DIVE:
        fail("slot %d: the diving hero is at (%.0f, %.0f, %.0f) in action mode %s, not diving (%d) in the pool "
             "(x %s, z %s) under its surface (%d) above its floor (%d)"
             % (slot + 1, x, y, z, mode, ACTION_DIVE, POOL_X, POOL_Z, POOL_SURFACE, POOL_FLOOR))
    return played, surface, (air, air_total), swam, (x, y, z)


def told_infos(d):
    """The names of the infos a slot's global data keeps as told."""
    root = archive_reader.read(slot_file(d, "savedat.sav")).root
    return {str(n).upper() for n, t in zip(root.values("InstName"), root.values("Told")) if t}


def first_rows(run, width, height, rows):
    """The pixels of the first row of cells of the trade screen's left and right containers."""
    w, h = frame(run, width, height)
    y0, y1 = h * 19 // 100, h * 29 // 100
    left = [rows[y][x] for y in range(y0, y1) for x in range(w * 6 // 100, w * 47 // 100)]
    right = [rows[y][x] for y in range(y0, y1) for x in range(w * 53 // 100, w * 94 // 100)]
    return left, right


def check_trade_price(run, width, height, rows, path):
    """The selected good's price beside it: the last row of the information panel under the grids
    holds its label on the left and its value on the right, in the panel's light grey."""
    w, h = frame(run, width, height)
    y0, y1 = h * 87 // 100, h * 94 // 100
    grey = lambda p: min(p) > 180 and max(p) - min(p) < 30
    label = sum(1 for y in range(y0, y1) for x in range(w * 7 // 100, w * 20 // 100) if grey(rows[y][x]))
    value = sum(1 for y in range(y0, y1) for x in range(w * 85 // 100, w * 94 // 100) if grey(rows[y][x]))
    if label < 15 or value < 5:
        fail("the trade screen shows no price beside the selected good: %d label and %d value pixels in the "
             "information panel's last row (%s)" % (label, value, path))
    return label, value


def changed(before, after):
    """How many of the pixels differ clearly between two pictures of a region."""
    return sum(1 for p, q in zip(before, after) if sum(abs(a - b) for a, b in zip(p, q)) > 60)


def check_map_shown(run, width, height, rows, path):
    """The map document in the middle of the frame: the parchment of DEMO_MAP.TGA with its ink,
    path or pond, not the green field behind it."""
    w, h = frame(run, width, height)
    region = [rows[y][x] for y in range(h // 2 - 80, h // 2 + 80, 4) for x in range(w // 2 - 80, w // 2 + 80, 4)]
    parchment = sum(1 for r, g, b in region if r > 185 and 160 < g < 225 and 110 < b < 180 and r > g > b)
    ink = sum(1 for r, g, b in region if (r < 150 and g < 110 and b < 70 and r > b) or (b > r + 40 and b > 130))
    if parchment < len(region) * 6 // 10 or ink < len(region) // 100:
        fail("the map is not shown in the middle of the frame: %d of %d samples parchment, %d ink or water (%s)"
             % (parchment, len(region), ink, path))
    return parchment, ink, len(region)


def map_step(run, work):
    """The map key opens the carried map of the level as a document (the hero reads it), Return
    closes it again."""
    key("m")
    time.sleep(3)
    shot = os.path.join(work, "map.xwd")
    found = settled(shot, lambda w, h, rows: check_map_shown(run, w, h, rows, shot))
    key("Return")
    time.sleep(1.5)
    return found


# Aldo's goods and the trade's prices (demo/data/scripts/content/items/misc.d, constants.d): the
# torch's value, the lockpick's, and what a sold torch fetches (0.3 of its value, rounded).
TORCH_VALUE, LOCKPICK_VALUE, TORCH_SALE = 2, 10, 1
# The gold the hero has at the end: three pieces ahead of the start and ten paid ahead for the
# errand, less what the trade costs him; the chest by the barn door adds five, Aldo's pay for his
# tools twenty (content/story/dia_aldo.d).
GOLD_AHEAD, GOLD_PAID_AHEAD, GOLD_IN_CHEST, ALDO_TOOLS_PAY = 3, 10, 5, 20
HERO_GOLD = (GOLD_AHEAD + GOLD_PAID_AHEAD - TORCH_VALUE - LOCKPICK_VALUE + TORCH_SALE - TORCH_VALUE + GOLD_IN_CHEST
             + ALDO_TOOLS_PAY)


# The dialogue's choice box in an 800 x 600 frame: across the bottom quarter, a frame of its own
# sand colour around a dark inside, the choices in light glyphs.
CHOICE_FRAME, CHOICE_TOP, CHOICE_INSIDE = (198, 178, 123), 451, (20, 465, 780, 590)


def choice_box(run, width, height, rows, path):
    """The dialogue's list of choices at the bottom of the frame: its frame along the top edge and
    both sides, and light glyph pixels of the choices inside it. Gives those pixels."""
    w, h = frame(run, width, height)
    sx, sy = w / 800.0, h / 600.0
    # the frame is a thin line: each sample looks across a few pixels for it
    top = [[rows[y][x] for y in range(int((CHOICE_TOP - 4) * sy), int((CHOICE_TOP + 4) * sy) + 1)] for x in range(0, w, 8)]
    sides = [[rows[y][x] for x in xs] for y in range(int(470 * sy), int(590 * sy), 6)
             for xs in (range(0, int(5 * sx) + 1), range(w - 1 - int(5 * sx), w))]
    # filtered where it is stretched, the line's colour blends with its neighbours by a little
    framed = sum(1 for ps in top + sides if any(near(p, CHOICE_FRAME, 40) for p in ps))
    x0, y0, x1, y1 = CHOICE_INSIDE
    glyphs = sum(1 for y in range(int(y0 * sy), int(y1 * sy)) for x in range(int(x0 * sx), int(x1 * sx), 2)
                 if min(rows[y][x]) > 140)
    if framed < len(top + sides) * 9 // 10 or glyphs < 100:
        fail("no dialogue choice box at the bottom of the frame: %d of %d samples of its frame, %d light glyph "
             "pixels inside (%s)" % (framed, len(top + sides), glyphs, path))
    return glyphs


def talk_to_aldo(run, work):
    """After the opening scene Aldo stands where he greeted the hero, at his right hand just out of
    his focus: four steps back (a tap of the Down key each) bring him into it, his name shown over
    him, within a word's reach, and the action key speaks to him. Gives the time of the action
    key."""
    for _ in range(4):
        key("Down", hold=0.25)
        time.sleep(0.5)
    check_focus_name(run, os.path.join(work, "aldo_name.xwd"), "Aldo")
    key("Control_L")
    return time.time()


def skin(px):
    """The demo's people's faces: a warm brown, red above green above blue by about a third each
    (the walls are greyer, the choice box's frame yellower, the hero's coat redder)."""
    r, g, b = px
    return r >= 70 and 1.25 * g <= r <= 1.75 * g and 1.2 * b <= g <= 1.75 * b


def check_dialogue_face(run, work):
    """While Aldo speaks his greeting the dialogue camera frames a face: skin-coloured pixels of a
    head in the upper half of the frame, in its middle half across, below the subtitle box at the
    top and clear of the choice box at the bottom."""
    shot = os.path.join(work, "dialogue_face.xwd")

    def check(width, height, rows):
        w, h = frame(run, width, height)
        found = [(x, y) for y in range(h // 8, h // 2, 2) for x in range(w // 4, w * 3 // 4, 2) if skin(rows[y][x])]
        if len(found) < 100:
            fail("the dialogue camera shows no face in the upper half of the frame while Aldo speaks: %d skin-coloured "
                 "samples of %d (%s)" % (len(found), (h // 2 - h // 8) // 2 * (w // 4), shot))
        xs, ys = [x for x, _ in found], [y for _, y in found]
        return len(found), (min(xs), min(ys), max(xs), max(ys))

    samples, box = settled(shot, check)
    print("demo dialogue camera: passed (while Aldo speaks a face in the upper half of the frame, clear of the "
          "choice box: %d skin-coloured samples from %s to %s)" % (samples, box[:2], box[2:]), flush=True)


def dialogue_step(run, work):
    """Aldo's dialogue by the action key on him in focus: the greeting plays unasked, the list of
    choices takes the keys, his errand's choice pays the hero ahead, the trade screen sells his
    torch and lockpick into the hero's inventory, then sells the hero's torch back to him (the
    keys cross to the hero's side and back) and buys it again, and closes on Escape; the farewell
    ends the dialogue; the hero stands on the path, facing the gate as he came."""
    started = talk_to_aldo(run, work)
    time.sleep(1)
    check_dialogue_face(run, work)
    # the greeting's two lines, then the list: field, trade, tools, farewell
    time.sleep(max(0.0, 9 - (time.time() - started)))
    shot = os.path.join(work, "choices.xwd")
    settled(shot, lambda w, h, rows: choice_box(run, w, h, rows, shot))
    key("Down", "Down", "Return")  # the tools
    time.sleep(9)  # the question and his answer, then the errand's two choices
    key("Return")  # the first: "I will fetch them."
    time.sleep(14)  # the promise and his long answer with the coin, then the list without the tools
    key("Down", "Return")  # the trade
    time.sleep(9)  # the trade's two lines, then its screen with his goods on the left
    shot = os.path.join(work, "trade.xwd")
    w, h, rows = screenshot(shot)
    check_grid_shown(run, w, h, rows, shot, GRID_LEFT, "Aldo's goods")
    check_inventory_shown(run, w, h, rows, shot, beside=True)
    check_trade_price(run, w, h, rows, shot)
    left, right = first_rows(run, w, h, rows)
    key("Right")  # past his apples (food comes first) to the torch
    time.sleep(0.5)
    key("Control_L")  # the torch, for 2 of the hero's 13 gold pieces
    time.sleep(1)
    key("Control_L")  # the lockpick, now where the torch was, for 10
    time.sleep(1.5)
    shot = os.path.join(work, "bought.xwd")
    w, h, rows = screenshot(shot)
    left2, right2 = first_rows(run, w, h, rows)
    gone, came = changed(left, left2), changed(right, right2)
    if gone < len(left) // 200 or came < len(right) // 50:  # his goods are thin: a pick and a stick
        fail("the purchases changed %d of %d pixels of Aldo's first row and %d of the hero's (%s)"
             % (gone, len(left), came, shot))
    # his apples are left: the right key crosses from the last of his goods to the hero's (the
    # map first, documents before the rest, then the lockpick and the torches by name) and steps
    # on to the torches, the action key sells one; the left key steps back over the lockpick and
    # the map and crosses to his apples, the right key steps on to the torch, the action key buys
    # it again
    for k in ("Right", "Right", "Right", "Control_L", "Left", "Left", "Left", "Right", "Control_L"):
        key(k)
        time.sleep(1)
    key("Escape")
    time.sleep(2)
    if re.search(r"U: INF: Dialogue with Aldo ended", run.text()):
        fail("the dialogue ended with the trade screen")
    key("Up", "Return")  # the last choice: the farewell
    run.wait_for("the farewell", r"U: INF: Dialogue with Aldo ended", 30)
    time.sleep(1)


def journal_row(run, width, height, rows):
    """The first row of the journal's list of current tasks (the log screen's list in the small
    menu font, right of its entries): the columns that hold light glyph pixels (the list's text is
    light grey over the dimmed level), grouped into runs of neighbouring columns, and the number
    of those pixels."""
    w, h = frame(run, width, height)
    x0, x1 = w * 3000 // 8192, w * 7900 // 8192
    y0 = max(0, h * 1300 // 8192 - 4)
    y1 = y0 + max(20, h * 500 // 8192)
    lit = lambda x, y: min(rows[y][x]) > 100
    inked = [x for x in range(x0, x1) if any(lit(x, y) for y in range(y0, y1))]
    glyphs = sum(1 for y in range(y0, y1) for x in range(x0, x1) if lit(x, y))
    runs, last = [], None
    for x in inked:
        if last is None or x != last + 1:
            runs.append([x, x])
        else:
            runs[-1][1] = x
        last = x
    return runs, glyphs


def check_journal_shown(run, width, height, rows, path, title="Aldo's Tools", tasks="current"):
    """The log screen over the level: the first row of its list of current (or done) tasks shows
    the title, one run of glyph columns per character of the small menu font, the widest gap at
    the space."""
    runs, glyphs = journal_row(run, width, height, rows)
    letters = len(title.replace(" ", ""))
    if len(runs) != letters:
        fail("the journal's %s tasks do not show %r: %d runs of glyph columns, not %d (%d glyph pixels; %s)"
             % (tasks, title, len(runs), letters, glyphs, path))
    gaps = [b[0] - a[1] for a, b in zip(runs, runs[1:])]
    space = title.index(" ")  # the glyphs before the first space
    if gaps and max(gaps) != gaps[space - 1]:
        fail("the journal's first row has its widest gap after glyph %d, not after %r (%s)"
             % (gaps.index(max(gaps)) + 1, title[:title.index(" ")], path))
    return len(runs), glyphs


# The log screen in an 800 x 600 frame: its frame's colour along the frame's edges, and the
# highlighted "Current tasks" of its menu in the menu font's yellow.
JOURNAL_FRAME, JOURNAL_ITEM = (151, 120, 71), (30, 95, 170, 112)


def check_journal_open(run, width, height, rows, path):
    """The log screen is drawn: its frame along the left and top edges of the frame and its menu's
    highlighted first item, the current tasks, in yellow glyphs."""
    w, h = frame(run, width, height)
    sx, sy = w / 800.0, h / 600.0
    edge = [rows[y][2] for y in range(0, h, 8)] + [rows[2][x] for x in range(0, w, 8)]
    framed = sum(1 for p in edge if near(p, JOURNAL_FRAME, 12))
    x0, y0, x1, y1 = JOURNAL_ITEM
    yellow = sum(1 for y in range(int(y0 * sy), int(y1 * sy)) for x in range(int(x0 * sx), int(x1 * sx))
                 if rows[y][x][0] > 200 and rows[y][x][1] > 150 and rows[y][x][2] < 110)
    if framed < len(edge) * 9 // 10 or yellow < 60:
        fail("the journal is not drawn: %d of %d samples of its frame along the edges, %d yellow glyph pixels of "
             "its highlighted current tasks (%s)" % (framed, len(edge), yellow, path))
    return framed, yellow


def check_pause_sign(run, path):
    """The pause sign of a screen that pauses the game: "PAUSED" whole at the bottom middle, its
    glyph rows inside the band it is drawn in, nothing of it cut at the frame's edge."""
    width, height, rows = screenshot(path)
    w, h = frame(run, width, height)
    y0, y1 = h * 90 // 100, h - 1
    # the sign's grey glyphs over the dimmed level (the path below is brown, the field green)
    grey = lambda p: min(p) > 90 and max(p) - min(p) < 16
    lit = [y for y in range(y0, y1) if any(grey(rows[y][x]) for x in range(w * 2 // 5, w * 3 // 5))]
    if not lit or lit[0] == y0 or lit[-1] >= h - 2 or len(lit) < 5:
        fail("the pause sign is not whole at the bottom middle: glyph rows %s of the band %d..%d (%s)"
             % ((lit[0], lit[-1]) if lit else "none", y0, y1, path))
    return len(lit)


def journal_step(run, work, name, done=False):
    """The log key opens the journal over the game: the current tasks list "Aldo's Tools" (with
    done, one step down, the done tasks do); the log key closes it again."""
    key("n")  # the log key of the shipped control scheme (as "b" opens the status screen)
    time.sleep(2)
    if done:
        key("Down")
        time.sleep(1.5)
    shot = os.path.join(work, name + ".xwd")
    runs, glyphs = settled(shot, lambda w, h, rows: check_journal_shown(run, w, h, rows, shot,
                                                                         tasks="done" if done else "current"))
    check_pause_sign(run, os.path.join(work, name + "-paused.xwd"))
    key("n")
    time.sleep(1.5)
    return runs, glyphs


def quest_log_of(d):
    """The topic count, the titles and the entry texts of the quest log in a slot's global data."""
    root = archive_reader.read(slot_file(d, "savedat.sav")).root
    return (root.value("LOGMANAGERTOPICCOUNT"), [str(t) for t in root.values("TOPICDESCRIPTION")],
            [str(e) for e in root.values("ENTRYDESCRIPTION")])


# The status of a done topic (zELogTopicStatus_Success).
LOG_SUCCESS = 2


def topic_status_of(d):
    """The statuses of the quest log's topics in a slot's global data."""
    return archive_reader.read(slot_file(d, "savedat.sav")).root.values("TOPICSTATUS")


def script_vars(d, *names):
    """The first elements of the scripts' global variables of those names (upper case) in a slot's
    global data: name to value; a name the slot lacks is missing."""
    entries = archive_reader.read(slot_file(d, "savedat.sav")).root.entries()
    found = {}
    for i, e in enumerate(entries):
        if not re.fullmatch(r"symName\d+", e.name) or str(e.value).upper() not in names:
            continue
        key = "symValue" + e.name[len("symName"):] + "_0"
        for later in entries[i + 1:]:
            if later.name == key:
                found[str(e.value).upper()] = later.value
                break
    return found


def clock_of(d):
    arc = archive_reader.read(slot_file(d, "savedat.sav"))
    return tuple(arc.root.value(k) for k in ("day", "hour", "min"))


def compare_slots(d1, d2):
    """Both slots: the first level in their information, the hero where he was saved (position
    within 1 cm, heading within 0.5 degree, the same attributes), the clocks a minute apart at
    most, the second level's states alike."""
    for d in (d1, d2):
        info = archive_reader.read(slot_file(d, "saveinfo.sav"))
        if str(info.value("oCSavegameInfo/WorldName", "")).upper() != "DEMO_LEVEL":
            fail("%s names the world %s" % (d, info.value("oCSavegameInfo/WorldName")))
    (p1, h1, a1, mode), (p2, h2, a2, _) = hero_of(d1), hero_of(d2)
    apart = max(abs(a - b) for a, b in zip(p1, p2))
    turned = abs((h1 - h2 + 180) % 360 - 180)
    if apart > 1.0 or turned > 0.5 or a1 != a2:
        fail("the heroes of the slots differ: at %s heading %.2f attributes %s, then at %s heading %.2f "
             "attributes %s" % (p1, h1, a1, p2, h2, a2))
    c1, c2 = clock_of(d1), clock_of(d2)
    if None in c1 or c1[:2] != c2[:2] or abs(c1[2] - c2[2]) > 1:
        fail("the slots' clocks differ: %s %s" % (c1, c2))
    with open(slot_file(d1, "DEMO_LEVEL2.sav"), "rb") as f1, open(slot_file(d2, "DEMO_LEVEL2.sav"), "rb") as f2:
        if f1.read() != f2.read():
            fail("the second level's states differ between the slots")
    return p1, h1, mode, apart, turned


# The level start-up's villagers and its change of the guild table (demo/data/scripts/content/
# startup.d, constants.d): the farmers angry with those of no guild; the table holds the attitude
# of guild a towards guild b at b * 62 + a.
VILLAGERS = ("FARMER_ALDO", "SHEPHERD_BRAN")
GIL_NONE, GIL_FARMER, ATT_ANGRY, GUILD_TABLE_BYTES = 0, 2, 1, 62 * 62


def world_life_of(d):
    """A slot's villagers in the first level (instance: how many) and its guild table, which must
    be the global data's last entry."""
    level = archive_reader.read(slot_file(d, "DEMO_LEVEL.sav"))
    npcs = [c.value("npcInstance") for c in level.all() if c.class_name == "oCNpc"]
    entries = archive_reader.read(slot_file(d, "savedat.sav")).root.entries()
    if not entries or entries[-1].name != "guildTable":
        fail("%s does not end with the guild table (last entry %s)" % (d, entries[-1].name if entries else None))
    table = entries[-1].value
    if len(table) != GUILD_TABLE_BYTES:
        fail("%s: the guild table has %d bytes, not %d" % (d, len(table), GUILD_TABLE_BYTES))
    return {v: npcs.count(v) for v in VILLAGERS}, table


# Aldo's place by day: his field's waypoint (the level's generator), where his routine keeps him
# from six in the morning to ten at night (content/npc/farmer.d); the bed wakes the hero at eight.
WP_ALDO_FIELD, ALDO_DAY, BED_WAKE_HOUR = (500, -600), (6, 22), 8
# His bed in the hut, where the routine keeps him at night, and the slot saved at night.
WP_ALDO_BED, NIGHT_SLOT = (-1000, 0), 5


def villagers(d, instance):
    """The hit points and positions of the characters of an instance in a slot's first level."""
    level = archive_reader.read(slot_file(d, "DEMO_LEVEL.sav"))
    return [(c.value("atr0"), c.vob.position) for c in level.all()
            if c.class_name.split(":")[0] == "oCNpc" and c.value("npcInstance") == instance and c.vob is not None]


def aldo_place(d):
    """Aldo's position in a slot's first level."""
    found = villagers(d, "FARMER_ALDO")
    if not found:
        fail("%s holds no Aldo in the first level" % d)
    return found[0][1]


def bran_states(d):
    """The hit points and positions of the shepherds in a slot's first level."""
    return villagers(d, "SHEPHERD_BRAN")


def mob_log(run, pattern):
    return len(re.findall(pattern, run.text()))


def door_planks(run, path):
    """How much of the barn's doorway beside the hero shows the closed door's planks (a brown of
    their own, unlike the barn's inside seen through the open way): a share of the samples in two
    bands left and right of the hero, from his head down to his knees."""
    width, height, rows = screenshot(path)
    w, h = frame(run, width, height)
    xs = list(range(w * 41 // 100, w * 45 // 100, 2)) + list(range(w * 55 // 100, w * 59 // 100, 2))
    band = [rows[y][x] for y in range(h // 4, h * 55 // 100, 4) for x in xs]
    plank = sum(1 for r, g, b in band if 100 <= r <= 175 and 60 <= g <= 125 and 25 <= b <= 85 and r > g > b and r - b > 50)
    return plank / float(len(band))


# The widths of the names shown in focus in the screen font at 800 x 600, in pixels.
LABEL_WIDTHS = {"Barn door": (85, 100), "Chest": (45, 62), "Bed": (26, 40), "Ladder": (55, 72), "Aldo": (30, 46),
                "Fire place": (85, 102), "Bran": (32, 48), "Aldo's chest": (105, 125)}


def check_focus_name(run, path, name):
    """The name of what stands in the hero's focus, drawn over it: its width that of name. A
    loaded machine may draw the frame that shows it a few seconds late: no key is pressed while
    waiting."""
    low, high = LABEL_WIDTHS[name]
    for _ in range(8):
        width = focus_label_width(run, path)
        if low <= width <= high:
            break
        time.sleep(0.5)
    if not low <= width <= high:
        fail("the hero's focus does not show %r: the name drawn is %d pixels wide, not %d to %d (%s)"
             % (name, width, low, high, path))
    return width


def sleep_message(run, path):
    """The widest line of pure white text in the band of the frame where the scripts' screen
    messages stand (around 30 % of its height), in pixels."""
    width, height, rows = screenshot(path)
    w, h = frame(run, width, height)
    widest = 0
    for y in range(h * 26 // 100, h * 36 // 100):
        xs = [x for x in range(w) if min(rows[y][x]) >= 250]
        if xs:
            widest = max(widest, max(xs) - min(xs) + 1)
    return widest


def bed_step(run, work):
    """Before the bed, its name in focus: the action key lays the hero on it and he sleeps until
    the morning: the scripts say so on screen, a line wider than any name in focus; he wakes
    standing."""
    check_focus_name(run, os.path.join(work, "bed.xwd"), "Bed")
    key("Control_L")
    shot = os.path.join(work, "slept.xwd")

    def said(width, height, rows):
        wide = sleep_message(run, shot)
        if wide < frame(run, width, height)[0] // 4:
            fail("the bed's use said nothing on screen: the widest white line in the message band is %d pixels "
                 "(%s)" % (wide, shot))
        return wide

    time.sleep(1.5)
    wide = settled(shot, said)
    time.sleep(1.5)
    return wide


def barn_leg(run, work):
    """The second level from the arrival: the action key takes Aldo's shed key and the sword lying
    ahead; the hero walks east up to a step short of the barn door, where the door's
    name is in his focus, and opens it with the key: its planks leave the doorway. On into the barn
    to the chest by the door, its name in focus: the action key opens it: its grid on the left with
    its title beside the hero's inventory; the action key takes its rune and gold, Escape shuts it.
    The chest leaves the hero before it, facing east, where the fire place beside it is put out and
    lit again (fire_step), which leaves him a step to the left of the chest, facing east."""
    time.sleep(1)  # the level's view is back (walk_through_level_change)
    for _ in range(2):  # the key, then the sword beside it
        key("Control_L")
        time.sleep(2.5)
    key("Up", hold=10.5)  # a step short of the closed door, its name in focus
    time.sleep(1)
    shot = os.path.join(work, "door.xwd")
    check_focus_name(run, shot, "Barn door")
    closed = door_planks(run, shot)
    if closed < 0.6:
        fail("the closed barn door does not fill the doorway before the hero: %.0f%% of its samples planks (%s)"
             % (100 * closed, shot))
    key("Control_L")
    shot = os.path.join(work, "door_open.xwd")

    def door_open(width, height, rows):
        left = door_planks(run, shot)
        if left > 0.1:
            fail("the barn door did not open: %.0f%% of the doorway's samples still planks (%s)" % (100 * left, shot))
        return left

    time.sleep(2)
    opened = settled(shot, lambda w, h, rows: door_open(w, h, rows))
    # the door's use leaves the hero before it, facing east: through the doorway, north to the
    # bed along the north wall
    key("Up", hold=1.6)
    key("Left", hold=0.85)
    key("Up", hold=1.8)
    time.sleep(1)
    slept = bed_step(run, work)
    key("Left", hold=1.7)  # round, south, back to the line of the chest by the door
    key("Up", hold=2.5)
    key("Left", hold=0.85)  # east: the chest ahead
    time.sleep(STAND)
    check_focus_name(run, os.path.join(work, "chest_name.xwd"), "Chest")
    key("Control_L")
    time.sleep(2)
    shot = os.path.join(work, "chest.xwd")
    cells, glyphs = settled(shot, lambda w, h, rows: check_chest_shown(run, w, h, rows, shot))
    for _ in range(7):  # the rune first, then the gold; one press more than before for the rune
        key("Control_L")
        time.sleep(0.4)
    key("Escape")
    time.sleep(1.5)
    fire = fire_step(run, work)
    return cells, glyphs, (closed, opened), slept, fire


def flames(run, path):
    """The fire's flames right of the hero (their orange and yellow, which nothing else in the
    barn shows): how many pixels of the frame's right part have their colour."""
    width, height, rows = screenshot(path)
    w, h = frame(run, width, height)
    return sum(1 for y in range(h // 4, h * 3 // 4) for x in range(w * 9 // 16, w)
               if rows[y][x][0] > 200 and rows[y][x][1] > 90 and rows[y][x][2] < 100
               and rows[y][x][0] - rows[y][x][2] > 130)


def fire_step(run, work):
    """From the chest by the barn door, facing east, a step to the left: the fire place beside the
    chest burns on the right of the view (its flames on screen). Steps to the right take the hero
    before it, its name in focus: the action key puts it out, and from the same place as before
    the flames are gone; back before it, the action key lights it again, and the flames are back.
    Each use leaves him before the fire facing east, and the steps aside keep his heading, so that
    he ends where the step from the chest left him. Gives the flames' pixels lit, out and lit
    again."""
    def burning(name, want):
        shot = os.path.join(work, name + ".xwd")

        def check(width, height, rows):
            seen = flames(run, shot)
            if (seen >= 100) != want:
                fail("the barn's fire place shows %d pixels of flames right of the hero, %s (%s)"
                     % (seen, "not its burning fire" if want else "though it was put out", shot))
            return seen
        return settled(shot, check)

    key("Delete", hold=0.9)  # a step aside from the chest
    time.sleep(1)
    seen = [burning("fire_lit", True)]
    for state, step in ((0, "out"), (1, "lit again")):
        key("Next", hold=2.2)  # to the right, before the fire
        time.sleep(0.5)
        check_focus_name(run, os.path.join(work, "fire_name.xwd"), "Fire place")
        before = mob_log(run, r"U:MI:Set State to %d" % state)
        key("Control_L")
        run.wait_for("the fire place %s" % step, r"U:MI:Set State to %d" % state, 20, count=before + 1)
        time.sleep(2.5)  # he stands up before it
        key("Delete", hold=2.33)  # back beside the chest, where the step from it left him
        time.sleep(1)
        seen.append(burning("fire_" + ("out" if state == 0 else "again"), state == 1))
    return tuple(seen)


def fire_of(d):
    """The barn fire place's state in a slot's second level and whether the slot holds its burning
    vob tree (which a save keeps out)."""
    path = slot_file(d, "DEMO_LEVEL2.sav")
    arc = archive_reader.read(path)
    fire = arc.find(lambda c: c.kind == "object" and c.class_name.split(":")[0] == "oCMobFire" and c.vob is not None
                    and c.vob.name == "BARN_FIRE")
    if fire is None:
        fail("%s holds no fire place BARN_FIRE" % path)
    with open(path, "rb") as f:
        tree = b"FIRE_FLAMES" in f.read()
    return fire.value("state"), tree


def focus_bar(run, path):
    """Whether the health bar of a character in the hero's focus shows at the top middle of the
    frame: a row of its light frame (a brown of its own, unlike the level's, over the bar's whole
    width), whatever the filling (an unconscious character's is nearly empty)."""
    with open(path, "wb") as f:
        subprocess.run(["xwd", "-root", "-silent"], stdout=f, check=True)
    width, height, rows = xwd.read(path, 0, 64)
    w, h = frame(run, width, height)
    edge = lambda p: abs(p[0] - 120) < 8 and abs(p[1] - 100) < 8 and abs(p[2] - 57) < 8
    for y in range(0, min(h // 12, 64)):
        run_length = longest = 0
        for x in range(w // 4, w * 3 // 4):
            run_length = run_length + 1 if edge(rows[y][x]) else 0
            longest = max(longest, run_length)
        if longest > w // 6:
            return True
    return False


def focus_label_width(run, path):
    """The width in pixels of the name the frame shows over what stands in the hero's focus (pure
    white text of the screen font, the rest of the frame holding none), or 0 without one."""
    with open(path, "wb") as f:
        subprocess.run(["xwd", "-root", "-silent"], stdout=f, check=True)
    width, height, rows = xwd.read(path)
    w, h = frame(run, width, height)
    white = {}
    # above the line a refused use shows below the hero; the font's pure white, lighter than the sky
    for y in range(h * 3 // 4):
        xs = [x for x in range(w) if min(rows[y][x]) >= 250]
        if xs:
            white[y] = xs
    if not white:
        return 0
    # the label: the rows of white around the richest one
    top = max(white, key=lambda y: len(white[y]))
    xs = [x for y in range(top - 12, top + 13) for x in white.get(y, [])]
    return max(xs) - min(xs) + 1


# The crawler's death cry: the damage road plays it on the killing blow.
CRAWLER_DEAD = r"SVM_0_DEAD"


# The rounds of the sword's fight: the crawler has fallen after two to four of them in every run
# seen; the rounds after its death strike the air where it stood.
SWORD_ROUNDS = 6


def fight_crawler(run, work):
    """The sword drawn, the crawler fought as a player fights it, by the same keys round after round:
    the action key held (the hero turns to the crawler in his focus, and an unconscious crawler gets
    the finishing blow) and the forward key tapped three times, a blow each; the action key let go
    and a short turn right, should the crawler have got out of his view. Knocked out by its bites,
    the hero stands up again and the same keys go on. After SWORD_ROUNDS rounds its death cry has
    been heard once. Gives the blows and the turns."""
    dead = len(re.findall(CRAWLER_DEAD, run.text()))
    blows = turns = 0
    for _ in range(SWORD_ROUNDS):
        subprocess.run(["xdotool", "keydown", "Control_L"], check=True)
        try:
            for _ in range(3):
                key("Up", hold=0.15)
                time.sleep(0.45)
                blows += 1
            time.sleep(0.5)
        finally:
            subprocess.run(["xdotool", "keyup", "Control_L"], check=True)
        key("Right", hold=0.12)
        turns += 1
        time.sleep(0.2)
    cries = len(re.findall(CRAWLER_DEAD, run.text())) - dead
    if cries != 1:
        screenshot(os.path.join(work, "fight.xwd"))
        fail("after %d rounds of blows (%d blows, %d turns) the crawler's death cry was heard %d times, not once"
             % (SWORD_ROUNDS, blows, turns, cries))
    return blows, turns


# Where the loft's chest stands and how near the hero steps up to it: within arm's reach, beyond
# the crawler's body.
LOFT_CHEST, CHEST_REACH = (1010, 400), 150
# The hero's turn and walk rates (degrees and centimetres a second of a key held), and the turn a
# tap gives beyond its time.
TURN_RATE, TURN_START, WALK_RATE = 100.0, 2.0, 158.0


def face_and_approach(run, hero, heading, target, reach, beyond=1.0):
    """From the hero's place and heading (a save's, or where the last walk was aimed): the left or
    right key held to face the target, the forward key held to come within reach of it (beyond
    times as long where walking on is harmless, as into a wall: a loaded machine's game may walk
    him less). Gives the heading aimed at."""
    dx, dz = target[0] - hero[0], target[1] - hero[2]
    turn = (math.degrees(math.atan2(dx, dz)) - heading + 180) % 360 - 180
    if abs(turn) > TURN_START:
        key("Right" if turn > 0 else "Left", hold=(abs(turn) - TURN_START) / TURN_RATE)
        time.sleep(0.5)
    distance = math.hypot(dx, dz)
    if distance > reach:
        key("Up", hold=beyond * (distance - reach) / WALK_RATE)
    time.sleep(STAND)
    return heading + turn


def loft_leg(run, work):
    """From the chest by the barn door: the sword taken with the key is equipped in the inventory
    (TAB, the action key on it, ESCAPE); east to the foot of the ladder, a turn left to it and the
    action key: the forward key climbs it to the loft and steps off at its top. The crawler rears up
    at the hero there; a step on, a turn towards it, the sword drawn (SPACE), the fight's rounds to
    its death cry (fight_crawler); the sword put away. A save tells where the fight left the hero: a
    turn to the loft's chest and the steps up to it bring its name into focus, the action key opens
    it (its grid shows), takes Aldo's tools, ESCAPE shuts it; down the ladder (down_the_ladder),
    facing east at its foot. Gives the blows and turns of the fight."""
    key("Tab")
    time.sleep(1.5)
    key("Control_L")  # the sword, first in the inventory, is equipped
    time.sleep(1)
    key("Escape")
    time.sleep(1)
    key("Up", hold=2.3)
    time.sleep(1)
    key("Left", hold=0.85)  # the ladder, north of the way through the barn
    time.sleep(0.5)
    key("Up", hold=0.25)  # within arm's reach, not against it: a little aside, it stays in focus
    time.sleep(1)
    check_focus_name(run, os.path.join(work, "ladder_foot.xwd"), "Ladder")
    save(run, LADDER_SLOT - 1, "ladder")  # the rune's fight starts from here, after the pool
    climb_to_loft(run, work)
    key("space")
    time.sleep(2)
    blows, turns = fight_crawler(run, work)
    time.sleep(2)
    key("space")
    time.sleep(2)
    # a save after the fight, as a player keeps one, tells where the fight left the hero
    save(run, AFTER_FIGHT_SLOT - 1, "loft")
    place, heading, _, _ = hero_of(slot_dir(work, AFTER_FIGHT_SLOT), "DEMO_LEVEL2.sav")
    face_and_approach(run, place, heading, LOFT_CHEST, CHEST_REACH)
    grid = os.path.join(work, "loftchest.xwd")
    check_focus_name(run, os.path.join(work, "loftchest_name.xwd"), "Aldo's chest")
    key("Control_L")
    time.sleep(2.5)
    width, height, rows = screenshot(grid)
    cells = grid_cells_drawn(run, width, height, rows, GRID_LEFT)
    if cells != GRID_COLUMNS * GRID_ROWS:
        fail("the loft's chest did not open: %d of its grid's %d cells drawn (%s)"
             % (cells, GRID_COLUMNS * GRID_ROWS, grid))
    key("Control_L")  # Aldo's tools, the chest's one item
    time.sleep(1)
    key("Escape")
    time.sleep(2)
    down_the_ladder(run, work)
    return blows, turns


def climb_to_loft(run, work):
    """At the ladder's foot, its name in focus: the action key mounts it and the forward key climbs
    it to the loft and steps off at its top; a step on away from the loft's edge and a turn towards
    the crawler, which comes from the chest's side."""
    check_focus_name(run, os.path.join(work, "ladder_mount.xwd"), "Ladder")
    climbs = mob_log(run, r"U:MI:Set State to -1")
    key("Control_L")
    time.sleep(2)
    subprocess.run(["xdotool", "keydown", "Up"], check=True)
    try:
        run.wait_for("the top of the ladder", r"U:MI:Set State to -1", 30, count=climbs + 1)
    finally:
        subprocess.run(["xdotool", "keyup", "Up"], check=True)
    key("Up", hold=0.6)  # away from the loft's edge
    key("Right", hold=0.5)


def mana_samples(run, path):
    """The mana bar in the lower right corner (the health bar's twin, shown while a spell is
    drawn): how many of the samples of the frame's lower right corner are its blue filling."""
    width, height, rows = screenshot(path)
    w, h = frame(run, width, height)
    return sum(1 for y in range(h * 7 // 8, h) for x in range(w * 2 // 3, w)
               if rows[y][x][2] > 120 and rows[y][x][2] > rows[y][x][0] + 40)


# The slots of the save at the ladder's foot, before the sword's fight, and of the save after the
# rune's fight.
LADDER_SLOT, RUNE_SLOT, AFTER_FIGHT_SLOT = 6, 7, 8

# The fire-bolt rune's casts the hero's mana pays for (demo/data/scripts/content/npc/pc_hero.d,
# ai/magic.d).
HERO_MANA, BOLT_MANA = 20, 5
# The rounds of the action key and the forward key the rune's fight takes: more than the bolts the
# mana pays for, since a round without the crawler in focus casts none.
RUNE_ROUNDS = 10


def rune_leg(run, work):
    """The menu's load and the game saved at the ladder's foot: the fire-bolt rune, taken from the
    chest by the door, equipped in the inventory (TAB, the right key to it beside the sword, the
    action key, ESCAPE), up the ladder to the loft (climb_to_loft); the magic key 3 draws the rune:
    the mana bar shows, full; round after round the action key held and the forward key tapped,
    which casts a bolt at the crawler when it stands in the hero's focus (the hero turns to it), a
    short turn right between the rounds, should it have got out of his view: the bolts fly and burn
    the crawler to its death cry, the mana bar shortens. Gives the mana bar's samples drawn and at
    the end."""
    key("Escape")
    time.sleep(1)
    key("Up", "Up", "Return")  # from "Resume game" up to "Load game"
    time.sleep(1.5)
    if not re.search(r"Savegame %d found: ladder\b" % LADDER_SLOT, run.text()):
        fail("the load menu does not list slot %d as 'ladder'" % LADDER_SLOT)
    loads = len(re.findall(r"Loading dynamic data.*finished", run.text()))
    key(*(["Down"] * (LADDER_SLOT - 1) + ["Return"]))
    run.wait_for("the game saved at the ladder's foot", r"Loading dynamic data.*finished", 180, count=loads + 1)
    time.sleep(3)
    key("Tab")
    time.sleep(1.5)
    key("Right")  # the rune, after the sword
    key("Control_L")
    time.sleep(1)
    key("Escape")
    time.sleep(1)
    climb_to_loft(run, work)
    dead = len(re.findall(CRAWLER_DEAD, run.text()))
    key("3")
    time.sleep(1.5)
    shot = os.path.join(work, "rune_drawn.xwd")
    drawn = mana_samples(run, shot)
    if drawn < 100:
        fail("the magic key drew no spell: no mana bar in the lower right corner (%d blue samples; %s)"
             % (drawn, shot))
    for _ in range(RUNE_ROUNDS):
        subprocess.run(["xdotool", "keydown", "Control_L"], check=True)
        try:
            key("Up", hold=0.3)
            time.sleep(0.9)
        finally:
            subprocess.run(["xdotool", "keyup", "Control_L"], check=True)
        key("Right", hold=0.12)  # should the crawler have got out of his view
        time.sleep(0.3)
    shot = os.path.join(work, "rune_spent.xwd")
    spent = mana_samples(run, shot)
    if spent > drawn * 4 // 5:
        fail("the casts spent no mana: %d blue samples of the mana bar left of %d (%s)" % (spent, drawn, shot))
    # the last bolt's burn may take a few seconds to finish it
    run.wait_for("the crawler's death cry after %d rounds of the rune's casts" % RUNE_ROUNDS, CRAWLER_DEAD, 15,
                 count=dead + 1)
    time.sleep(1)
    screenshot(os.path.join(work, "rune_won.xwd"))
    return drawn, spent


def down_the_ladder(run, work):
    """From the loft's chest (its use leaves the hero before it, facing north) a turn round to the
    ladder's top and a few steps to it, its name in focus: the action key mounts it and Down takes
    him down its rungs to its foot, facing it (the screen shows the barn's floor as from the loft,
    so the ladder's last state, left at its foot, is read from the log); a turn right, east,
    towards the back opening."""
    key("Left", hold=2.0)
    key("Up", hold=0.6)
    time.sleep(1)
    check_focus_name(run, os.path.join(work, "ladder.xwd"), "Ladder")
    left = mob_log(run, r"U:MI:Set State to -1")
    key("Control_L")
    time.sleep(2)
    key("Down", hold=2.2)  # four rungs down and off at the foot
    time.sleep(0.5)
    if mob_log(run, r"U:MI:Set State to -1") <= left:
        screenshot(os.path.join(work, "ladder_down.xwd"))
        fail("the action key and Down did not take the hero down the ladder to its foot")
    key("Right", hold=0.85)
    time.sleep(0.5)


# Back from the barn, a few steps south of the gate and facing south along the path: the seconds
# of the walk down it to the level of Aldo's field, east of the start.
ALDO_WALK = 14.4
# How near the hero steps up to a character he speaks to: within a word's reach, not into him
# (the camera behind the hero would look into his body).
TALK_REACH = 150
AFTER_PATH_SLOT = 9


def tools_step(run, work):
    """Back in the first level, a few steps south of the gate, facing along the path: the walk
    south along it to the level of Aldo's field; a save tells where the walk left the hero and
    where Aldo works: a turn to him and the steps up to him: his health bar at the top of the frame
    (he stands in the hero's focus), the action key speaks to him; the third choice of his list
    (field, trade, the tools, farewell) hands him the tools, he pays, the farewell ends the
    dialogue. The log key's journal no longer lists "Aldo's Tools" among the current tasks, and one
    step down, among the done ones, it does. Gives the journal's glyph runs and pixels, and where
    the talk left the hero and his heading."""
    key("Up", hold=ALDO_WALK)
    time.sleep(STAND)
    save(run, AFTER_PATH_SLOT - 1, "field")
    d = slot_dir(work, AFTER_PATH_SLOT)
    place, heading, _, _ = hero_of(d)
    aldo = aldo_place(d)
    aimed = face_and_approach(run, place, heading, (aldo[0], aldo[2]), TALK_REACH)
    toward = math.radians(aimed)
    talked_at = (aldo[0] - TALK_REACH * math.sin(toward), 0, aldo[2] - TALK_REACH * math.cos(toward))
    shot = os.path.join(work, "aldo_focus.xwd")
    for _ in range(8):  # a loaded machine may draw the frame that shows it late: no key meanwhile
        if focus_bar(run, shot):
            break
        time.sleep(0.5)
    else:
        fail("Aldo is not in the hero's focus at the end of the walk to his field: no health bar (%s)" % shot)
    talks = len(re.findall(r"U: INF: Dialogue with Aldo started", run.text()))
    key("Control_L")
    run.wait_for("the dialogue with Aldo", r"U: INF: Dialogue with Aldo started", 10, count=talks + 1)
    ended = len(re.findall(r"U: INF: Dialogue with Aldo ended", run.text()))
    time.sleep(3)
    shot = os.path.join(work, "choices_back.xwd")
    settled(shot, lambda w, h, rows: choice_box(run, w, h, rows, shot))
    key("Down", "Down", "Return")  # "Here are your tools."
    time.sleep(12)  # the hero's line and Aldo's thanks with the pay
    key("Up", "Return")  # the last choice: the farewell
    run.wait_for("the farewell", r"U: INF: Dialogue with Aldo ended", 30, count=ended + 1)
    time.sleep(2)
    key("n")
    time.sleep(2)
    shot = os.path.join(work, "journal_current.xwd")
    width, height, rows = settled(shot, lambda w, h, rows: (w, h, rows) if check_journal_open(run, w, h, rows, shot)
                                  else None)
    runs, glyphs = journal_row(run, width, height, rows)
    if runs:
        fail("the journal's current tasks still list something: %d runs of glyph columns (%s)" % (len(runs), shot))
    key("Down")  # the done tasks
    time.sleep(1.5)
    shot = os.path.join(work, "journal_done.xwd")
    done = settled(shot, lambda w, h, rows: check_journal_shown(run, w, h, rows, shot, tasks="done"))
    key("n")
    time.sleep(1.5)
    return done, talked_at, aimed


# The subtitle box of a spoken line in an 800 x 600 frame: across the top, the speaker's name in
# white above the line in yellow.
SUBTITLE_BOX = (100, 20, 700, 140)


def subtitle(run, width, height, rows):
    """The speaker's name and the line the subtitle box shows: the width in pixels of its white
    name, and the widths of the rows of its yellow line (one per line the box wraps it into)."""
    w, h = frame(run, width, height)
    sx, sy = w / 800.0, h / 600.0
    x0, y0, x1, y1 = (int(v * s) for v, s in zip(SUBTITLE_BOX, (sx, sy, sx, sy)))
    white, lines, last = [], [], None
    for y in range(y0, y1):
        row = rows[y]
        white += [x for x in range(x0, x1) if min(row[x]) >= 240]
        yellow = [x for x in range(x0, x1) if row[x][0] > 200 and row[x][1] > 170 and row[x][2] < 110]
        if yellow and last == y - 1 and lines:
            lines[-1] = (min(lines[-1][0], yellow[0]), max(lines[-1][1], yellow[-1]))
        elif yellow:
            lines.append((yellow[0], yellow[-1]))
        if yellow:
            last = y
    return (max(white) - min(white) + 1 if white else 0), [b - a + 1 for a, b in lines]


# West of the hut, south of its south wall: the walk there from Aldo's field keeps clear of the
# hut and may go on to the level's wall; Bran's place at the hut's door.
HUT_WEST, HUT_DOOR = (-1650, -520), (-1450, 0)
WEST_SLOT = 10


def bran_step(run, work, start, heading):
    """From Aldo, whom the tools went back to (where the talk left the hero, facing him), round the
    hut's south side to Bran at its door: a turn to the west and the walk past the bench and south
    of the hut to beyond its south-west corner; a save tells where it left the hero: a turn to the
    north-east, where Bran stands at the door ahead, and the steps up to him: his name in focus,
    the action key speaks to him. His choice box, and the second choice ("What do people say?") by
    the choice keys: his line of the tools brought back stands in the subtitle box under his name,
    wider than any of his other lines; the farewell ends the dialogue, the hero still facing him.
    Gives the name's and the line's widths."""
    face_and_approach(run, start, heading, HUT_WEST, 0, beyond=1.15)
    save(run, WEST_SLOT - 1, "west")
    place, heading, _, _ = hero_of(slot_dir(work, WEST_SLOT))
    face_and_approach(run, place, heading, HUT_DOOR, TALK_REACH)
    check_focus_name(run, os.path.join(work, "bran_name.xwd"), "Bran")
    talks = len(re.findall(r"U: INF: Dialogue with Bran started", run.text()))
    ended = len(re.findall(r"U: INF: Dialogue with Bran ended", run.text()))
    said = len(re.findall(r"DIA_BRAN_TOOLS_02_01", run.text()))
    key("Control_L")
    run.wait_for("the dialogue with Bran", r"U: INF: Dialogue with Bran started", 10, count=talks + 1)
    time.sleep(1.5)
    shot = os.path.join(work, "bran_choices.xwd")
    settled(shot, lambda w, h, rows: choice_box(run, w, h, rows, shot))
    key("Down", "Return")  # "What do people say?"
    run.wait_for("Bran's line of the tools", r"DIA_BRAN_TOOLS_02_01", 20, count=said + 1)
    time.sleep(1)
    shot = os.path.join(work, "bran_gossip.xwd")

    def gossip(width, height, rows):
        name, lines = subtitle(run, width, height, rows)
        low, high = LABEL_WIDTHS["Bran"]
        if not low <= name <= high or sum(lines) < 600:
            fail("the subtitle box does not show Bran's line of the tools: its speaker's name is %d pixels wide "
                 "(Bran's %d to %d), its line's rows %s pixels (%s)" % (name, low, high, lines, shot))
        return name, lines
    name, lines = settled(shot, gossip)
    shot = os.path.join(work, "bran_choices_again.xwd")
    settled(shot, lambda w, h, rows: choice_box(run, w, h, rows, shot), tries=16, pause=0.5)  # after his line
    key("Up", "Return")  # the last choice: the farewell
    run.wait_for("the farewell to Bran", r"U: INF: Dialogue with Bran ended", 30, count=ended + 1)
    time.sleep(1)
    return name, lines


def barn_of(d):
    """The barn door's lock and state, the entries of the chest by it and of the loft's chest, and
    the loft crawler's hit points in a slot's second level."""
    path = slot_file(d, "DEMO_LEVEL2.sav")
    arc = archive_reader.read(path)

    def named(cls, name):
        c = arc.find(lambda c: c.kind == "object" and c.class_name.split(":")[0] == cls and c.vob is not None
                     and c.vob.name == name)
        if c is None:
            c = arc.select("%s[vobName=%s]" % (cls, name))
        if c is None:
            fail("%s holds no %s %s" % (path, cls, name))
        return c

    door, chest = named("oCMobDoor", "BARN_DOOR"), named("oCMobContainer", "BARN_CHEST")
    loft = named("oCMobContainer", "LOFT_CHEST")
    crawler = arc.find(lambda c: c.class_name.split(":")[0] == "oCNpc" and c.value("npcInstance") == "CRAWLER_LOFT")
    if crawler is None:
        fail("%s holds no crawler" % path)
    return (door.value("locked"), door.value("state"), chest.value("NumOfEntries"), loft.value("NumOfEntries"),
            crawler.value("atr0"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--demo", required=True)
    ap.add_argument("--work", required=True)
    a = ap.parse_args()
    work = os.path.abspath(a.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    global _failed_shot
    _failed_shot = os.path.join(work, "failed.xwd")
    top = os.path.abspath(a.demo)
    # a fresh installation: no compiled files, saves or options of earlier runs; the options the
    # demo ships with
    shutil.copytree(top, os.path.join(work, "demo"),
                    ignore=lambda d, names: [n for n in names if n == "_compiled" or
                                             (os.path.abspath(d) == top and n in ("saves", "system"))])
    os.makedirs(os.path.join(work, "demo", "system"))
    with open(os.path.join(top, "system", "korvad.ini.default")) as f:
        options = f.read()
    # the focus highlight on
    if "[GAME]\n" not in options:
        options += "[GAME]\n"
    options = options.replace("[GAME]\n", "[GAME]\nhighlightMeleeFocus=1\n", 1)
    with open(os.path.join(work, "demo", "system", "korvad.ini"), "w") as f:
        f.write(options)
    program = os.path.abspath(a.program)
    started = time.time()

    # ---- first run: the walk through the gate and back, the save ----
    run = Run(work, program, "run1", ["-ZREPARSE"])
    run.wait_for("main menu", r"menu MENU_MAIN", 180, source=run.stdout)
    if "*** Visual FX Implementation v0.5" not in run.text():
        fail("the start-up did not load the effect script")
    time.sleep(1)
    focus()
    key("Return")  # the start menu's cursor stands on the new game
    run.wait_for("the demo level", r"Loading startup-data.*finished", 180)
    if not re.search(r"new game: world DEMO_LEVEL\.YRV", run.stdout()):
        fail("the shipped options did not name the demo level for the new game")
    # the opening scene: started on Aldo, played when the hero walks into its trigger a few steps
    # north of the start point, cancelled by Escape
    run.wait_for("the opening scene", r'B: CS "DEMO_INTRO\.CS": Start new cutscene', 60)
    time.sleep(2)
    # ---- the torch and the gold ahead of the start, taken while the scene waits for its trigger,
    # and shown in the inventory ----
    for _ in range(5):
        key("Control_L")
        time.sleep(2.5)
    key("Tab")
    time.sleep(1.5)
    shot = os.path.join(work, "inventory.xwd")
    cells, glyphs = settled(shot, lambda w, h, rows: check_inventory_shown(run, w, h, rows, shot))
    key("Escape")
    time.sleep(1.5)
    map_parchment, map_ink, map_samples = map_step(run, work)
    subprocess.run(["xdotool", "keydown", "Up"], check=True)
    try:
        run.wait_for("the opening scene playing", r'B: CS "DEMO_INTRO\.CS": Start playing', 20)
    finally:
        subprocess.run(["xdotool", "keyup", "Up"], check=True)
    time.sleep(1.0)
    shot = os.path.join(work, "opening.xwd")
    w, h, rows = screenshot(shot)
    check_camera_path(run, w, h, rows, shot)
    # played to its end: Aldo walks up to the hero and greets him; the player's bars, which the
    # scene hides, come back with the game's view (the second new game cancels it by Escape)
    scene_end = time.time() + 40
    shot = os.path.join(work, "opening_end.xwd")
    while True:
        w, h, rows = screenshot(shot)
        if bar_box(rows, *frame(run, w, h)) is not None:
            break
        if time.time() > scene_end:
            fail("the opening scene did not end within 40 s: no health bar back in the lower left (%s)" % shot)
        time.sleep(0.5)
    if re.search(r"B: CS: User canceled global cutscene", run.text()):
        fail("the opening scene ended by a cancel, not at its end")
    print("demo documents step: passed (the map before the start point taken with the action key, the map "
          "key opened it: DEMO_MAP.TGA in the middle of the frame, %d of %d samples parchment, %d ink or water; "
          "Return closed it)" % (map_parchment, map_samples, map_ink), flush=True)
    # each quest step's line is printed at the end, once the slots have been read for it too
    quest = {}
    time.sleep(1)
    dialogue_step(run, work)
    subprocess.run(["xdotool", "keydown", "Up"], check=True)
    time.sleep(1.0)
    w, h, rows = screenshot(os.path.join(work, "walking.xwd"))
    subprocess.run(["xdotool", "keyup", "Up"], check=True)
    check_level_shown(run, w, h, rows)
    journal_current = journal_step(run, work, "journal")
    # the gate stands at the end of the path: a walk of several seconds, not a step
    walked = walk_through_level_change(run, work, "the walk along the path into the gate", 90, False)
    if walked < 4:
        fail("the level change came %.1f s after the hero set off: no walk to a gate" % walked)
    if "DEMO_LEVEL2.YRV" not in run.text():
        fail("the first level change did not load the second level")
    time.sleep(2)
    chest_cells, chest_glyphs, (door_closed, door_opened), slept, fire = barn_leg(run, work)
    blows, turns = loft_leg(run, work)
    # on east through the back opening into the trigger back
    walk_through_level_change(run, work, "the walk east through the barn's back opening", 25, True)
    if not re.search(r"Loading dynamic data.*current.DEMO_LEVEL\.sav", run.text(), re.I):
        fail("the way back did not restore the first level from current")
    time.sleep(3)
    check_around_hero(run, os.path.join(work, "returned.xwd"), "back in the first level")
    (journal_runs, journal_glyphs), talked_at, talked_heading = tools_step(run, work)
    bran_name, bran_lines = bran_step(run, work, talked_at, talked_heading)
    save(run, 0, "mysave")
    grass, wire, back = console_step(run, work)
    print("demo console step: passed (the status screen's typed phrase switched test mode on; F2 opened the "
          "console; \"ZRMODE WIRE\" left %d of the field's grass samples (%d before), \"ZRMODE MAT\" brought "
          "%d back)" % (wire, grass, back), flush=True)
    day_light, night_light = night_step(run, work)
    save(run, NIGHT_SLOT - 1)
    leave(run)
    night_clock, night_aldo = clock_of(slot_dir(work, NIGHT_SLOT)), aldo_place(slot_dir(work, NIGHT_SLOT))
    # Bran, killed at day, back with his full 40 hit points once the clock is two hours and more on
    night_bran = bran_states(slot_dir(work, NIGHT_SLOT))
    if [hp for hp, _ in night_bran].count(40) != 1:
        fail("slot %d (the night): the shepherds there are %s (hit points, place), not Bran back alive"
             % (NIGHT_SLOT, night_bran))
    if night_clock[:2] != (1, 23) or max(abs(night_aldo[0] - WP_ALDO_BED[0]), abs(night_aldo[2] - WP_ALDO_BED[1])) > 200:
        fail("slot %d (the night): the clock at day %s %s:%02d and Aldo at (%.0f, %.0f), not day 1 at eleven at night "
             "and Aldo in his bed in the hut %s, where his routine keeps him from %d to %d"
             % (NIGHT_SLOT, night_clock[0], night_clock[1], night_clock[2] or 0, night_aldo[0], night_aldo[2],
                WP_ALDO_BED, ALDO_DAY[1], ALDO_DAY[0]))
    d1 = check_slot(work, 1)
    told = told_infos(d1)
    if not {"DIA_ALDO_HELLO", "DIA_ALDO_TOOLS", "DIA_ALDO_TRADE", "DIA_ALDO_TOOLSBACK", "DIA_ALDO_BYE"} <= told:
        fail("slot 1 keeps as told only %s" % sorted(told))
    if "DIA_BRAN_TOOLS" not in told:
        fail("slot 1 does not keep Bran's info of the tools brought back as told: %s" % sorted(told))
    count, topics, entries = quest_log_of(d1)
    if (count != 1 or topics != ["Aldo's Tools"] or len(entries) != 2 or not entries[0].startswith("I brought Aldo")
            or not entries[1].startswith("Aldo, the farmer")):
        fail("slot 1's quest log holds %s topics %r with the entries %r, not the one \"Aldo's Tools\" with "
             "Aldo's request and its end" % (count, topics, entries))
    if topic_status_of(d1) != [LOG_SUCCESS]:
        fail("slot 1's topic \"Aldo's Tools\" has the status %r, not done (%d)" % (topic_status_of(d1), LOG_SUCCESS))
    title = archive_reader.read(slot_file(d1, "saveinfo.sav")).value("oCSavegameInfo/Title")
    if title != "mysave":
        fail("the name typed on the English keyboard was stored as %r, not 'mysave'" % (title,))

    # ---- second run: the load in a new process, the save at once ----
    run2 = Run(work, program, "run2", [])
    run2.wait_for("main menu", r"menu MENU_MAIN", 180, source=run2.stdout)
    time.sleep(1)
    focus()
    key("Down", "Return")  # the load menu
    time.sleep(1.5)
    if not re.search(r"Savegame 1 found: mysave\b", run2.text()):
        fail("the load menu does not list slot 1 as 'mysave'")
    key("Return")  # slot 1
    run2.wait_for("the loaded game", r"Loading dynamic data.*finished", 180)
    time.sleep(4)
    check_around_hero(run2, os.path.join(work, "loaded.xwd"), "slot 1 loaded in a new run", on_path=False)
    journal_step(run2, work, "journal_loaded", done=True)
    save(run2, 1)
    loaded_text = run2.text()
    second_new_game_step(run2)
    second_played, surface, (air, air_total), swam, dived = pool_step(run2, work, 3)
    print("demo second new game step: passed (the menu's new game after the load in the same run started the "
          "opening scene on Aldo again and played it at its trigger, Escape cancelled it; slot 3 holds it played "
          "%d time in the new game)" % second_played, flush=True)
    print("demo pool step: passed (by the forward key round the tower to the pool's north end and down its "
          "steps: the hero waded in and swam at the surface, no air bar (%d of %d samples blue), slot 3 holds him "
          "swimming at (%.0f, %.0f, %.0f); the jump key dived him, the air bar in the middle of the bottom (%d of "
          "%d samples blue), slot 4 holds him diving under the surface at (%.0f, %.0f, %.0f))"
          % (surface + swam + (air, air_total) + dived), flush=True)
    # the crawler again, fought by the rune from the save at the ladder's foot
    mana_drawn, mana_spent = rune_leg(run2, work)
    save(run2, RUNE_SLOT - 1)
    close_window(run2, work)
    d7 = slot_dir(work, RUNE_SLOT)
    rune_crawler = barn_of(d7)[4]
    rune_hero = hero_of(d7, "DEMO_LEVEL2.sav")[2]
    bolts = (HERO_MANA - rune_hero[2]) // BOLT_MANA
    if (rune_crawler != 0 or rune_hero[3] != HERO_MANA or not 0 < bolts <= HERO_MANA // BOLT_MANA
            or rune_hero[2] != HERO_MANA - bolts * BOLT_MANA):
        fail("slot %d (the rune's fight): the crawler has %s hit points and the hero %s of %s mana, not the crawler "
             "dead and the mana spent on bolts of %d each" % (RUNE_SLOT, rune_crawler, rune_hero[2], rune_hero[3],
                                                              BOLT_MANA))
    d2 = check_slot(work, 2)
    position, heading, mode, apart, turned = compare_slots(d1, d2)
    for d in (d1, d2):
        played, behaviour, allowed = opening_scene_of(d)
        if played != 1 or behaviour != 1 or allowed != 1:
            fail("%s: the opening scene's history is %s runs of behaviour %s (%s allowed), not once of one"
                 % (d, played, behaviour, allowed))
    if re.search(r'B: CS "DEMO_INTRO\.CS": Start new cutscene', loaded_text):
        fail("the loaded game started the opening scene again")
    if "DIA_BRAN_TOOLS" not in told_infos(d2):
        fail("slot 2 does not keep Bran's info of the tools brought back as told: %s" % sorted(told_infos(d2)))
    if quest_log_of(d2) != quest_log_of(d1):
        fail("the quest log saved after the load, %r, is not the one loaded, %r" % (quest_log_of(d2), quest_log_of(d1)))
    packs = [packed_of(d) for d in (d1, d2)]
    for n, packed in enumerate(packs, 1):
        names = [e.split(":")[0] for e in packed.split(",") if e]
        if "ITMI_GOLD" not in names or "ITLSTORCH" not in names or "ITWR_MAP_DEMO_LEVEL" not in names:
            fail("slot %d: the hero's packed inventory %r lacks the gold, the torch or the map" % (n, packed))
        gold = [int(e.split(":")[1].rstrip("E")) for e in packed.split(",") if e.startswith("ITMI_GOLD:")]
        if sum(gold) != HERO_GOLD:
            fail("slot %d: the hero holds %d gold, not the %d his trade with Aldo leaves him (the torch sold for "
                 "%d and bought back for %d, Aldo's pay of %d)"
                 % (n, sum(gold), HERO_GOLD, TORCH_SALE, TORCH_VALUE, ALDO_TOOLS_PAY))
        if "ITMI_ALDOSTOOLS" in names:
            fail("slot %d: the hero still carries Aldo's tools: %r" % (n, packed))
    for n, d in enumerate((d1, d2), 1):
        locked, state, entries, loft, crawler = barn_of(d)
        if locked not in (0, False) or state != 1 or entries != 0:
            fail("slot %d: the barn door is %s in state %s and the chest by it holds %s entries, not unlocked and "
                 "open (1) with one entry fewer than the level's one" % (n, "locked" if locked else "unlocked",
                                                                          state, entries))
        if loft != 0 or crawler != 0:
            fail("slot %d: the loft's chest holds %s entries and the crawler has %s hit points, not the tools "
                 "taken and the crawler dead" % (n, loft, crawler))
        fought = script_vars(d, "CRAWLERFIGHTSTEPS", "CRAWLERFLEESTEPS")
        if not fought.get("CRAWLERFIGHTSTEPS") or not fought.get("CRAWLERFLEESTEPS"):
            fail("slot %d: the crawler's fight and flight steps are %r: it did not both fight and flee" % (n, fought))
        if topic_status_of(d) != [LOG_SUCCESS]:
            fail("slot %d: the topic's status is %r, not done (%d)" % (n, topic_status_of(d), LOG_SUCCESS))
    for n, d in enumerate((d1, d2), 1):
        state, tree = fire_of(d)
        if state != 1 or tree:
            fail("slot %d: the barn's fire place is in state %s%s, not lit (1) with its burning tree kept out of "
                 "the save" % (n, state, " with its burning tree saved" if tree else ""))
    fought = script_vars(d2, "CRAWLERFIGHTSTEPS", "CRAWLERFLEESTEPS")
    for n, d in enumerate((d1, d2), 1):
        day, hour, minute = clock_of(d)
        nights = script_vars(d, "BEDSLEEPS").get("BEDSLEEPS")
        if day != 1 or not BED_WAKE_HOUR <= hour < BED_WAKE_HOUR + 2 or nights != 1:
            fail("slot %d: the clock stands at day %s %s:%02d after %s nights on the bed, not the morning after the "
                 "first day (%d o'clock and a little on) after one" % (n, day, hour, minute or 0, nights, BED_WAKE_HOUR))
        x, _, z = aldo_place(d)
        if abs(x - WP_ALDO_FIELD[0]) > 200 or abs(z - WP_ALDO_FIELD[1]) > 200:
            fail("slot %d: at %d:%02d Aldo stands at (%.0f, %.0f), not at his field %s where his routine keeps him "
                 "from %d to %d" % (n, hour, minute or 0, x, z, WP_ALDO_FIELD, ALDO_DAY[0], ALDO_DAY[1]))
    clock, aldo = clock_of(d1), aldo_place(d1)
    for d in (d1, d2):
        villagers, table = world_life_of(d)
        if any(n != 1 for n in villagers.values()):
            fail("%s: the villagers of the first level are %s, not one each" % (d, villagers))
        if table[GIL_NONE * 62 + GIL_FARMER] != ATT_ANGRY:
            fail("%s: the farmers' attitude towards those of no guild is %d, not the start-up's %d"
                 % (d, table[GIL_NONE * 62 + GIL_FARMER], ATT_ANGRY))

    # ---- the logs ----
    for r in (run, run2):
        for line in r.text().splitlines():
            if re.search(r"\bFault\b|\bFatal\b", line) and "log none" not in line:
                fail("%s logged: %s" % (r.name, line))

    # ---- every check made: each quest step's line once, in order ----
    quest[1] = ("the opening scene started on Aldo at the new game, played at its trigger, its camera path over "
                "the field drawn, played to its end (the player's bars hidden until Aldo had greeted the hero), in "
                "the second new game cancelled by Escape; both slots hold it played once, the loaded game did not "
                "start it again")
    quest[2] = ("Aldo's dialogue by the action key on him in focus, the greeting, the list of choices, his errand "
                "with its two choices, the farewell; the log key's journal lists \"Aldo's Tools\" among the current "
                "tasks (%d glyphs, %d glyph pixels); slot 1 holds the told infos and the quest log's topic with "
                "Aldo's request" % journal_current)
    quest[3] = ("the torch and the gold ahead of the start taken with the action key, TAB opens the hero's "
                "inventory over the right half: its %d cells' frames under its title box with "
                "the gold (%d glyph pixels), ESCAPE closes it; the trade screen with Aldo's goods and the hero's "
                "inventory: his torch and lockpick bought with the gold he paid ahead, the hero's torch sold to him "
                "and bought back; both slots keep them packed with the gold the trade left: %r"
                % (cells, glyphs, packs[1]))
    quest[4] = ("the walk along the path through the gate into the second level, and back through its barn into "
                "the first level restored from \"current\", the hero on the path a few steps south of the gate, "
                "facing along it; in test mode the console's \"SET TIME 23 0\" brought the night (the frame's "
                "brightness %.0f, %.0f by day), slot %d holds the clock at day %d 23:%02d and Aldo in his bed in the "
                "hut at (%.0f, %.0f), as his routine keeps him at night; Bran, killed by the console's \"KILL\" "
                "before, is back in it with his full hit points (the shepherds there: %s)"
                % (night_light, day_light, NIGHT_SLOT, night_clock[0], night_clock[2] or 0, night_aldo[0], night_aldo[2],
                   ", ".join("%s at (%.0f, %.0f)" % (hp, p[0], p[2]) for hp, p in night_bran)))
    quest[5] = ("in the second level Aldo's key taken with the action key, the walk east up to a step short of the "
                "barn door, its name in focus: the action key opened it with the key, its planks left the doorway "
                "(%.0f%% of the samples before, %.0f%% after); on up to the chest by the door, its name in focus: "
                "the action key opened it: its grid (%d cells' frames) under its title box with its name (%d glyph "
                "pixels) beside the hero's inventory; the rune and the gold taken, Escape shut it; both slots hold "
                "the door unlocked and open and the chest emptied"
                % (100 * door_closed, 100 * door_opened, chest_cells, chest_glyphs))
    quest[5] += ("; the fire place beside the chest burning on screen (%d pixels of flames), its name in focus: the "
                 "action key put it out (%d) and lit it again (%d); both slots hold it lit (state 1), its burning "
                 "tree kept out of the save" % fire)
    quest[6] = ("the sword from the track equipped in the inventory, the ladder climbed to the loft by the action "
                "and forward keys, where the crawler reared up and fought; the sword drawn, the action key held and "
                "the forward key tapped three times a round, a short turn right between the rounds (%d blows, %d "
                "turns) until its death cry; both slots hold it dead after %s fight and %s flight steps; in the "
                "second run the save at the ladder's foot (slot %d) loaded from the game's menu, the fire-bolt rune "
                "equipped and drawn by its key (the mana bar shown, %d samples), the action key held and the forward "
                "key tapped cast its bolts at the crawler in focus to its death cry (the mana bar down to %d "
                "samples); slot %d holds it dead and the hero's mana spent on %d bolts"
                % (blows, turns, fought["CRAWLERFIGHTSTEPS"], fought["CRAWLERFLEESTEPS"], LADDER_SLOT, mana_drawn,
                   mana_spent, RUNE_SLOT, bolts))
    quest[7] = ("the loft's chest opened by the action key on its name in focus, Aldo's tools taken, Escape shut "
                "it; both slots hold it empty; down the ladder by the keys: a turn to its top, its name in focus, "
                "the action key and Down to its foot; on the way in, the bed by the barn's north wall, its name in focus: the action key "
                "laid the hero on it, \"You sleep until the morning.\" on screen (%d pixels wide), he woke standing; both slots hold one night slept and the clock at day %d %d:%02d, Aldo at his field "
                "(%.0f, %.0f) as his routine keeps him by day" % ((slept, ) + clock + (aldo[0], aldo[2])))
    quest[8] = ("the walk back down the path to Aldo at his field, his health bar shown, the action key, his "
                "choice box and the choice keys: "
                "\"Here are your tools.\", his pay and the farewell; the journal's current tasks empty and its done tasks listing "
                "\"Aldo's Tools\" (%d glyphs, %d glyph pixels), again after the load; both slots hold the topic done "
                "(TOPICSTATUS %d), the told info, the tools gone from the hero and his gold raised by the pay"
                % (journal_runs, journal_glyphs, LOG_SUCCESS))
    quest[8] += ("; then by a walk round the hut's south side to Bran at its door, his name in focus, the "
                 "action key, his choice box and the choice keys: his line of the tools brought back in the subtitle "
                 "box under his name (%d pixels wide, the line's rows %s pixels); both slots hold his info told"
                 % (bran_name, bran_lines))
    quest[9] = ("a save named \"mysave\" by typing, listed so and loaded in a new run, the level drawn around the "
                "hero, the journal listing \"Aldo's Tools\" again (the save after the load keeps its topic and "
                "entry); saved again at once, the slots' heroes (%s state) agree: at (%.0f, %.0f, %.0f) heading "
                "%.1f, %.2f cm and %.2f degree apart, the same attributes, their clocks and second levels alike"
                % (mode, position[0], position[1], position[2], heading, apart, turned))
    for n in sorted(quest):
        print("demo quest step %d: passed (%s)" % (n, quest[n]), flush=True)
    print("world life step: passed (the level's start-up inserted %s once each, in both slots; both slots' "
          "global data end with the guild table, the farmers angry with those of no guild)" % ", ".join(VILLAGERS),
          flush=True)
    print("checkpoint: passed (%.0f s)" % (time.time() - started), flush=True)


if __name__ == "__main__":
    main()
