// The damage road's tuning, read by the game by name: the least damage a hit does and the part
// of it a miss still does, the growth of blood decals, burning, and the variants of a pain cry.

const int   NPC_MINIMAL_DAMAGE                  = 5;    // hit points
const int   NPC_MINIMAL_PERCENT                 = 10;   // percent of the damage a miss does
// the decal's size is blood_amount (the guild's) x damage / divisor, the damage counted up to
// the maximum
const int   BLOOD_DAMAGE_MAX                    = 30;
const int   BLOOD_SIZE_DIVISOR                  = 5;
// a burn lasts this many milliseconds per point of fire damage, and takes its damage once each
const int   NPC_BURN_TICKS_PER_DAMAGE_POINT     = 1000;
const int   NPC_BURN_DAMAGE_POINTS_PER_INTERVALL = 5;
// SVM_<voice>_AARGH and its variants _1 .. _3
const int   NPC_VOICE_VARIATION_MAX             = 4;
// a diver out of breath loses a hit point every this many milliseconds
const int   NPC_DAM_DIVE_TIME                   = 1000;

// Asked on every hit by a character: may SELF, brought down by OTHER, drop unconscious instead of
// dying? The guilds below GIL_MAX may (the humans and the loft's crawler, which takes the
// finishing blow), whoever brought them down; the others die.
var int     dropUnconsciousAsked;
func int C_DropUnconscious() {
    dropUnconsciousAsked += 1;
    if (self.guild < GIL_MAX) { return 1; };
    return 0;
};
