// Weapons.

prototype ItMw_Default (C_ITEM) {
    mainflag    = ITEM_KAT_NF;
    range       = 100;
    text[0]     = "Damage:";
};

instance ItMw_Sword (ItMw_Default) {
    name        = NAME_SWORD;
    value       = 120;
    damage      = 25;
    count[0]    = damage;
    description = "A plain sword.";
};

instance ItRw_Bow (C_ITEM) {
    name        = NAME_BOW;
    mainflag    = ITEM_KAT_FF;
    value       = 200;
    damage      = 18;
    range       = 1500;
};
