// The hero's six focus modes, chosen by what the hero does.

// Talking and looking around: characters first, then things lying close.
instance Focus_Normal (C_FOCUS) {
    npc_longrange   = 1500;
    npc_range1      = 0;
    npc_range2      = 400;
    npc_azi         = 45;
    npc_elevdo      = -45;
    npc_elevup      = 45;
    npc_prio        = 1;
    item_range1     = 0;
    item_range2     = 300;
    item_azi        = 45;
    item_elevdo     = -89;
    item_elevup     = 45;
    item_prio       = 0;
    mob_range1      = 0;
    mob_range2      = 300;
    mob_azi         = 45;
    mob_elevdo      = -89;
    // a door or a ladder towers over a hero standing right before it
    mob_elevup      = 89;
    mob_prio        = 0;
};

// Melee: only characters within a few steps.
instance Focus_Melee (C_FOCUS) {
    npc_longrange   = 0;
    npc_range1      = 0;
    npc_range2      = 500;
    npc_azi         = 60;
    npc_elevdo      = -89;
    npc_elevup      = 89;
    npc_prio        = 1;
    item_prio       = -1;
    mob_prio        = -1;
};

// Bow and crossbow: characters far off, in a narrower cone.
instance Focus_Ranged (C_FOCUS) {
    npc_longrange   = 0;
    npc_range1      = 200;
    npc_range2      = 3000;
    npc_azi         = 30;
    npc_elevdo      = -89;
    npc_elevup      = 89;
    npc_prio        = 1;
    item_prio       = -1;
    mob_prio        = -1;
};

// Throwing an item: characters and items within the throw.
instance Focus_Throw_Item (C_FOCUS) {
    npc_longrange   = 0;
    npc_range1      = 0;
    npc_range2      = 1500;
    npc_azi         = 45;
    npc_elevdo      = -89;
    npc_elevup      = 89;
    npc_prio        = 1;
    item_range1     = 0;
    item_range2     = 1500;
    item_azi        = 45;
    item_elevdo     = -89;
    item_elevup     = 89;
    item_prio       = 0;
    mob_prio        = -1;
};

// Throwing an interactive object: characters and objects within the throw.
instance Focus_Throw_Mob (C_FOCUS) {
    npc_longrange   = 0;
    npc_range1      = 0;
    npc_range2      = 1500;
    npc_azi         = 45;
    npc_elevdo      = -89;
    npc_elevup      = 89;
    npc_prio        = 1;
    item_prio       = -1;
    mob_range1      = 0;
    mob_range2      = 1500;
    mob_azi         = 45;
    mob_elevdo      = -89;
    mob_elevup      = 89;
    mob_prio        = 0;
};

// Casting: characters in the spell's reach.
instance Focus_Magic (C_FOCUS) {
    npc_longrange   = 0;
    npc_range1      = 0;
    npc_range2      = 2500;
    npc_azi         = 45;
    npc_elevdo      = -89;
    npc_elevup      = 89;
    npc_prio        = 1;
    item_prio       = -1;
    mob_prio        = -1;
};
