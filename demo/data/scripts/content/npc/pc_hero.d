// The hero: the instance the program makes the player's character ([INTERNAL] playerInstanceName).

// The hero's look, for the model built-ins (Mdl_SetVisual, Mdl_SetVisualBody): model, body mesh
// and head mesh; body texture, body colour, head texture and teeth texture.
const string PC_HERO_MODEL = "HUMANS.MDS";
const string PC_HERO_BODY = "HUM_BODY_NAKED0";
const string PC_HERO_HEAD = "HUM_HEAD_BALD";
const int    PC_HERO_VISUALVAR[4]   = { 1, 0, 1, 0 };

instance PC_HERO (C_NPC) {
    name[0]                         = "Hero";
    guild                           = GIL_NONE;
    level                           = 0;
    voice                           = 15;
    attribute[ATR_HITPOINTS]        = 40;
    attribute[ATR_HITPOINTS_MAX]    = 40;
    attribute[ATR_MANA]             = 20;
    attribute[ATR_MANA_MAX]         = 20;
    attribute[ATR_STRENGTH]         = 10;
    // nimble enough that a slip of the hand at a lock costs the pick less often than not
    attribute[ATR_DEXTERITY]        = 60;
    protection[DAM_INDEX_BLUNT]     = 5;
    protection[DAM_INDEX_EDGE]      = 5;
    hitChance[NPC_TALENT_1H]        = 100;
    // with Aldo's lockpick he can pick the barn's lock, and he can sneak (skill 1: trained)
    Npc_SetTalentSkill(self, NPC_TALENT_PICKLOCK, 1);
    Npc_SetTalentSkill(self, NPC_TALENT_SNEAK, 1);
    senses                          = SENSE_SEE | SENSE_HEAR | SENSE_SMELL;
    sensesRange                     = 2000;
    xpnl                            = XP_PER_LEVEL[1];
    Mdl_SetVisual(self, PC_HERO_MODEL);
    Mdl_SetVisualBody(self, PC_HERO_BODY, PC_HERO_VISUALVAR[0], PC_HERO_VISUALVAR[1],
                      PC_HERO_HEAD, PC_HERO_VISUALVAR[2], PC_HERO_VISUALVAR[3], NO_ARMOR);
};
