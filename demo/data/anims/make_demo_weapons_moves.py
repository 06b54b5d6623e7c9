"""The demo humans' weapon moves for fists and one-handed weapons: drawing into the hold pose and
on into the armed stand, choosing the other weapon in the hold pose, removing the weapon the same
way back, the attacks (a three-step combo forward, side swings, the run attack, the finishing
stab) with the tags that name the striking limb, the hit frames, the step ends, the combo
windows, the parade window and the directions, and the parades with their variants and the jump
back.

Importing it adds the clips, their tags and the derived animations to make_demo_human_moves, so
that make_demo_humans.py writes them into HUM_BASE.ASC and HUMANS.MDS with the other moves.
"""

import math

import make_demo_human_moves as moves

X = (1, 0, 0)
UP = (0, 0, 1)


def hold(weapon):
    """The hold pose: the right hand at the hip holding the weapon (1H), or both fists half up."""
    def pose(name, pos, t):
        if weapon == "FIST":
            if name.endswith("UPPERARM"):
                return pos, X, -0.5
            if name.endswith("FOREARM"):
                return pos, X, -0.8
            return pos, X, 0.0
        if name == "BIP01 R UPPERARM":
            return pos, X, -0.1
        if name == "BIP01 R FOREARM":
            return pos, X, -0.5
        if name == "BIP01 SPINE":
            return pos, UP, -0.15
        return pos, X, 0.0
    return pose


def reach(weapon, direction):
    """From the empty-handed stand to the hold pose (1) or back (-1)."""
    def pose(name, pos, t):
        k = t if direction > 0 else 1 - t
        held_pos, axis, angle = hold(weapon)(name, pos, t)
        return held_pos, axis, angle * k
    return pose


def raise_weapon(weapon, direction):
    """From the hold pose up into the armed stand (1) or down again (-1)."""
    def pose(name, pos, t):
        k = t if direction > 0 else 1 - t
        _, _, a = hold(weapon)(name, pos, t)
        if weapon == "FIST":
            _, _, b = moves.fists(name, pos, 0.0)
        else:
            b = 0.7 if name == "BIP01 R UPPERARM" else 0.28 if name == "BIP01 R FOREARM" else 0.0
        return pos, X, a + (b - a) * k
    return pose


def swap(name, pos, t):
    """Choosing: the hands cross before the body."""
    dip = math.sin(math.pi * t)
    if name.endswith("UPPERARM"):
        return pos, X, -0.3 - 0.4 * dip
    if name == "BIP01 SPINE":
        return pos, UP, 0.25 * dip
    return pos, X, 0.0


def swings(steps, side=0.0, forward=0.0):
    """steps swings of the right arm one after another; side turns the body, forward moves on."""
    def pose(name, pos, t):
        local = (t * steps) % 1.0 if t < 1 else 1.0
        swing = math.sin(math.pi * local)
        x, y, z = pos
        if name == "BIP01":
            return (x, y - forward * t, z), X, 0.0
        if name == "BIP01 R UPPERARM":
            return pos, X, -0.6 - 1.4 * swing
        if name == "BIP01 R FOREARM":
            return pos, X, -0.3 * swing
        if name == "BIP01 SPINE":
            return pos, UP, (side or 0.2 * (1 if int(t * steps) % 2 else -1)) * swing
        return pos, X, 0.0
    return pose


def stab(name, pos, t):
    """Finishing: bending over the downed one and thrusting down."""
    bend = math.sin(math.pi * t)
    if name == "BIP01 SPINE":
        return pos, X, 0.6 * bend
    if name == "BIP01 R UPPERARM":
        return pos, X, -1.6 * bend
    return pos, X, 0.0


def parade(weapon, back=0.0):
    """The guard against a blow: the forearm across the face; back jumps away by that much."""
    def pose(name, pos, t):
        up = math.sin(math.pi * t)
        x, y, z = pos
        if name == "BIP01":
            return (x, y + back * t, z + 8 * up * (1 if back else 0)), X, 0.0
        if name == "BIP01 R UPPERARM" or (weapon == "FIST" and name.endswith("UPPERARM")):
            return pos, X, -1.8 * up
        if name.endswith("FOREARM"):
            return pos, UP, 0.9 * up
        return pos, X, 0.0
    return pose


