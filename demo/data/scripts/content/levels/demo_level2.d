// The second level's start-up and set-up. The set-up runs twice on a first visit (while the
// level loads and once more when the level change ends) and once on every later visit: it only
// sets what it sets, so a second run changes nothing. level2Startups and level2Inits count the
// runs for the checks.
var int     level2Startups;
var int     level2Inits;
var int     level2Ready;

func void STARTUP_DEMO_LEVEL2() {
    level2Startups = level2Startups + 1;
    // the chest by the barn door holds a few gold pieces and the fire-bolt rune; a crawler
    // guards the chest in the loft; the fire by the door burns
    Mob_CreateItems("BARN_CHEST", ItMi_Gold, 5);
    Mob_CreateItems("BARN_CHEST", ItRu_FireBolt, 1);
    Wld_SendTrigger("BARN_FIRE");
    Wld_InsertNpc(CRAWLER_LOFT, "BARN_LOFT_CRAWLER");
};

func void INIT_DEMO_LEVEL2() {
    level2Inits = level2Inits + 1;
    level2Ready = 1;
};
