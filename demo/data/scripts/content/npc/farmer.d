// A farmer of the demo village: a second human with another body, colour and head variant.

// His day's work: he works the field, one row a step, and rests after the tenth. The first time
// he starts work in a game, in the world near the hero, he starts the opening scene: he walks up
// to the hero and greets him. The hut is his: he warns a hero he finds in it.
var int     aldoRows;
var int     aldoRests;
var int     aldoToolsPromised;
var int     aldoIntroStarted;
func void ZS_FarmerWork() {
    B_VillagerPerceptions();
    aldoRows = 0;
    if (aldoIntroStarted == 0) {
        aldoIntroStarted = 1;
        AI_PlayCutscene(self, "DEMO_INTRO");
    };
    // the errand given, he goes back to his rows from where he greeted the hero
    if (aldoToolsPromised) {
        AI_GotoWP(self, "WP_ALDO_FIELD");
    };
};
var int     aldoWarnsHero;
func int ZS_FarmerWork_Loop() {
    // a hero in his hut is warned once each time he comes in
    if (Npc_IsPlayerInMyRoom(self)) {
        if (aldoWarnsHero == 0) {
            aldoWarnsHero = 1;
            PrintScreen("Aldo: Get out of my hut!", -1, 30, TEXT_FONT_DEFAULT, 3);
        };
    } else {
        aldoWarnsHero = 0;
    };
    // on his way back to his rows he counts none
    if (aldoToolsPromised) {
        if (Npc_GetDistToWP(self, "WP_ALDO_FIELD") > 150) { return 0; };
    };
    aldoRows += 1;
    if (aldoRows >= 10) { return 1; };
    return 0;
};
func void ZS_FarmerWork_End() {
    aldoRests += 1;
};

// His night: he sleeps in his bed until he is woken.
var int     aldoSleeps;
func void ZS_FarmerSleep() {
    B_VillagerPerceptions();
    aldoSleeps += 1;
};
func int ZS_FarmerSleep_Loop() {
    return 0;
};
func void ZS_FarmerSleep_End() {
};

// His errand as his mission: he can give it once the hero has promised to fetch his tools (in
// the dialogue), and it has succeeded when the hero has handed them over.
var int     aldoToolsReturned;
var int     aldoToolsRewarded;
instance MIS_Aldo_Tools (C_MISSION) {
    name                = "Aldo's Tools";
    description         = "Fetch Aldo's tools from the barn beyond the track.";
    offerConditions     = MIS_Aldo_Tools_OfferConditions;
    successConditions   = MIS_Aldo_Tools_SuccessConditions;
    success             = MIS_Aldo_Tools_Success;
};
func int MIS_Aldo_Tools_OfferConditions() {
    return aldoToolsPromised;
};
func int MIS_Aldo_Tools_SuccessConditions() {
    return aldoToolsReturned;
};
func void MIS_Aldo_Tools_Success() {
    aldoToolsRewarded = 1;
};

// His routine: the field by day, his bed in the hut from ten at night.
func void Rtn_Start_1() {
    TA(self, 6, 22, ZS_FarmerWork, "WP_ALDO_FIELD");
    TA(self, 22, 6, ZS_FarmerSleep, "WP_ALDO_BED");
};

const string FARMER_ALDO_MODEL = "HUMANS.MDS";
const string FARMER_ALDO_BODY = "HUM_BODY_COAT0";
const string FARMER_ALDO_HEAD = "HUM_HEAD_BALD";
const int    FARMER_ALDO_VISUALVAR[4] = { 0, 1, 0, 1 };

instance FARMER_ALDO (C_NPC) {
    name[0]                         = "Aldo";
    id                              = 1;
    guild                           = GIL_FARMER;
    level                           = 2;
    voice                           = 3;
    attribute[ATR_HITPOINTS]        = 60;
    attribute[ATR_HITPOINTS_MAX]    = 60;
    attribute[ATR_STRENGTH]         = 25;
    attribute[ATR_DEXTERITY]        = 15;
    hitChance[NPC_TALENT_1H]        = 30;
    damage[DAM_INDEX_BLUNT]         = 8;
    damageType                      = DAM_BLUNT;
    fightMode                       = FMODE_FIST;
    senses                          = SENSE_SEE | SENSE_HEAR;
    sensesRange                     = 1500;
    spawnPoint                      = "WP_ALDO_FIELD";
    respawnTime                     = 2;
    dailyRoutine                    = Rtn_Start_1;
    mission[0]                      = MIS_Aldo_Tools;
    Mdl_SetVisual(self, FARMER_ALDO_MODEL);
    Mdl_SetVisualBody(self, FARMER_ALDO_BODY, FARMER_ALDO_VISUALVAR[0], FARMER_ALDO_VISUALVAR[1],
                      FARMER_ALDO_HEAD, FARMER_ALDO_VISUALVAR[2], FARMER_ALDO_VISUALVAR[3], NO_ARMOR);
    // his goods for the trade
    CreateInvItems(self, ItLsTorch, 1);
    CreateInvItems(self, ItKe_Lockpick, 1);
    CreateInvItems(self, ItFo_Apple, 3);
};