def combo_tags(steps, length, limb="ZS_RIGHTHAND", directions="OLR"):
    """The fight tags of an attack of that many steps spread evenly over length frames."""
    part = length // steps
    hits = [part * k + part // 2 for k in range(steps)]
    ends = [min(part * (k + 1), length - 1) for k in range(steps)]
    windows = []
    for h, e in zip(hits, ends):
        windows += [h + 1, e - 1]
    words = lambda values: " ".join(str(v) for v in values)  # noqa: E731
    return [(0, "DEF_HIT_LIMB", limb), (0, "DEF_OPT_FRAME", words(hits)), (0, "DEF_HIT_END", words(ends)),
            (0, "DEF_WINDOW", words(windows)), (0, "DEF_PAR_FRAME", words([1, hits[0]])),
            (0, "DEF_DIR", directions[:steps])]


# name, frames, pose, layer, next animation, flags; every move stands on the hips and carries them
# (M), so that the root keeps the height the stand gives it instead of lifting the body by it
CLIPS = [
    ("T_RUN_2_FIST", 6, reach("FIST", 1), 1, "S_FIST", "M."),
    ("S_FIST", 4, hold("FIST"), 1, "S_FIST", "M."),
    ("T_FIST_2_FISTRUN", 5, raise_weapon("FIST", 1), 1, "S_FISTRUN", "M."),
    ("T_FISTRUN_2_FIST", 5, raise_weapon("FIST", -1), 1, "S_FIST", "M."),
    ("T_FIST_2_RUN", 6, reach("FIST", -1), 1, "S_RUN", "M."),
    ("T_RUN_2_1H", 8, reach("1H", 1), 1, "S_1H", "M."),
    ("S_1H", 4, hold("1H"), 1, "S_1H", "M."),
    ("T_1H_2_1HRUN", 6, raise_weapon("1H", 1), 1, "S_1HRUN", "M."),
    ("T_1HRUN_2_1H", 6, raise_weapon("1H", -1), 1, "S_1H", "M."),
    ("T_1H_2_RUN", 8, reach("1H", -1), 1, "S_RUN", "M."),
    ("T_FIST_2_1H", 8, swap, 1, "S_1H", "M."),
    ("T_1H_2_FIST", 8, swap, 1, "S_FIST", "M."),
    ("S_1HATTACK", 30, swings(3), 1, "S_1HRUN", "M."),
    ("T_1HATTACKL", 12, swings(1, side=0.5), 1, "S_1HRUN", "M."),
    ("T_1HATTACKR", 12, swings(1, side=-0.5), 1, "S_1HRUN", "M."),
    ("T_1HATTACKMOVE", 14, swings(1, forward=60), 1, "S_1HRUNL", "M."),
    ("T_1HSFINISH", 16, stab, 1, "S_1HRUN", "M."),
    ("S_FISTATTACK", 20, swings(2), 1, "S_FISTRUN", "M."),
    ("T_FISTATTACKL", 10, swings(1, side=0.4), 1, "S_FISTRUN", "M."),
    ("T_FISTATTACKR", 10, swings(1, side=-0.4), 1, "S_FISTRUN", "M."),
    ("T_FISTATTACKMOVE", 12, swings(1, forward=50), 1, "S_FISTRUNL", "M."),
    ("T_1HPARADE_0", 10, parade("1H"), 1, "S_1HRUN", "M."),
    ("T_1HPARADEJUMPB", 10, parade("1H", back=60), 1, "S_1HRUN", "M."),
    ("T_FISTPARADE_0", 10, parade("FIST"), 1, "S_FISTRUN", "M."),
    ("T_FISTPARADEJUMPB", 10, parade("FIST", back=50), 1, "S_FISTRUN", "M."),
]

# The weapon moves from the belt into the hand (and back) when the hand reaches the hip; choosing
# puts one weapon away before the other comes into the hand.
EVENTS = {
    "T_RUN_2_FIST": [(3, "DEF_FIGHTMODE", "FIST")],
    "T_FIST_2_RUN": [(3, "DEF_FIGHTMODE", "")],
    "T_RUN_2_1H": [(3, "DEF_DRAWSOUND"), (4, "DEF_FIGHTMODE", "1H")],
    "T_1H_2_RUN": [(3, "DEF_UNDRAWSOUND"), (4, "DEF_FIGHTMODE", "")],
    "T_FIST_2_1H": [(2, "DEF_FIGHTMODE", ""), (3, "DEF_DRAWSOUND"), (4, "DEF_FIGHTMODE", "1H")],
    "T_1H_2_FIST": [(2, "DEF_UNDRAWSOUND"), (3, "DEF_FIGHTMODE", ""), (4, "DEF_FIGHTMODE", "FIST")],
    "S_1HATTACK": combo_tags(3, 30),
    "T_1HATTACKL": combo_tags(1, 12, directions="L"),
    "T_1HATTACKR": combo_tags(1, 12, directions="R"),
    "T_1HATTACKMOVE": combo_tags(1, 14),
    "T_1HSFINISH": combo_tags(1, 16),
    "S_FISTATTACK": combo_tags(2, 20),
    "T_FISTATTACKL": combo_tags(1, 10, directions="L"),
    "T_FISTATTACKR": combo_tags(1, 10, directions="R"),
    "T_FISTATTACKMOVE": combo_tags(1, 12),
}


def derived():
    """The parade variants, the moving draw and removal of fists, the fists' finishing move."""
    out = []
    for w in ("FIST", "1H"):
        for n in (2, 3):
            out.append(moves.alias("T_%sPARADE_0_A%d" % (w, n), 1, "S_%sRUN" % w, "M.", "T_%sPARADE_0" % w))
    out.append(moves.alias("T_MOVE_2_FISTMOVE", 1, "S_FISTRUN", "M.", "T_RUN_2_FIST"))
    out.append(moves.alias("T_FISTMOVE_2_MOVE", 1, "S_RUN", "M.", "T_FIST_2_RUN"))
    out.append(moves.alias("T_FISTFINISH", 1, "S_FISTRUN", "M.", "T_1HSFINISH"))
    return out


def _join():
    moves.CLIPS.extend(CLIPS)
    moves.EVENTS.update(EVENTS)
    moves.REAL.update(c[0] for c in CLIPS)
    base_lines = moves.lines

    def lines(first_frame, asc):
        # the standing draw is a clip of its own now, no longer the moving one
        own = [ln for ln in base_lines(first_frame, asc) if '"T_1H_2_1HRUN"' not in ln or "aniAlias" not in ln]
        return own + derived()

    moves.lines = lines


_join()
