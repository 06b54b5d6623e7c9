// Small helpers and the function the program calls at start-up.

func int B_Clamp(var int value, var int lo, var int hi) {
    if (value < lo) { return lo; }
    else if (value > hi) { return hi; };
    return value;
};

func int B_LevelForXp(var int xp) {
    var int level;
    level = 0;
    if (xp >= XP_PER_LEVEL[4]) { level = 4; }
    else if (xp >= XP_PER_LEVEL[3]) { level = 3; }
    else if (xp >= XP_PER_LEVEL[2]) { level = 2; }
    else if (xp >= XP_PER_LEVEL[1]) { level = 1; };
    return level;
};

func int B_Damage(var int strength, var int weapon) {
    return B_Clamp(strength / 2 + weapon, 1, 999);
};

// Returns a checksum of a few rules, so that a run shows the scripts work.
func int Demo_Main() {
    demoRuns += 1;
    return B_Damage(60, 25) * 100 + B_LevelForXp(1600) * 10 + demoRuns;
};

// The engine asks these when a character cannot use an item: isPlayer is 1 for the hero.
// The required attribute and its value, or the required and the reached spell level.
func void G_CanNotUse(var int isPlayer, var int atr, var int value) {
    if (isPlayer) { lastCannotUseAtr = atr; };
};

func void G_CanNotCast(var int isPlayer, var int level, var int skill) {
    if (isPlayer) { lastCannotCastLevel = level; };
};

// The characters' reactions to what they perceive: each runs as the character's state, with
// The characters' perceptions: the program calls InitPerceptions once after the scripts are
// loaded, with every perception range at 500; each character's states enable the perceptions it
// reacts to (see ai/b_villager.d). A word is heard from a few steps, a noise from farther.
var int     percInitCalls;
func void InitPerceptions() {
    percInitCalls += 1;
    Perc_SetRange(PERC_ASSESSTALK, 400);
    Perc_SetRange(PERC_ASSESSQUIETSOUND, 800);
    Perc_SetRange(PERC_ASSESSDAMAGE, 1000);
};

// What the hero does when a spell is cast at him or stops while he runs no script state.
var int     heroMagicPerceived;
func void B_HeroAssessMagic() {
    heroMagicPerceived += 1;
};
func void B_HeroAssessStopMagic() {
    heroMagicPerceived -= 1;
};
const func  PLAYER_PERC_ASSESSMAGIC     = B_HeroAssessMagic;
const func  PLAYER_PERC_ASSESSSTOPMAGIC = B_HeroAssessStopMagic;
