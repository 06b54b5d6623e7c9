"""The demo humans' bow and spell moves: drawing the bow from the back and putting it away (the
arrow comes into the right hand as the bow comes forward), the bow stand, raising the bow into the aim, the aim as a
two-axis blend of nine poses (left to right, high to low), the release into the shoot stance and
the reload back into the aim; the magic stand, the invest and cast of the spells named by the
scripts' "spellFXAniLetters" (one real invest and one real cast pose shared by every word), and
the failed cast; raising and lowering the hands for magic. lines() writes the real clips into HUM_RANGED.ASC and gives make_demo_humans.py
the lines of HUMANS.MDS.
"""

import math

T = "\t"
ASC = "HUM_RANGED.ASC"
X = (1, 0, 0)
Z = (0, 0, 1)
# the spell words of the demo's spellFXAniLetters that have their own invest and cast
SPELL_WORDS = ["FIB", "HEA", "TRF"]


def _arms(pos, name, up, spread, draw=0.0):
    """Both arms raised up (radians about x) and opened by spread; draw pulls the right hand back."""
    if name == "BIP01 L UPPERARM":
        return pos, Z, -up + spread
    if name == "BIP01 R UPPERARM":
        return pos, Z, up - 0.2 + draw + spread
    if name == "BIP01 R FOREARM":
        return pos, Z, 1.2 * draw
    return None


def bow_stand(name, pos, t):
    if name == "BIP01 L UPPERARM":
        return pos, X, -0.3
    return pos, X, 0.0


def raise_bow(name, pos, t):
    got = _arms(pos, name, 1.4 * t, 0.0, 0.6 * t)
    return got or (pos, X, 0.0)


def aim_pose(ix, iy):
    """Aim part ix (0 left .. 2 right), iy (0 high .. 2 low): the spine turns, the arms tilt."""
    yaw, tilt = (ix - 1) * 0.75, (1 - iy) * 0.6

    def pose(name, pos, t):
        if name == "BIP01 SPINE":
            return pos, Z, yaw
        got = _arms(pos, name, 1.4 + tilt, 0.0, 0.6)
        return got or (pos, X, 0.0)
    return pose


def release(name, pos, t):
    got = _arms(pos, name, 1.4, 0.0, 0.6 * (1 - t))
    return got or (pos, X, 0.0)


def shoot(name, pos, t):
    got = _arms(pos, name, 1.4, 0.0, 0.0)
    return got or (pos, X, 0.0)


def reload(name, pos, t):
    # the right hand reaches over the shoulder for the next arrow and draws the string again
    got = _arms(pos, name, 1.4, 0.0, 0.6 * t + 0.8 * math.sin(math.pi * t))
    return got or (pos, X, 0.0)


def invest(name, pos, t):
    pulse = 0.1 * math.sin(2 * math.pi * t)
    if name.endswith("UPPERARM"):
        return pos, X, -1.1 - pulse
    if name.endswith("FOREARM"):
        return pos, X, -0.6
    return pos, X, 0.0


def cast(name, pos, t):
    if name.endswith("UPPERARM"):
        return pos, X, -1.5
    return pos, X, 0.0


def cast_fail(name, pos, t):
    shake = 0.3 * math.sin(4 * math.pi * t)
    if name.endswith("UPPERARM"):
        return pos, X, -0.8 * math.sin(math.pi * t)
    if name == "BIP01 HEAD":
        return pos, Z, shake
    return pos, X, 0.0


def reach_back(name, pos, t):
    # the right hand over the shoulder, to the bow on the back
    if name == "BIP01 R UPPERARM":
        return pos, X, -2.2 * math.sin(math.pi * t)
    return pos, X, 0.0


def hands_up(name, pos, t):
    if name.endswith("UPPERARM"):
        return pos, X, -0.7 * t
    return pos, X, 0.0


def hands_held(name, pos, t):
    return hands_up(name, pos, 1.0)


def hands_down(name, pos, t):
    return hands_up(name, pos, 1.0 - t)


