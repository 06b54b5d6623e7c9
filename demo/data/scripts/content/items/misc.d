// Gold, food, keys and torches.

instance ItMi_Gold (C_ITEM) {
    name        = "Gold";
    mainflag    = ITEM_KAT_NONE;
    flags       = ITEM_MULTI;
    material    = MAT_METAL;
    value       = 1;
    visual      = "ITMI_GOLD.3DS";
    description = "Gold coins.";
};

instance ItFo_Apple (C_ITEM) {
    name        = "Apple";
    mainflag    = ITEM_KAT_FOOD;
    flags       = ITEM_MULTI;
    material    = MAT_LEATHER;
    value       = 3;
    weight      = 1;
    healAmount  = 5;
    visual      = "ITFO_APPLE.3DS";
    schemeName  = "FOOD";       // eaten with the humans' T_FOOD_STAND_2_S0 .. T_FOOD_S0_2_STAND
    description = "A red apple.";
    text[1]     = "Restores hit points:";
    count[1]    = healAmount;
    text[5]     = NAME_VALUE;
    count[5]    = value;
};

instance ItKe_Shed (C_ITEM) {
    name        = "Shed key";
    mainflag    = ITEM_KAT_NONE;
    flags       = ITEM_KEY;
    material    = MAT_METAL;
    value       = 0;
    visual      = "ITKE_KEY.3DS";
    description = "The key of the farmer's shed.";
};

instance ItKe_Lockpick (C_ITEM) {
    name        = "Lock pick";
    mainflag    = ITEM_KAT_NONE;
    flags       = ITEM_MULTI;
    material    = MAT_METAL;
    value       = 10;
    visual      = "ITKE_LOCKPICK.3DS";
    description = "Opens a lock, now and then.";
    text[5]     = NAME_VALUE;
    count[5]    = value;
};

instance ItLsTorch (C_ITEM) {
    name        = "Torch";
    mainflag    = ITEM_KAT_NONE;
    flags       = ITEM_TORCH | ITEM_MULTI;
    material    = MAT_WOOD;
    value       = 2;
    visual      = "ITLS_TORCH.3DS";
    // modelled lying: raised by a quarter turn more than the default view of its kind
    invRotX     = -115;
    invRotZ     = -45;
    description = "A torch.";
    text[5]     = NAME_VALUE;
    count[5]    = value;
};

instance ItLsTorchBurning (C_ITEM) {
    name        = "Burning torch";
    mainflag    = ITEM_KAT_NONE;
    flags       = ITEM_TORCH;
    material    = MAT_WOOD;
    visual      = "ITLS_TORCHBURNING.3DS";
    description = "A burning torch.";
};

instance ItMi_AldosTools (C_ITEM) {
    name        = "Aldo's tools";
    mainflag    = ITEM_KAT_NONE;
    flags       = 0;
    material    = MAT_METAL;
    value       = 0;
    weight      = 3;
    visual      = "ITMI_ALDOSTOOLS.3DS";
    description = "Aldo's hammer and chisel, rolled up in leather.";
};
