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

// ---- spells ----

// What a spell's script instance sets, in this order (the game lays it over its own values).
class C_Spell {
    var float time_per_mana;         // ms of investing per point of mana
    var int   damage_per_level;      // the effect's damage
    var int   damageType;            // the effect's damage type
    var int   spellType;             // 1 bad, 2 neutral, 3 good
    var int   canTurnDuringInvest;   // the caster turns toward his foe while holding it
    var int   canChangeTargetDuringInvest;
    var int   isMultiEffect;
    var int   targetCollectAlgo;     // 0 none .. 7 (2: the target in focus)
    var int   targetCollectType;     // the kinds of target (4: living characters)
    var int   targetCollectRange;    // cm
    var int   targetCollectAzi;      // degrees
    var int   targetCollectElev;     // degrees
};

const int SPL_DONTINVEST = 0;
const int SPL_CANINVEST  = 1;
const int SPL_SENDCAST   = 2;
const int SPL_SENDSTOP   = 3;
const int SPL_NEXTLEVEL  = 4;

const int SPL_COST_FIREBOLT = 5;

instance SPELL_FIREBOLT (C_Spell) {
    time_per_mana      = 0;
    damage_per_level   = 40;
    damageType         = DAM_FIRE;
    spellType          = 1;
    canTurnDuringInvest = 1;
    canChangeTargetDuringInvest = 1;
    isMultiEffect      = 0;
    targetCollectAlgo  = 2;
    targetCollectType  = 4;
    targetCollectRange = 3000;
    targetCollectAzi   = 45;
    targetCollectElev  = 45;
};

// Each point of mana invested in the spell in hand (the demo's only spell is the fire bolt);
// SELF casts at OTHER.
func int Spell_ProcessMana(var int manaInvested) {
    if (self.attribute[ATR_MANA] >= SPL_COST_FIREBOLT) { return SPL_SENDCAST; };
    return SPL_SENDSTOP;
};

// The cast key let go with that much invested.
func int Spell_ProcessMana_Release(var int manaInvested) {
    if (manaInvested > 0) { return SPL_SENDCAST; };
    return SPL_SENDSTOP;
};

// The fire bolt leaves the hand: its price.
func void Spell_Cast_FireBolt(var int spellLevel) {
    self.attribute[ATR_MANA] = self.attribute[ATR_MANA] - SPL_COST_FIREBOLT;
    if (self.attribute[ATR_MANA] < 0) { self.attribute[ATR_MANA] = 0; };
};
