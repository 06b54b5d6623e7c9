// Weapons.

prototype ItMw_Default (C_ITEM) {
    mainflag    = ITEM_KAT_NF;
    flags       = ITEM_SWD;
    material    = MAT_METAL;
    range       = 100;
    text[0]     = "Damage:";
};

instance ItMw_Sword (ItMw_Default) {
    name        = NAME_SWORD;
    value       = 120;
    weight      = 3;
    hitPoints   = 100;
    hitPointsMax = 100;
    damageType  = DAM_EDGE;
    damageTotal = 25;
    count[0]    = damageTotal;
    visual      = "ITMW_SWORD.3DS";
    description = "A plain sword.";
    text[5]     = NAME_VALUE;
    count[5]    = value;
};

instance ItRw_Bow (C_ITEM) {
    name        = NAME_BOW;
    mainflag    = ITEM_KAT_FF;
    flags       = ITEM_BOW;
    material    = MAT_WOOD;
    value       = 200;
    weight      = 2;
    damageType  = DAM_POINT;
    damageTotal = 18;
    range       = 1500;
    text[0]     = "Damage:";
    count[0]    = damageTotal;
    visual      = "ITRW_BOW.3DS";
    description = "A hunting bow.";
    text[5]     = NAME_VALUE;
    count[5]    = value;
};
