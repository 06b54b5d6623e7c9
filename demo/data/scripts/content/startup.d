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
    // the opening scene: Aldo walks up to the hero and greets him
    AI_PlayCutscene(FARMER_ALDO, "DEMO_INTRO");
};

func void INIT_DEMO_LEVEL() {
    startupOrder = startupOrder * 10 + 4;
};

// How long a timed text stays on screen: milliseconds per character.
const float VIEW_TIME_PER_CHAR = 80.0;