# name, frames, pose, layer, next, flags; all carry the hips (M) so the root keeps the stand's height
CLIPS = [
    ("T_RUN_2_BOW", 8, reach_back, 1, "S_BOW", "M."),
    ("S_BOW", 4, bow_stand, 1, "S_BOW", "M."),
    ("T_BOW_2_BOWRUN", 6, bow_stand, 1, "S_BOWRUN", "M."),
    ("T_BOWRUN_2_BOW", 6, bow_stand, 1, "S_BOW", "M."),
    ("T_BOW_2_RUN", 8, reach_back, 1, "S_RUN", "M."),
    ("T_RUN_2_MAG", 8, hands_up, 1, "S_MAG", "M."),
    ("S_MAG", 4, hands_held, 1, "S_MAG", "M."),
    ("T_MAG_2_MAGRUN", 6, hands_held, 1, "S_MAGRUN", "M."),
    ("T_MAGRUN_2_MAG", 6, hands_held, 1, "S_MAG", "M."),
    ("T_MAG_2_RUN", 8, hands_down, 1, "S_RUN", "M."),
    ("S_BOWRUN", 6, bow_stand, 1, "S_BOWRUN", "M."),
    ("T_BOWWALK_2_BOWAIM", 8, raise_bow, 1, "S_BOWAIM", "M."),
    ("T_BOWAIM_2_BOWSHOOT", 4, release, 1, "S_BOWSHOOT", "M."),
    ("S_BOWSHOOT", 4, shoot, 1, "S_BOWSHOOT", "M."),
    ("T_BOWRELOAD", 12, reload, 1, "S_BOWAIM", "M."),
    ("S_FIBCAST", 10, invest, 1, "S_FIBCAST", "M."),
    ("S_FIBSHOOT", 6, cast, 1, "S_FIBSHOOT", "M."),
    ("T_CASTFAIL", 12, cast_fail, 1, "S_MAGRUN", "M."),
]
# the tag events of the clips: frame within the clip, tag, arguments. The bow moves between the
# back and the left hand half-way through the reach; an arrow comes into the right hand as the
# bow is brought forward and again with each reload, and goes back with the bow.
EVENTS = {
    "T_RUN_2_BOW": [(4, "DEF_FIGHTMODE", "BOW"), (5, "DEF_DRAWSOUND")],
    "T_BOW_2_BOWRUN": [(2, "DEF_PLACE_MUNITION", "ZS_RIGHTHAND")],
    "T_BOWRELOAD": [(6, "DEF_PLACE_MUNITION", "ZS_RIGHTHAND")],
    "T_BOWRUN_2_BOW": [(2, "DEF_REMOVE_MUNITION")],
    "T_BOW_2_RUN": [(3, "DEF_UNDRAWSOUND"), (4, "DEF_FIGHTMODE", "")],
    "T_RUN_2_MAG": [(4, "DEF_FIGHTMODE", "MAG")],
    "T_MAG_2_RUN": [(4, "DEF_FIGHTMODE", "")],
}
AIM_PARTS = [(2, aim_pose(k % 3, k // 3)) for k in range(9)]


def _ani(name, layer, nxt, flags, frame, frames):
    return T + T + 'ani ("%s" %d "%s" 0.1 0.1 %s "%s" F %d %d)' % (name, layer, nxt, flags, ASC, frame,
                                                                   frame + frames - 1)


def _alias(name, nxt, of, direction="F"):
    return T + T + 'aniAlias ("%s" 1 "%s" 0.1 0.1 M. "%s" %s)' % (name, nxt, of, direction)


def _blend(name, nxt):
    return T + T + 'aniBlend ("%s" "%s" 0.1 0.1)' % (name, nxt)


def write(save, write_anims, bones):
    """Writes the real clips and the nine aim poses into HUM_RANGED.ASC."""
    save(ASC, write_anims(bones, [(f, p) for _, f, p, _, _, _ in CLIPS] + AIM_PARTS))


def lines(save, write_anims, bones):
    """Writes HUM_RANGED.ASC and gives the model script's lines of its animations."""
    write(save, write_anims, bones)
    out, frame = [], 0
    for name, frames, _, layer, nxt, flags in CLIPS:
        out.append(_ani(name, layer, nxt, flags, frame, frames))
        if name in EVENTS:
            out.append(T + T + "{")
            for at, tag, *args in EVENTS[name]:
                out.append(T + T + T + '*eventTag (%d "%s"%s)' % (frame + at, tag, "".join(' "%s"' % a for a in args)))
            out.append(T + T + "}")
        frame += frames
    for k in range(9):
        out.append(_ani("S_BOWAIM_%d" % (k + 1), 1, "S_BOWAIM_%d" % (k + 1), "M.", frame, 2))
        frame += 2
    out.append(T + T + 'aniComb ("S_BOWAIM" 1 "S_BOWAIM" 0.1 0.1 M. "S_BOWAIM_" 9)')
    # the bow's walk words share the run's stand; aiming ends back in the stand
    out.append(_alias("S_BOWWALK", "S_BOWWALK", "S_BOWRUN"))
    out.append(_blend("T_BOWRUN_2_BOWAIM", "S_BOWAIM"))
    out.append(_blend("T_BOWAIM_2_BOWWALK", "S_BOWRUN"))
    out.append(_blend("T_BOWAIM_2_BOWRUN", "S_BOWRUN"))
    # the magic stand, and every spell word over the one invest and cast
    out.append(_alias("S_MAGRUN", "S_MAGRUN", "S_RUN"))
    # the hands raised and lowered within the run: the magic key draws and puts away magic from
    # the run and from its stand, which is the magic stand too
    out.append(_alias("T_MOVE_2_MAGMOVE", "S_MAGRUN", "T_RUN_2_MAG"))
    out.append(_alias("T_MAGMOVE_2_MOVE", "S_RUN", "T_MAG_2_RUN"))
    for w in SPELL_WORDS:
        if w != "FIB":
            out.append(_alias("S_%sCAST" % w, "S_%sCAST" % w, "S_FIBCAST"))
            out.append(_alias("S_%sSHOOT" % w, "S_%sSHOOT" % w, "S_FIBSHOOT"))
        out.append(_blend("T_MAGRUN_2_%sCAST" % w, "S_%sCAST" % w))
        out.append(_blend("T_%sCAST_2_%sSHOOT" % (w, w), "S_%sSHOOT" % w))
        out.append(_blend("T_%sSHOOT_2_STAND" % w, "S_MAGRUN"))
        out.append(_blend("T_%sCAST_2_STAND" % w, "S_MAGRUN"))
    return out
