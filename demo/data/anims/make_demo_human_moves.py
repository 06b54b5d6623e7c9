"""The moves of the demo's humans that their animation controller composes by name, for the weapon
modes none, fist, one-handed and magic: stands, the run, walk and sneak steps forward and backward,
turns, strafes, the transitions between them and between the walk modes, wading, swimming,
diving, drowning and dying, the jumps (forward, up onto ledges of three heights, hanging and
climbing), drops, falls and landings, and the head's look. make_demo_humans.py appends the clips to
HUM_BASE.ASC, writes the look's poses of neck and head into HUM_LOOK.ASC and the lines into
HUMANS.MDS.

A few clips are real (one step cycle per walk mode, the stands that differ, one turn, two
strafes, the water and death poses); the others are aliases of them (the backward steps play the
forward ones reversed), and every transition "T_a_2_b" is a blend straight into its target state.
"""

import math

# The importer turns the exporter's frame (z up) so that its -y becomes the character's forward
# (+z) and its -x the character's right: forward moves go along -y, a move to the right along -x.
T = "\t"
WEAPONS = ["", "FIST", "1H", "MAG"]
WALKS = ["RUN", "WALK", "SNEAK"]
# the real step cycle and stand each walk mode's animations are made of, by walk word
STEP_OF = {"RUN": "S_RUNL", "WALK": "S_WALKL", "SNEAK": "S_SNEAKL"}
STAND_OF = {("", "RUN"): "S_RUN", ("", "WALK"): "S_RUN", ("", "SNEAK"): "S_SNEAK",
            ("FIST", "RUN"): "S_FISTRUN", ("FIST", "WALK"): "S_FISTRUN", ("FIST", "SNEAK"): "S_SNEAK",
            ("1H", "RUN"): "S_1HRUN", ("1H", "WALK"): "S_1HRUN", ("1H", "SNEAK"): "S_SNEAK",
            ("MAG", "RUN"): "S_RUN", ("MAG", "WALK"): "S_RUN", ("MAG", "SNEAK"): "S_SNEAK"}
X = (1, 0, 0)


def still(name, pos, t):
    return pos, X, 0.0


def step(speed, bend=0.0, lift=0.0):
    """One step cycle: the root moves speed cm forward; bend crouches, lift raises the arms."""
    def pose(name, pos, t):
        swing = math.sin(2 * math.pi * t)
        x, y, z = pos
        if name == "BIP01":
            return (x, y - speed * t, z + 2 * abs(swing) - 20 * bend), X, 0.0
        if name.endswith("THIGH"):
            return pos, X, (0.45 if "L " in name else -0.45) * swing - 0.6 * bend
        if name.endswith("CALF"):
            return pos, X, -0.3 * (1 + swing) / 2 + 0.9 * bend
        if name.endswith("UPPERARM"):
            return pos, X, (-0.3 if "L " in name else 0.3) * swing - lift
        if name == "BIP01 SPINE":
            return pos, X, 0.4 * bend
        return pos, X, 0.0
    return pose


def crouch(name, pos, t):
    return step(0, bend=1.0)(name, pos, 0.0)


def fists(name, pos, t):
    if name.endswith("UPPERARM"):
        return pos, X, -0.9
    if name.endswith("FOREARM"):
        return pos, X, -1.2
    if name == "BIP01 SPINE":
        return pos, X, 0.03 * math.sin(2 * math.pi * t)
    return pos, X, 0.0


def turn(name, pos, t):
    """Stepping on the spot while the controller turns the character."""
    swing = math.sin(2 * math.pi * t)
    if name.endswith("THIGH"):
        return pos, X, (0.25 if "L " in name else -0.25) * max(0.0, swing if "L " in name else -swing)
    return pos, X, 0.0


def strafe(side):
    def pose(name, pos, t):
        x, y, z = pos
        lift = math.sin(math.pi * t)
        if name == "BIP01":
            return (x - side * 40 * t, y, z + 2 * lift), X, 0.0
        if name.endswith("THIGH"):
            return pos, (0, 1, 0), side * 0.3 * lift
        return pos, X, 0.0
    return pose


