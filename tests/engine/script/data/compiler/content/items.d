instance IT_SWORD (ITEM_PROTO) {
    value = 50;
    flags[1] = 4;
    name = "sword";
    text[1] = "sharp";
    on_use = Count;
    weight = 3.25;
};

instance IT_A, IT_B (C_ITEM);

instance HERO (C_NPC) {
    id = 1;
    hp = 30;
    name = Greet("hero");
    Heal(SELF, 5);
};
