// Characters of the character tests.

// Leaves everything to the engine: no damage type, no reserve value, no mana.
instance NPC_PLAIN (C_NPC) {
    name[0]                     = "Plain";
    guild                       = GIL_WATCH;
};

// Mana makes a spell book; a weapon mode outside 0 to 7 is none.
instance NPC_MAGE (C_NPC) {
    name[0]                     = "Mage";
    guild                       = GIL_HUNTER;
    attribute[ATR_MANA_MAX]     = 20;
    reserveValue                = 3;
    damageType                  = DAM_EDGE;
    fightMode                   = 9;
};

instance NPC_IMMORTAL (C_NPC) {
    name[0]                     = "Immortal";
    flags                       = NPC_FLAG_IMMORTAL;
    attribute[ATR_HITPOINTS]    = 50;
    attribute[ATR_HITPOINTS_MAX]= 100;
};

func void Rtn_Writer() {};
func void ZS_Writer() {};

// Writes the last element of every member, each with its own value.
instance NPC_WRITER (C_NPC) {
    id                          = 7;
    name[4]                     = "name4";
    scriptText                  = "text";
    npcType                     = 11;
    flags                       = 12;
    attribute[7]                = 13;
    hitChance[4]                = 14;
    protection[7]               = 15;
    damage[7]                   = 16;
    damageType                  = 17;
    guild                       = 18;
    level                       = 19;
    mission[4]                  = 20;
    fightTactic                 = 21;
    fightMode                   = 3;
    voice                       = 23;
    voicePitch                  = 24;
    reserveValue                = 25;
    dailyRoutine                = Rtn_Writer;
    startAIState                = ZS_Writer;
    spawnPoint                  = "spawn";
    respawnTime                 = 28;
    senses                      = 29;
    sensesRange                 = 30;
    scriptVars[69]              = 31;
    scriptWp                    = "wp";
    xp                          = 33;
    xpnl                        = 34;
    lp                          = 35;
    bsInterruptableOverride     = 36;
    noHealthBar                 = 37;
};

// An instance of another class.
instance ITFX_NOTANNPC (C_ITEM) {
    name                        = "not a character";
};
