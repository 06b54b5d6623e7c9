// What a spell's effect does to the character it was aimed at when it hits him, read by the
// game by name.

// The bits of the answer: nothing at all; the damage with the hit shown on the victim; half or
// double the damage (half wins when both are set); the hit shown; knocked out, not killed.
const int COLL_DONOTHING         = 0;
const int COLL_DOEVERYTHING      = 1;
const int COLL_APPLYHALVEDAMAGE  = 4;
const int COLL_APPLYDOUBLEDAMAGE = 8;
const int COLL_APPLYVICTIMSTATE  = 16;
const int COLL_DONTKILL          = 32;

// Asked on every hit of a spell of that type: what does it do to SELF, cast by OTHER? Every
// spell of the demo hits in full.
func int C_CanNpcCollideWithSpell(var int spellType) {
    return COLL_DOEVERYTHING;
};
