// Aldo's reaction in an exchange: food the hero hands him is worth two gold pieces to him.

// How often he took food.
var int aldoFoodTaken;
func int ItemReact_Aldo_Food_Taken() {
    aldoFoodTaken += 1;
    return 1;
};

instance ItemReact_Aldo_Food (C_ITEMREACT) {
    reactNpc        = FARMER_ALDO;
    acceptCategory  = ITEM_KAT_FOOD;
    offerInstance   = ItMi_Gold;
    offerAmount     = 2;
    reactionFunc    = ItemReact_Aldo_Food_Taken;
};