def swim(speed, head_down):
    """The body level in the water, arms and legs stroking; head_down tilts it into a dive."""
    def pose(name, pos, t):
        stroke = math.sin(2 * math.pi * t)
        x, y, z = pos
        if name == "BIP01":
            return (x, y - speed * t, z - 40), X, 1.3 + 0.2 * head_down
        if name.endswith("UPPERARM"):
            return pos, X, -1.2 + 0.8 * stroke * (1 if "L " in name else -1)
        if name.endswith("THIGH"):
            return pos, X, 0.3 * stroke * (1 if "L " in name else -1)
        return pos, X, 0.0
    return pose


def duck_dive(name, pos, t):
    """From the surface under it: the body tips head down and goes under by DUCK_DIVE."""
    k = 0.5 - 0.5 * math.cos(math.pi * t)
    p = swim(0, k)(name, pos, t)
    if name == "BIP01":
        (x, y, z), axis, angle = p
        return (x, y, z - DUCK_DIVE * k), axis, angle
    return p


# how far the dive from the surface takes the swimmer down: his head (well above the root while
# swimming) goes under
DUCK_DIVE = 180


# name: (parent, rest position) of every bone, filled by make_demo_humans.py
SKELETON = {}


def turned(name, local):
    """Position and angle of a bone in the exporter's frame when every bone turns about its parent
    by local(name) radians around x: a track gives each bone where it is in that frame, not
    against its parent, so a pose that turns the body moves every bone below the turn."""
    parent, rest = SKELETON[name]
    angle = local(name)
    if parent is None:
        return rest, angle
    (px, py, pz), parent_angle = turned(parent, local)
    ox, oy, oz = (rest[i] - SKELETON[parent][1][i] for i in range(3))
    c, s = math.cos(parent_angle), math.sin(parent_angle)
    return (px + ox, py + oy * c - oz * s, pz + oy * s + oz * c), parent_angle + angle


def fallen(name, direction, k, spine=0.0):
    """A bone k of the way through a fall forward (1) or backward (-1): the body turns about the
    root as it sinks and slides, hips and knees bent a little; spine turns the upper body against
    the root."""
    def local(bone):
        if bone == "BIP01":
            return direction * 1.5 * k
        if bone == "BIP01 SPINE":
            return spine
        return -0.2 * k if bone.endswith("THIGH") or bone.endswith("CALF") else 0.0
    (x, y, z), angle = turned(name, local)
    # the track's angle turns the other way round x than the positions above
    return (x, y - direction * 30 * k, z - 75 * k), X, -angle


def fall(direction):
    """Falling to the ground forward (1) or backward (-1)."""
    return lambda name, pos, k: fallen(name, direction, k)


def lying(direction):
    return lambda name, pos, t: fall(direction)(name, pos, 1.0)


def drown(name, pos, t):
    x, y, z = pos
    if name == "BIP01":
        return (x, y, z - 40 - 20 * t), X, 1.5 + 0.3 * t
    if name.endswith("UPPERARM") or name.endswith("THIGH"):
        return pos, X, 0.6 * t
    return pos, X, 0.0


def drowned(name, pos, t):
    return drown(name, pos, 1.0)


def draw(direction):
    """The right hand goes to the hip and comes up with the weapon (1), or puts it back (-1)."""
    def pose(name, pos, t):
        k = t if direction > 0 else 1 - t
        reach = math.sin(math.pi * t)
        if name == "BIP01 R UPPERARM":
            return pos, X, 0.5 * reach - 0.6 * k
        if name == "BIP01 R FOREARM":
            return pos, X, -0.8 * reach - 0.4 * k
        if name == "BIP01 SPINE":
            return pos, (0, 0, 1), -0.2 * reach
        return pos, X, 0.0
    return pose


def crouch_rise(forward, rise):
    """Bending the knees and coming up: the root moves forward and rises over the clip."""
    def pose(name, pos, t):
        x, y, z = pos
        bend = math.sin(math.pi * t)
        if name == "BIP01":
            return (x, y - forward * t, z + rise * t - 15 * bend), X, 0.0
        if name.endswith("THIGH"):
            return pos, X, -0.7 * bend
        if name.endswith("CALF"):
            return pos, X, 1.0 * bend
        if name.endswith("UPPERARM"):
            return pos, X, -0.8 * bend
        return pos, X, 0.0
    return pose


