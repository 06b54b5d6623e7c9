// The crawler that guards the chest in the barn's loft, with its guard state: hostile to the
// hero, it rears up at him once it notices him near (a moment to draw a weapon), then bites with
// its mandibles (the fist moves, by its own fight tactic) and runs once hurt; cornered after
// a few seconds of flight, it fights to the end. The level's start-up inserts it beside the chest.

const int   CRAWLER_FLEE_HITPOINTS      = 50;   // below this it runs: two of the sword's blows, so that
                                                // its state sees it between the hits that follow
const int   CRAWLER_FLEE_SECONDS        = 4;    // how long it runs before it turns on the hero again
const int   CRAWLER_WARN_SECONDS        = 3;    // how long it rears up before it bites
const int   CRAWLER_SAME_FLOOR          = 50;   // cm of height: the hero stands on its floor

var int     crawlerFightSteps;
var int     crawlerFleeSteps;
var int     crawlerFledAt;                      // its state's time when the flight began, 0: not yet
var int     crawlerNoticedAt;                   // its state's time when it noticed the hero, 0: not yet

instance CRAWLER_LOFT (C_NPC) {
    name[0]                         = "Crawler";
    guild                           = GIL_CRAWLER;
    level                           = 2;
    voice                           = 0;
    attribute[ATR_HITPOINTS]        = 80;
    attribute[ATR_HITPOINTS_MAX]    = 80;
    attribute[ATR_STRENGTH]         = 8;
    attribute[ATR_DEXTERITY]        = 10;
    damage[DAM_INDEX_BLUNT]         = 3;
    protection[DAM_INDEX_EDGE]      = 15;   // its shell turns part of a blade
    damageType                      = DAM_BLUNT;
    fightMode                       = FMODE_FIST;
    fightTactic                     = FAI_CRAWLER;
    senses                          = SENSE_SEE | SENSE_SMELL;
    sensesRange                     = 300;   // it sees the hero on the loft, not below it
    startAIState                    = ZS_CrawlerGuard;
    Mdl_SetVisual(self, "CRAWLBUG.MDS");
};

// Its mandibles are always ready: it fights in fist mode from the start.
func void ZS_CrawlerGuard() {
    Npc_SetAttitude(self, ATT_HOSTILE);
    Npc_SetTempAttitude(self, ATT_HOSTILE);
    Npc_SetToFistMode(self);
};

// Each frame: look out for the hero until he is its enemy; rear up at him, then fight, or run once
// hurt.
func int ZS_CrawlerGuard_Loop() {
    if (Npc_GetTarget(self) == 0) {
        // a level change gives every character its guild's attitudes again
        Npc_SetAttitude(self, ATT_HOSTILE);
        Npc_SetTempAttitude(self, ATT_HOSTILE);
        Npc_PerceiveAll(self);
        Npc_GetNextTarget(self);
        return 0;
    };
    // the hero still on the ladder: it waits for him at the top
    if (crawlerNoticedAt == 0) {
        if (Npc_GetHeightToNpc(self, other) > CRAWLER_SAME_FLOOR) {
            return 0;
        };
        crawlerNoticedAt = Npc_GetStateTime(self) + 1;
        AI_TurnToNPC(self, other);
    };
    if (Npc_GetStateTime(self) < crawlerNoticedAt + CRAWLER_WARN_SECONDS) {
        return 0;
    };
    if (self.attribute[ATR_HITPOINTS] < CRAWLER_FLEE_HITPOINTS) {
        if (crawlerFledAt == 0) {
            crawlerFledAt = Npc_GetStateTime(self) + 1;
        };
        if (Npc_GetStateTime(self) < crawlerFledAt + CRAWLER_FLEE_SECONDS) {
            crawlerFleeSteps += 1;
            AI_Flee(self);
            return 0;
        };
    };
    crawlerFightSteps += 1;
    AI_Attack(self);
    return 0;
};

func void ZS_CrawlerGuard_End() {
};
