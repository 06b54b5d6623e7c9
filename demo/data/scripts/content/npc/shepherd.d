// A shepherd of the demo village who comes back two game hours after he dies, at the level's
// start point. The respawn flag is given by the world's insert built-in that respawns
// ("Wld_InsertNpcAndRespawn"); respawnTime and spawnPoint are his own.

// He keeps watch at the hut's door from half past five in the morning and rests there at night.
var int     branWatches;
// Come back from elsewhere (he respawns at the start point), he first walks to the door.
func void B_ShepherdToDoor() {
    if (Npc_GetDistToWP(self, "WP_ROUTE_HUTDOOR") > 150) {
        AI_GotoWP(self, "WP_ROUTE_HUTDOOR");
    };
};
func void ZS_ShepherdWatch() {
    B_VillagerPerceptions();
    B_ShepherdToDoor();
    branWatches += 1;
};
func int ZS_ShepherdWatch_Loop() {
    return 0;
};
func void ZS_ShepherdWatch_End() {
};
func void ZS_ShepherdRest() {
    B_VillagerPerceptions();
    B_ShepherdToDoor();
};
func int ZS_ShepherdRest_Loop() {
    return 0;
};
func void ZS_ShepherdRest_End() {
};
func void Rtn_Start_2() {
    TA_Min(self, 5, 30, 21, 30, ZS_ShepherdWatch, "WP_ROUTE_HUTDOOR");
    TA_Min(self, 21, 30, 5, 30, ZS_ShepherdRest, "WP_ROUTE_HUTDOOR");
};

const string SHEPHERD_BRAN_VISUAL[3]  = { "HUMANS.MDS", "HUM_BODY_NAKED0", "HUM_HEAD_BALD" };
const int    SHEPHERD_BRAN_VISUALVAR[4] = { 1, 1, 0, 1 };

instance SHEPHERD_BRAN (C_NPC) {
    name[0]                         = "Bran";
    id                              = 2;
    guild                           = GIL_FARMER;
    level                           = 1;
    voice                           = 2;
    attribute[ATR_HITPOINTS]        = 40;
    attribute[ATR_HITPOINTS_MAX]    = 40;
    attribute[ATR_STRENGTH]         = 15;
    attribute[ATR_DEXTERITY]        = 20;
    damage[DAM_INDEX_BLUNT]         = 4;
    damageType                      = DAM_BLUNT;
    fightMode                       = FMODE_FIST;
    senses                          = SENSE_SEE | SENSE_HEAR | SENSE_SMELL;
    sensesRange                     = 1200;
    spawnPoint                      = "DEMO_LEVEL_START";
    respawnTime                     = 2;
    dailyRoutine                    = Rtn_Start_2;
    Mdl_SetVisual(self, "HUMANS.MDS");
    Mdl_SetVisualBody(self, "HUM_BODY_NAKED0", SHEPHERD_BRAN_VISUALVAR[0], SHEPHERD_BRAN_VISUALVAR[1],
                      "HUM_HEAD_BALD", SHEPHERD_BRAN_VISUALVAR[2], SHEPHERD_BRAN_VISUALVAR[3], NO_ARMOR);
};