def airborne(arms_up):
    """In the air: the legs tucked a little, the arms up (reaching) or out."""
    def pose(name, pos, t):
        swing = 0.1 * math.sin(2 * math.pi * t)
        if name.endswith("THIGH"):
            return pos, X, -0.4 + swing
        if name.endswith("CALF"):
            return pos, X, 0.6
        if name.endswith("UPPERARM"):
            return pos, X, (-2.8 if arms_up else -1.2) + swing
        return pos, X, 0.0
    return pose


def hang(name, pos, t):
    """Hanging at a ledge by the hands: arms straight up, the legs loose."""
    if name.endswith("UPPERARM"):
        return pos, X, -3.0
    if name.endswith("THIGH"):
        return pos, X, 0.05 * math.sin(2 * math.pi * t)
    return pos, X, 0.0


def flail(name, pos, t):
    """Falling from a height: the body tilted, arms and legs flailing."""
    swing = math.sin(2 * math.pi * t)
    if name == "BIP01":
        return pos, X, 0.3
    if name.endswith("UPPERARM"):
        return pos, X, -1.5 + 0.6 * swing * (1 if "L " in name else -1)
    if name.endswith("THIGH"):
        return pos, X, 0.4 * swing * (1 if "L " in name else -1)
    return pos, X, 0.0


# the real clips: name, frames, pose, layer, next animation, flags
CLIPS = [
    ("S_WALKL", 11, step(30), 1, "S_WALKL", "M."),
    ("S_SNEAKL", 11, step(20, bend=1.0), 1, "S_SNEAKL", "M."),
    ("S_SNEAK", 6, crouch, 1, "S_SNEAK", "M."),
    ("S_FISTRUN", 6, fists, 1, "S_FISTRUN", "M."),
    ("T_RUNTURNL", 6, turn, 20, "T_RUNTURNL", "M."),
    ("T_RUNSTRAFEL", 9, strafe(-1), 1, "S_RUN", "M."),
    ("T_RUNSTRAFER", 9, strafe(1), 1, "S_RUN", "M."),
    ("S_WALKWL", 11, step(25, lift=0.7), 1, "S_WALKWL", "M."),
    ("S_SWIM", 6, swim(0, 0), 1, "S_SWIM", "M."),
    ("S_SWIMF", 11, swim(40, 0), 1, "S_SWIMF", "M."),
    ("S_DIVE", 6, swim(0, 1), 1, "S_DIVE", "M."),
    ("S_DIVEF", 11, swim(40, 1), 1, "S_DIVEF", "M."),
    # the root's sinking moves the vob (M), so that the body lies on the floor the vob stands on
    ("T_DEADB", 9, fall(-1), 1, "S_DEADB", "M."),
    ("S_DEADB", 6, lying(-1), 1, "S_DEADB", "M."),
    ("T_DEAD", 9, fall(1), 1, "S_DEAD", "M."),
    ("S_DEAD", 6, lying(1), 1, "S_DEAD", "M."),
    ("T_DIVE_2_DROWNED", 9, drown, 1, "S_DROWNED", "."),
    ("S_DROWNED", 6, drowned, 1, "S_DROWNED", "."),
    ("T_MOVE_2_1HMOVE", 10, draw(1), 1, "S_1HRUN", "M."),
    ("T_1HMOVE_2_MOVE", 10, draw(-1), 1, "S_RUN", "M."),
    # jumps, climbs and falls: the movement controller's physics carries the flying ones
    ("T_STAND_2_JUMP", 6, crouch_rise(20, 10), 1, "S_JUMP", "M."),
    ("S_JUMP", 6, airborne(False), 1, "S_JUMP", "MF."),
    ("T_JUMP_2_STAND", 6, crouch_rise(10, 0), 1, "S_RUN", "M."),
    ("T_STAND_2_JUMPUP", 5, crouch_rise(0, 0), 1, "S_JUMPUP", "."),
    ("S_JUMPUP", 6, airborne(True), 1, "S_JUMPUP", "F."),
    ("S_HANG", 6, hang, 1, "S_HANG", "."),
    ("T_HANG_2_STAND", 10, crouch_rise(40, 0), 1, "S_RUN", "."),
    ("T_STAND_2_JUMPUPLOW", 4, crouch_rise(0, 0), 1, "S_JUMPUPLOW", "."),
    ("S_JUMPUPLOW", 5, crouch_rise(10, 0), 1, "T_JUMPUPLOW_2_STAND", "."),
    ("T_JUMPUPLOW_2_STAND", 6, crouch_rise(20, 0), 1, "S_RUN", "."),
    ("T_STAND_2_JUMPUPMID", 4, crouch_rise(0, 0), 1, "S_JUMPUPMID", "."),
    ("S_JUMPUPMID", 6, crouch_rise(10, 0), 1, "T_JUMPUPMID_2_STAND", "."),
    ("T_JUMPUPMID_2_STAND", 8, crouch_rise(25, 0), 1, "S_RUN", "."),
    ("S_FALLDN", 6, airborne(False), 1, "S_FALLDN", "F."),
    ("S_FALL", 6, flail, 1, "S_FALL", "F."),
    ("T_FALL_2_FALLEN", 9, fall(1), 1, "S_FALLEN", "."),
    ("S_FALLEN", 6, lying(1), 1, "S_FALLEN", "."),
    ("T_FALLB_2_FALLENB", 9, fall(-1), 1, "S_FALLENB", "."),
    ("S_FALLENB", 6, lying(-1), 1, "S_FALLENB", "."),
    # from swimming at the surface under it
    ("T_SWIM_2_DIVE", 10, duck_dive, 1, "S_DIVE", "M."),
]
# the tag events of the real clips: frame within the clip, tag, arguments. The weapon moves from
# the holster to the hand (and back) when the hand reaches the hip.
EVENTS = {
    "T_MOVE_2_1HMOVE": [(3, "DEF_DRAWSOUND"), (5, "DEF_FIGHTMODE", "1H")],
    "T_1HMOVE_2_MOVE": [(3, "DEF_UNDRAWSOUND"), (5, "DEF_FIGHTMODE", "")],
}
# S_MAGRUN, the stand with a spell ready, comes with the ranged moves (make_demo_ranged_moves.py)
REAL = {c[0] for c in CLIPS} | {"S_RUN", "S_RUNL", "S_1HRUN", "S_1HATTACK", "S_MAGRUN"}


