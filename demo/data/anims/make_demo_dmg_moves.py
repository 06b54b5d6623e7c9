"""The hurt moves of the demo's humans, in their own file HUM_HURT.ASC: a stumble backwards
(hit from the front, T_STUMBLEB) and forwards (hit from behind, T_STUMBLE), both back into the
stand, and a short flinch of the upper body (T_GOTHIT) on a layer above the state, so that it
plays over whatever the character does. The dying and drowning animations are the human moves'
own (make_demo_human_moves.py). make_demo_humans.py writes the file and the lines into
HUMANS.MDS.
"""

import math

from make_demo_human_moves import X, clip_lines

ASC = "HUM_HURT.ASC"
# the flinch plays over the state layer and ends by itself
FLINCH_LAYER = 4


def stumble(direction):
    """Thrown off balance: the root gives way backwards (-1) or forwards (1) and the body leans
    with it, arms flung out, then it comes back upright over the clip."""
    def pose(name, pos, t):
        x, y, z = pos
        k = math.sin(math.pi * t)
        if name == "BIP01":
            # the exporter's -y is the character's forward
            return (x, y - direction * 25 * t, z - 6 * k), X, direction * 0.35 * k
        if name.endswith("UPPERARM"):
            return pos, X, -1.1 * k
        if name == "BIP01 SPINE":
            return pos, X, direction * 0.3 * k
        if name.endswith("THIGH"):
            return pos, X, (0.3 if "L " in name else -0.2) * k
        return pos, X, 0.0
    return pose


def flinch(name, pos, t):
    """The upper body jerks back and the head ducks."""
    k = math.sin(math.pi * t) * (1 - t)
    if name == "BIP01 SPINE":
        return pos, X, -0.35 * k
    if name == "BIP01 HEAD":
        return pos, X, 0.4 * k
    if name.endswith("UPPERARM"):
        return pos, X, -0.5 * k
    return pos, X, 0.0


# name, frames, pose, layer, next animation, flags; the flinch carries the hips (M) like the stand under it
CLIPS = [
    ("T_STUMBLEB", 12, stumble(-1), 1, "S_RUN", "M."),
    ("T_STUMBLE", 12, stumble(1), 1, "S_RUN", "M."),
    ("T_GOTHIT", 7, flinch, FLINCH_LAYER, "", "M."),
]


def clips():
    """(frames, pose) of the clips of HUM_HURT.ASC, in the order of lines()."""
    return [(frames, pose) for _, frames, pose, _, _, _ in CLIPS]


def lines():
    """The model script lines of the clips."""
    out = clip_lines(CLIPS, {}, 0, ASC)
    return out
