"""The item moves of the demo's humans that the item and manipulation messages play by name:
taking an item or an object from the ground (T_STAND_2_IGET, S_IGET, T_IGET_2_STAND and the
object's S_OGET), dropping one (T_STAND_2_IDROP, S_IDROP, T_IDROP_2_STAND), drinking a potion
held in the left hand (T_DRINKPOTION), using an item of the scheme FOOD (T_FOOD_STAND_2_S0,
S_FOOD_S0, T_FOOD_S0_2_STAND: the item comes into the right hand, is eaten and is gone) and
reading one of the scheme MAP (T_MAP_STAND_2_S0, S_MAP_S0, T_MAP_S0_2_STAND: both hands held up
in front, the document staying in the inventory).

make_demo_humans.py writes the clips into HUM_ITEM.ASC and the lines into HUMANS.MDS.
"""

import math

from make_demo_human_moves import X, alias, clip_lines

ASC = "HUM_ITEM.ASC"


def reach_down(k):
    """Bending down to the ground, k from 0 (standing) to 1: the right hand reaches forward."""
    def pose(name, pos, t):
        x, y, z = pos
        if name == "BIP01":
            return (x, y, z - 30 * k), X, 0.0
        if name == "BIP01 SPINE":
            return pos, X, 0.8 * k
        if name.endswith("THIGH"):
            return pos, X, -0.6 * k
        if name.endswith("CALF"):
            return pos, X, 0.9 * k
        if name == "BIP01 R UPPERARM":
            return pos, X, -0.9 * k
        return pos, X, 0.0
    return pose


def bend(name, pos, t):
    return reach_down(t)(name, pos, t)


def hold_down(name, pos, t):
    return reach_down(1.0)(name, pos, t)


def hand_out(k):
    """The right arm held forward over the ground, the back bent a little."""
    def pose(name, pos, t):
        if name == "BIP01 R UPPERARM":
            return pos, X, -1.2 * k
        if name == "BIP01 R FOREARM":
            return pos, X, -0.3 * k
        if name == "BIP01 SPINE":
            return pos, X, 0.3 * k
        return pos, X, 0.0
    return pose


def drink(name, pos, t):
    """The left hand brings the potion to the mouth and back; the head tips back while it drinks."""
    lift = math.sin(math.pi * t)
    if name == "BIP01 L UPPERARM":
        return pos, X, -1.6 * lift
    if name == "BIP01 L FOREARM":
        return pos, X, -1.4 * lift
    if name == "BIP01 HEAD":
        return pos, X, -0.3 * lift
    return pos, X, 0.0


def to_mouth(k, chew=0.0):
    """The right hand up at the mouth (k 1), chewing nods the head by chew."""
    def pose(name, pos, t):
        if name == "BIP01 R UPPERARM":
            return pos, X, -1.3 * k
        if name == "BIP01 R FOREARM":
            return pos, X, -1.6 * k
        if name == "BIP01 HEAD":
            return pos, X, chew * math.sin(2 * math.pi * t)
        return pos, X, 0.0
    return pose


def read(k):
    """Both forearms raised in front of the chest (k 1), the head bent to look at them."""
    def pose(name, pos, t):
        if name in ("BIP01 R UPPERARM", "BIP01 L UPPERARM"):
            return pos, X, -0.7 * k
        if name in ("BIP01 R FOREARM", "BIP01 L FOREARM"):
            return pos, X, -1.2 * k
        if name == "BIP01 HEAD":
            return pos, X, 0.3 * k
        return pos, X, 0.0
    return pose


def raise_food(name, pos, t):
    return to_mouth(t)(name, pos, t)


def lower_food(name, pos, t):
    return to_mouth(1 - t)(name, pos, t)


# the real clips: name, frames, pose, layer, next animation, flags; all carry the hips (M) so the
# root keeps the stand's height instead of lifting the body by it
CLIPS = [
    ("T_STAND_2_IGET", 8, bend, 1, "S_IGET", "M."),
    ("S_IGET", 3, hold_down, 1, "S_IGET", "M."),
    ("T_STAND_2_IDROP", 6, lambda n, p, t: hand_out(t)(n, p, t), 1, "S_IDROP", "M."),
    ("S_IDROP", 3, lambda n, p, t: hand_out(1.0)(n, p, t), 1, "S_IDROP", "M."),
    ("T_DRINKPOTION", 20, drink, 1, "S_RUN", "M."),
    ("T_FOOD_STAND_2_S0", 6, raise_food, 1, "S_FOOD_S0", "M."),
    ("S_FOOD_S0", 8, lambda n, p, t: to_mouth(1.0, 0.15)(n, p, t), 1, "S_FOOD_S0", "M."),
    ("T_FOOD_S0_2_STAND", 6, lower_food, 1, "S_RUN", "M."),
    ("T_MAP_STAND_2_S0", 6, lambda n, p, t: read(t)(n, p, t), 1, "S_MAP_S0", "M."),
    ("S_MAP_S0", 4, lambda n, p, t: read(1.0)(n, p, t), 1, "S_MAP_S0", "M."),
    ("T_MAP_S0_2_STAND", 6, lambda n, p, t: read(1 - t)(n, p, t), 1, "S_RUN", "M."),
]
# tag events: frame within the clip, tag, arguments. The food comes into the hand as the hand
# moves, and is gone when it comes down.
EVENTS = {
    "T_FOOD_STAND_2_S0": [(1, "DEF_INSERT_ITEM", "ZS_RIGHTHAND")],
    "T_FOOD_S0_2_STAND": [(1, "DEF_DESTROY_ITEM")],
}
# name, next, clip played, direction: getting up plays the bend backwards; an object is taken
# with the item's moves
ALIASES = [
    ("T_IGET_2_STAND", "S_RUN", "T_STAND_2_IGET", "R"),
    ("T_STAND_2_OGET", "S_OGET", "T_STAND_2_IGET", "F"),
    ("S_OGET", "S_OGET", "S_IGET", "F"),
    ("T_IDROP_2_STAND", "S_RUN", "T_STAND_2_IDROP", "R"),
]


def lines():
    """The script lines: the clips in ASC, then the aliases."""
    out = clip_lines(CLIPS, EVENTS, 0, ASC)
    for name, nxt, of, direction in ALIASES:
        out.append(alias(name, 1, nxt, "M.", of, direction))
    return out


def clips():
    """(frames, pose) of the real clips, in the order of lines()."""
    return [(frames, pose) for _, frames, pose, _, _, _ in CLIPS]