def alias(name, layer, nxt, flags, of, direction="F"):
    return T + T + 'aniAlias ("%s" %d "%s" 0.1 0.1 %s "%s" %s)' % (name, layer, nxt, flags, of, direction)


def blend(name, nxt):
    return T + T + 'aniBlend ("%s" "%s" 0.1 0.1)' % (name, nxt)


def family(w, walk):
    """The 19 animations of one walk family in the controller's order, as script lines."""
    a = w + walk
    stand, stepping = "S_" + a, STEP_OF[walk]
    out = []

    def loop(name, of, direction="F"):
        if name not in REAL:
            out.append(alias(name, 1, name, "M.", of, direction))

    if stand not in REAL:
        out.append(alias(stand, 1, stand, "M.", STAND_OF[(w, walk)]))
    out.append(blend("T_%s_2_%sL" % (a, a), "S_%sL" % a))
    out.append(blend("T_%sL_2_%s" % (a, a), stand))
    loop("S_%sL" % a, stepping)
    out.append(blend("T_%sL_2_%sR" % (a, a), "S_%sR" % a))
    out.append(blend("T_%sR_2_%sL" % (a, a), "S_%sL" % a))
    loop("S_%sR" % a, stepping)
    out.append(blend("T_%sR_2_%s" % (a, a), stand))
    for d in "LR":
        if "T_%sTURN%s" % (a, d) not in REAL:
            out.append(alias("T_%sTURN%s" % (a, d), 20, "T_%sTURN%s" % (a, d), "M.", "T_RUNTURNL", "F" if d == "L" else "R"))
    for d in "LR":
        if "T_%sSTRAFE%s" % (a, d) not in REAL:
            out.append(alias("T_%sSTRAFE%s" % (a, d), 1, stand, "M.", "T_RUNSTRAFE" + d))
    out.append(blend("T_%s_2_%sBL" % (a, a), "S_%sBL" % a))
    out.append(blend("T_%sBL_2_%s" % (a, a), stand))
    loop("S_%sBL" % a, stepping, "R")
    out.append(blend("T_%sBL_2_%sBR" % (a, a), "S_%sBR" % a))
    out.append(blend("T_%sBR_2_%sBL" % (a, a), "S_%sBL" % a))
    loop("S_%sBR" % a, stepping, "R")
    out.append(blend("T_%sBR_2_%s" % (a, a), stand))
    return out


