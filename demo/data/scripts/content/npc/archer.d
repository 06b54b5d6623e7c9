// The demo's archer.

const string ARCHER_ODO_MODEL = "HUMANS.MDS";
const string ARCHER_ODO_BODY = "HUM_BODY_COAT0";
const string ARCHER_ODO_HEAD = "HUM_HEAD_BALD";

// A hunter who fights with the bow: a sure shot at his near distance.
instance ARCHER_ODO (C_NPC) {
    name[0]                         = "Odo";
    guild                           = GIL_HUNTER;
    level                           = 4;
    voice                           = 2;
    attribute[ATR_HITPOINTS]        = 80;
    attribute[ATR_HITPOINTS_MAX]    = 80;
    attribute[ATR_STRENGTH]         = 20;
    attribute[ATR_DEXTERITY]        = 40;
    hitChance[NPC_TALENT_BOW]       = 70;
    hitChance[NPC_TALENT_CROSSBOW]  = 40;
    damage[DAM_INDEX_POINT]         = 12;
    damageType                      = DAM_POINT;
    fightMode                       = FMODE_NONE;
    senses                          = SENSE_SEE | SENSE_HEAR;
    sensesRange                     = 3000;
    Mdl_SetVisual(self, ARCHER_ODO_MODEL);
    Mdl_SetVisualBody(self, ARCHER_ODO_BODY, 1, 0, ARCHER_ODO_HEAD, 1, 0, NO_ARMOR);
};
