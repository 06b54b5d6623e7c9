// A new game runs these once each while its level loads: the global start-up, the level's own
// start-up, then the global and the level's set-up. Each adds its digit to startupOrder so that
// a run shows which ran and in what order (1 3 2 4 for the demo level).
var int     startupOrder;

func void STARTUP_GLOBAL() {
    startupOrder = startupOrder * 10 + 1;
};

func void INIT_GLOBAL() {
    startupOrder = startupOrder * 10 + 2;
};

func void STARTUP_DEMO_LEVEL() {
    startupOrder = startupOrder * 10 + 3;
    // the villagers: Aldo on his field, where his work starts the opening scene, and the
    // shepherd at the hut's door, out of the hero's sight at the start point; each comes back two
    // game hours after he dies (Aldo at his field: his errand can always be finished); an apple
    // by the bench
    Wld_InsertNpcAndRespawn(FARMER_ALDO, "WP_ALDO_FIELD", 2);
    Wld_InsertNpcAndRespawn(SHEPHERD_BRAN, "WP_ROUTE_HUTDOOR", 2);
    Wld_InsertItem(ITFO_APPLE, "FP_ROUTE_BENCH");
    // the map of the level just before the start point, a traveller's letter on the bench
    Wld_InsertItem(ITWR_MAP_DEMO_LEVEL, "WP_START_MAP");
    Wld_InsertItem(ITWR_LETTER_TRAVELLER, "FP_ROUTE_BENCH");
};

func void INIT_DEMO_LEVEL() {
    startupOrder = startupOrder * 10 + 4;
    // the farmers do not trust wanderers; the bench by the field is sat on from ten at night
    Wld_SetGuildAttitude(GIL_FARMER, ATT_ANGRY, GIL_NONE);
    Wld_SetMobRoutine(22, 0, "BENCH", 1);
    // the hut is Aldo's
    Wld_AssignRoomToNpc("HUT", FARMER_ALDO);
};

// How long a timed text stays on screen: milliseconds per character.
const float VIEW_TIME_PER_CHAR = 80.0;
