// The crawler that guards the chest in the barn's loft, with its guard state: hostile to the
// hero, it goes for him once it notices him near, fights with its mandibles (the fist moves of the
// humans' fight tactic) and runs when badly hurt. The level's start-up inserts it behind the
// chest.

const int   CRAWLER_FLEE_HITPOINTS      = 20;   // below this it runs

var int     crawlerFightSteps;
var int     crawlerFleeSteps;

instance CRAWLER_LOFT (C_NPC) {
    name[0]                         = "Crawler";
    guild                           = GIL_NONE;
    level                           = 2;
    voice                           = 0;
    attribute[ATR_HITPOINTS]        = 60;
    attribute[ATR_HITPOINTS_MAX]    = 60;
    attribute[ATR_STRENGTH]         = 8;
    attribute[ATR_DEXTERITY]        = 10;
    damage[DAM_INDEX_BLUNT]         = 3;
    damageType                      = DAM_BLUNT;
    fightMode                       = FMODE_FIST;
    fightTactic                     = 0;
    senses                          = SENSE_SEE | SENSE_SMELL;
    sensesRange                     = 400;
    startAIState                    = ZS_CrawlerGuard;
    Mdl_SetVisual(self, "CRAWLBUG.MDS");
};

// Its mandibles are always ready: it fights in fist mode from the start.
func void ZS_CrawlerGuard() {
    Npc_SetAttitude(self, ATT_HOSTILE);
    Npc_SetTempAttitude(self, ATT_HOSTILE);
    Npc_SetToFistMode(self);
};

// Each frame: look out for the hero until he is its enemy; then fight, or run once badly hurt.
func int ZS_CrawlerGuard_Loop() {
    if (Npc_GetTarget(self) == 0) {
        Npc_PerceiveAll(self);
        Npc_GetNextTarget(self);
        return 0;
    };
    if (self.attribute[ATR_HITPOINTS] < CRAWLER_FLEE_HITPOINTS) {
        crawlerFleeSteps += 1;
        AI_Flee(self);
        return 0;
    };
    crawlerFightSteps += 1;
    AI_Attack(self);
    return 0;
};

func void ZS_CrawlerGuard_End() {
};