def water():
    out = []
    # into the water from a stand or the left foot's step, and back out
    for walk in WALKS:
        out.append(blend("T_%sL_2_WALKWL" % walk, "S_WALKWL"))
        out.append(blend("T_%sL_2_WALKWBL" % walk, "S_WALKWBL"))
    out += [blend("T_WALKWL_2_RUNL", "S_RUNL"), blend("T_WALKWBL_2_WALKBL", "S_WALKBL")]
    # wading
    out += [blend("T_WALK_2_WALKWL", "S_WALKWL"), blend("T_WALKWL_2_WALK", "S_WALK"),
            blend("T_WALKWL_2_WALKWR", "S_WALKWR"), blend("T_WALKWR_2_WALKWL", "S_WALKWL"),
            alias("S_WALKWR", 1, "S_WALKWR", "M.", "S_WALKWL"), blend("T_WALKWR_2_WALK", "S_WALK"),
            blend("T_WALK_2_WALKWBL", "S_WALKWBL"), blend("T_WALKWBL_2_WALK", "S_WALK"),
            alias("S_WALKWBL", 1, "S_WALKWBL", "M.", "S_WALKWL", "R"),
            blend("T_WALKWBL_2_WALKWBR", "S_WALKWBR"), blend("T_WALKWBR_2_WALKWBL", "S_WALKWBL"),
            alias("S_WALKWBR", 1, "S_WALKWBR", "M.", "S_WALKWL", "R"), blend("T_WALKWBR_2_WALK", "S_WALK")]
    # swimming and diving
    out += [alias("S_SWIMB", 1, "S_SWIMB", "M.", "S_SWIMF", "R"),
            blend("T_WALKWL_2_SWIMF", "S_SWIMF"), blend("T_SWIMF_2_WALKWL", "S_WALKWL"),
            blend("T_WALKWBL_2_SWIMB", "S_SWIMB"), blend("T_SWIMB_2_WALKWBL", "S_WALKWBL"),
            blend("T_SWIMF_2_SWIM", "S_SWIM"), blend("T_SWIM_2_SWIMF", "S_SWIMF"),
            blend("T_SWIM_2_SWIMB", "S_SWIMB"), blend("T_SWIMB_2_SWIM", "S_SWIM"),
            blend("T_DIVEF_2_SWIM", "S_SWIM"),
            blend("T_DIVE_2_DIVEF", "S_DIVEF"), blend("T_DIVEF_2_DIVE", "S_DIVE")]
    for kind in ("WALKW", "SWIM", "DIVE"):
        for d in "LR":
            out.append(alias("T_%sTURN%s" % (kind, d), 20, "T_%sTURN%s" % (kind, d), "M.", "T_RUNTURNL",
                             "F" if d == "L" else "R"))
    for d in "LR":
        out.append(alias("T_WALKWSTRAFE" + d, 1, "S_WALK", "M.", "T_RUNSTRAFE" + d))
    return out


# The head's look: a combined animation of nine poses of the neck and head over a 3 x 3 grid,
# left to right (x) and up to down (y); (0.5, 0.5), the middle one, looks straight ahead.
LOOK_BONES = ("BIP01 NECK", "BIP01 HEAD")
LOOK_ASC = "HUM_LOOK.ASC"


def look_pose(ix, iy):
    """Neck pitched a little, the head turned (about z, the exporter's up) or pitched."""
    yaw, pitch = (ix - 1) * 0.9, (iy - 1) * 0.5

    def pose(name, pos, t):
        if name == "BIP01 HEAD":
            if yaw and pitch:
                # turn and nod: the axis between up and sideways
                n = math.hypot(yaw, pitch)
                return pos, (pitch / n, 0, yaw / n), n
            return pos, ((1, 0, 0) if pitch else (0, 0, 1)), pitch or yaw
        return pos, X, pitch * 0.4
    return pose


