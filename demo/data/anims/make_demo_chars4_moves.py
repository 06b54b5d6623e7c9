"""The demo humans' fall to the ground wounded (forward after a hit from behind, else backward),
lying there, the tries to rise, dying from there and standing up again. make_demo_humans.py
writes the clips into HUM_DOWN.ASC and the lines into HUMANS.MDS.

Only the tries are clips of their own; the falls, the lying poses and the deaths from there are
aliases of the death falls and poses, and the stand-ups play the falls backward.
"""

import math

from make_demo_human_moves import alias, clip_lines, fallen

ASC = "HUM_DOWN.ASC"


def try_rise(direction):
    """Lying wounded (the death's lying pose), the upper body lifts once and sinks back."""
    def pose(name, pos, t):
        return fallen(name, direction, 1.0, spine=-direction * 0.5 * math.sin(math.pi * t))
    return pose


# name, frames, pose, layer, next, flags
CLIPS = [
    ("T_WOUNDED_TRY", 8, try_rise(1), 1, "S_WOUNDED", "M."),
    ("T_WOUNDEDB_TRY", 8, try_rise(-1), 1, "S_WOUNDEDB", "M."),
]


def clips():
    """(frames, pose) of the real clips, in the order of lines()."""
    return [(frames, pose) for _, frames, pose, _, _, _ in CLIPS]


def lines():
    """The script lines: the tries in ASC, then the aliases of the death falls and poses."""
    out = clip_lines(CLIPS, {}, 0, ASC)
    for b in ("", "B"):
        # with the root motion of the deaths they are made of
        out.append(alias("T_STAND_2_WOUNDED" + b, 1, "S_WOUNDED" + b, "M.", "T_DEAD" + b))
        out.append(alias("S_WOUNDED" + b, 1, "S_WOUNDED" + b, "M.", "S_DEAD" + b))
        out.append(alias("T_WOUNDED%s_2_DEAD%s" % (b, b), 1, "S_DEAD" + b, "M.", "S_DEAD" + b))
        out.append(alias("T_WOUNDED%s_2_STAND" % b, 1, "S_RUN", "M.", "T_DEAD" + b, "R"))
    return out
