"""The moves of the demo's humans at the interactive objects of the barn, named as the objects
ask for them ("T_" scheme "_STAND_2_S0", "S_" scheme "_S" n, "T_" scheme "_S" a "_2_S" b,
"T_" scheme "_S" n "_2_STAND"), the lock picking at doors and chests ("T_" scheme
"_S0_PICKLEFT" and "_PICKRIGHT") and the refusal gesture T_DONTKNOW. The schemes are those of the
barn's models (make_demo_mobs.py): CHEST, LEVER, FIREPLACE, DOOR_FRONT, DOOR_BACK, BED_FRONT,
BED_BACK and LADDER, whose five rungs are the states 0 to 4.

Each scheme has a few poses; a real clip blends from one pose to the next, a state holds its
pose, and the way back down or off plays the way up reversed. make_demo_humans.py writes the
clips into HUM_MOB.ASC and the lines into HUMANS.MDS.
"""

import math

from make_demo_human_moves import X, alias, clip_lines, turned

ASC = "HUM_MOB.ASC"

# A pose: bone angles about X (a name, or the end of a name for both sides) and the root's
# "fwd" (forward), "up" offsets and "tilt" (about X).
STAND = {}
CROUCH = {"up": -30, "BIP01 SPINE": 0.6, "THIGH": -0.7, "CALF": 1.0, "UPPERARM": -0.6}
POSES = {
    "CHEST": [dict(CROUCH, UPPERARM=-0.9, FOREARM=-0.3),
              dict(CROUCH, UPPERARM=-2.0, FOREARM=-0.6, **{"BIP01 SPINE": 0.3})],
    "LEVER": [{"BIP01 R UPPERARM": -1.9, "BIP01 R FOREARM": -0.4, "BIP01 SPINE": 0.1},
              {"BIP01 R UPPERARM": -0.7, "BIP01 R FOREARM": -0.2, "BIP01 SPINE": 0.4}],
    "FIREPLACE": [dict(CROUCH, UPPERARM=-0.5),
                  dict(CROUCH, **{"BIP01 R UPPERARM": -1.2, "BIP01 R FOREARM": -0.6})],
    "DOOR": [{"BIP01 R UPPERARM": -1.3, "BIP01 R FOREARM": -0.5},
             {"BIP01 R UPPERARM": -1.6, "BIP01 R FOREARM": 0.0, "BIP01 SPINE": 0.2}],
    # sitting on the edge, then lying on the back
    "BED": [{"up": -45, "THIGH": -1.5, "CALF": 1.5},
            {"up": -40, "tilt": -1.5, "THIGH": 0.0, "CALF": 0.0}],
}
# the ladder: the hands on the rungs, the feet stepping up one rung per state; four rungs and the
# step off at the top (LADDER_TOP) climb the loft's 250, so that the way down from the loft ends on
# the barn floor
RUNG = 49
LADDER_TOP = 25
LADDER_STATES = 5
LADDER = {"UPPERARM": -2.6, "FOREARM": -0.3, "BIP01 L THIGH": -0.5, "BIP01 L CALF": 0.6}
LADDER_STEP = {"UPPERARM": -2.4, "FOREARM": -0.5, "BIP01 R THIGH": -0.5, "BIP01 R CALF": 0.6}
SIDES = {"DOOR": ["DOOR_FRONT", "DOOR_BACK"], "BED": ["BED_FRONT", "BED_BACK"]}


def angle_of(pose, name):
    if name in pose:
        return pose[name]
    for key, value in pose.items():
        if key.isupper() and " " not in key and name.endswith(key):
            return value
    return 0.0


def blend(a, b, fwd=0.0, rise=0.0):
    """From pose a to pose b over the clip, the root moving fwd forward and rise up besides."""
    def pose(name, pos, t):
        k = 0.5 - 0.5 * math.cos(math.pi * t)
        if name == "BIP01":
            x, y, z = pos
            f = a.get("fwd", 0) + k * (b.get("fwd", 0) - a.get("fwd", 0)) + fwd * t
            u = a.get("up", 0) + k * (b.get("up", 0) - a.get("up", 0)) + rise * t
            return (x, y - f, z + u), X, a.get("tilt", 0) + k * (b.get("tilt", 0) - a.get("tilt", 0))
        return pos, X, angle_of(a, name) + k * (angle_of(b, name) - angle_of(a, name))
    return pose


def turning(a, b):
    """From pose a to pose b with every bone turning about its parent (the root's tilt turns the
    whole body), as a track gives each bone where it is in the exporter's frame: a body that
    lies down is turned, not a root turned under a standing body."""
    def pose(name, pos, t):
        k = 0.5 - 0.5 * math.cos(math.pi * t)

        def lerp(p, q):
            return p + k * (q - p)

        def local(bone):
            if bone == "BIP01":
                return lerp(a.get("tilt", 0), b.get("tilt", 0))
            return lerp(angle_of(a, bone), angle_of(b, bone))
        (x, y, z), angle = turned(name, local)
        # the track's angle turns the other way round x than the positions
        return (x, y - lerp(a.get("fwd", 0), b.get("fwd", 0)), z + lerp(a.get("up", 0), b.get("up", 0))), X, -angle
    return pose


def hold(p):
    return blend(p, p)