def look_clips():
    """(frames, pose) of the nine look poses, in the order of their parts T_LOOK_1 .. T_LOOK_9."""
    return [(2, look_pose(k % 3, k // 3)) for k in range(9)]


def jumps():
    """The derived jump, hang, fall and landing animations over the real clips."""
    out = [blend("T_JUMP_2_FALLDN", "S_FALLDN"), blend("T_JUMPUP_2_FALLDN", "S_FALLDN"),
           blend("T_JUMPUP_2_HANG", "S_HANG"), blend("T_HANG_2_FALLDN", "S_FALLDN"),
           blend("T_SWIM_2_HANG", "S_HANG"), blend("T_STAND_2_HANG", "S_HANG"),
           blend("T_FALLDN_2_STAND", "S_RUN"), blend("T_FALLDN_2_FALL", "S_FALL"),
           blend("T_FALLDN_2_FALLB", "S_FALLB"), alias("S_FALLB", 1, "S_FALLB", "F.", "S_FALL", "R"),
           alias("T_FALLEN_2_STAND", 1, "S_RUN", ".", "T_FALL_2_FALLEN", "R"),
           alias("T_FALLENB_2_STAND", 1, "S_RUN", ".", "T_FALLB_2_FALLENB", "R")]
    for kind in ("FALLDN", "FALL", "FALLB"):
        out.append(blend("T_%s_2_DIVE" % kind, "S_DIVE"))
    for w in WEAPONS:
        for d in "LR":
            out.append(alias("T_%sRUN%s_2_JUMP" % (w, d), 1, "S_JUMP", "M.", "T_STAND_2_JUMP"))
        out.append(alias("T_JUMP_2_%sRUNL" % w, 1, "S_%sRUNL" % w, "M.", "T_JUMP_2_STAND"))
        out.append(alias("T_%sJUMPB" % w, 1, "S_%sRUN" % w, "M.", "T_JUMP_2_STAND", "R"))
    return out


def look_lines():
    out = [T + T + 'ani ("T_LOOK_%d" 9 "T_LOOK_%d" 0.0 0.0 . "%s" F %d %d)' % (k + 1, k + 1, LOOK_ASC, 2 * k, 2 * k + 1)
           for k in range(9)]
    return out + [T + T + 'aniComb ("T_LOOK" 9 "T_LOOK" 0.3 0.3 . "T_LOOK_" 9)']


def clip_lines(clips, events, first_frame, asc):
    """The script lines of real clips (name, frames, pose, layer, next, flags) one after another
    from first_frame on in asc, each with its tag events (name: [(frame in the clip, tag, args)])."""
    out, frame = [], first_frame
    for name, frames, _, layer, nxt, flags in clips:
        out.append(T + T + 'ani ("%s" %d "%s" 0.1 0.1 %s "%s" F %d %d)' % (name, layer, nxt, flags, asc, frame,
                                                                           frame + frames - 1))
        if name in events:
            out.append(T + T + "{")
            for at, tag, *args in events[name]:
                out.append(T + T + T + '*eventTag (%d "%s"%s)' % (frame + at, tag, "".join(' "%s"' % a for a in args)))
            out.append(T + T + "}")
        frame += frames
    return out


def lines(first_frame, asc):
    """The script lines: the real clips from first_frame on in asc, then the derived animations."""
    out = clip_lines(CLIPS, EVENTS, first_frame, asc)
    for w in WEAPONS:
        for walk in WALKS:
            out += family(w, walk)
        # between the walk modes, from the stand and from the left foot's step
        for a in WALKS:
            for b in WALKS:
                if a != b:
                    out.append(blend("T_%s%s_2_%s%s" % (w, a, w, b), "S_%s%s" % (w, b)))
                    out.append(blend("T_%s%sL_2_%s%sL" % (w, a, w, b), "S_%s%sL" % (w, b)))
    # drawing while standing plays the same clip
    out.append(alias("T_1H_2_1HRUN", 1, "S_1HRUN", "M.", "T_MOVE_2_1HMOVE"))
    return out + water() + jumps() + look_lines()


def clips():
    """(frames, pose) of the real clips, in the order of lines()."""
    return [(frames, pose) for _, frames, pose, _, _, _ in CLIPS]