def pick(p, side):
    """A twist of the right hand at the lock, to the left or to the right."""
    def pose(name, pos, t):
        if name == "BIP01 R FOREARM":
            return pos, (0, 0, 1), side * 0.5 * math.sin(math.pi * t)
        return hold(p)(name, pos, t)
    return pose


def shrug(name, pos, t):
    lift = math.sin(math.pi * t)
    if name.endswith("UPPERARM"):
        return pos, (0, 1, 0), (0.5 if "L " in name else -0.5) * lift
    if name.endswith("FOREARM"):
        return pos, X, -1.2 * lift
    if name == "BIP01 HEAD":
        return pos, (0, 1, 0), 0.2 * lift
    return pos, X, 0.0


def build():
    """The real clips (name, frames, pose, layer, next, flags) and the aliases (name, next,
    clip, direction)."""
    clips, aliases = [], []

    def two_states(scheme, p0, p1, pickable, move=blend):
        clips.extend([
            ("T_%s_STAND_2_S0" % scheme, 8, move(STAND, p0), 1, "S_%s_S0" % scheme, "M."),
            ("S_%s_S0" % scheme, 3, move(p0, p0), 1, "S_%s_S0" % scheme, "M."),
            ("T_%s_S0_2_S1" % scheme, 10, move(p0, p1), 1, "S_%s_S1" % scheme, "M."),
            ("S_%s_S1" % scheme, 3, move(p1, p1), 1, "S_%s_S1" % scheme, "M."),
            ("T_%s_S1_2_STAND" % scheme, 8, move(p1, STAND), 1, "S_RUN", "M."),
        ])
        if pickable:
            clips.extend([
                ("T_%s_S0_PICKLEFT" % scheme, 6, pick(p0, 1), 1, "S_%s_S0" % scheme, "M."),
                ("T_%s_S0_PICKRIGHT" % scheme, 6, pick(p0, -1), 1, "S_%s_S0" % scheme, "M."),
            ])
        aliases.extend([
            ("T_%s_S1_2_S0" % scheme, "S_%s_S0" % scheme, "T_%s_S0_2_S1" % scheme, "R"),
            ("T_%s_S0_2_STAND" % scheme, "S_RUN", "T_%s_STAND_2_S0" % scheme, "R"),
        ])

    for scheme, (p0, p1) in POSES.items():
        for s in SIDES.get(scheme, [scheme]):
            # the sleeper's whole body sits and lies down
            two_states(s, p0, p1, scheme in ("CHEST", "DOOR"), turning if scheme == "BED" else blend)
    # on the ladder the hero hangs off the rungs, and gets off at the top over the loft's edge: those
    # moves fly (no floor check pulls him down)
    clips.append(("T_LADDER_STAND_2_S0", 8, blend(STAND, LADDER), 1, "S_LADDER_S0", "MF"))
    for n in range(LADDER_STATES):
        clips.append(("S_LADDER_S%d" % n, 3, hold(LADDER), 1, "S_LADDER_S%d" % n, "MF"))
    for n in range(LADDER_STATES - 1):
        clips.append(("T_LADDER_S%d_2_S%d" % (n, n + 1), 8, step_up, 1, "S_LADDER_S%d" % (n + 1), "MF"))
        aliases.append(("T_LADDER_S%d_2_S%d" % (n + 1, n), "S_LADDER_S%d" % n, "T_LADDER_S%d_2_S%d" % (n, n + 1),
                        "R"))
    # off at the top: up over the last rung and forward onto the loft
    top = LADDER_STATES - 1
    clips.append(("T_LADDER_S%d_2_STAND" % top, 10, blend(LADDER, STAND, fwd=60, rise=LADDER_TOP), 1, "S_RUN", "MF"))
    aliases.append(("T_LADDER_S0_2_STAND", "S_RUN", "T_LADDER_STAND_2_S0", "R"))
    # on at the top: back from the loft over the last rung, his back to the ladder's top
    aliases.append(("T_LADDER_STAND_2_S%d" % top, "S_LADDER_S%d" % top, "T_LADDER_S%d_2_STAND" % top, "R"))
    clips.append(("T_DONTKNOW", 12, shrug, 1, "S_RUN", "M."))
    # the fire burns from the level's start: its user is taken up at the lit fire too
    clips.append(("T_FIREPLACE_STAND_2_S1", 8, blend(STAND, POSES["FIREPLACE"][1]), 1, "S_FIREPLACE_S1", "M."))
    return clips, aliases


def step_up(name, pos, t):
    """One rung up: the hands and feet change over while the root rises by a rung."""
    k = math.sin(math.pi * t)
    if name == "BIP01":
        x, y, z = pos
        return (x, y, z + RUNG * t), X, 0.0
    return pos, X, angle_of(LADDER, name) + k * (angle_of(LADDER_STEP, name) - angle_of(LADDER, name))


CLIPS, ALIASES = build()


def lines():
    """The script lines: the clips in ASC, then the aliases."""
    out = clip_lines(CLIPS, {}, 0, ASC)
    for name, nxt, of, direction in ALIASES:
        # every ladder move flies but the step off at the foot, which ends on the floor
        flies = name.startswith("T_LADDER_") and name != "T_LADDER_S0_2_STAND"
        out.append(alias(name, 1, nxt, "MF" if flies else "M.", of, direction))
    return out


def clips():
    """(frames, pose) of the real clips, in the order of lines()."""
    return [(frames, pose) for _, frames, pose, _, _, _ in CLIPS]
