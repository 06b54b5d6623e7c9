// A fighter of the watch: a non-player character who fights with his fists by the humans' fight
// tactic.

const string WATCH_BRANDT_MODEL = "HUMANS.MDS";
const string WATCH_BRANDT_BODY = "HUM_BODY_COAT0";
const string WATCH_BRANDT_HEAD = "HUM_HEAD_BALD";
const int    WATCH_BRANDT_VISUALVAR[4] = { 1, 1, 0, 0 };

instance WATCH_BRANDT (C_NPC) {
    name[0]                         = "Brandt";
    guild                           = GIL_WATCH;
    level                           = 3;
    voice                           = 4;
    attribute[ATR_HITPOINTS]        = 50;
    attribute[ATR_HITPOINTS_MAX]    = 50;
    attribute[ATR_STRENGTH]         = 20;
    attribute[ATR_DEXTERITY]        = 20;
    damage[DAM_INDEX_BLUNT]         = 6;
    damageType                      = DAM_BLUNT;
    fightMode                       = FMODE_FIST;
    fightTactic                     = 0;
    senses                          = SENSE_SEE | SENSE_HEAR;
    sensesRange                     = 2000;
    Mdl_SetVisual(self, WATCH_BRANDT_MODEL);
    Mdl_SetVisualBody(self, WATCH_BRANDT_BODY, WATCH_BRANDT_VISUALVAR[0], WATCH_BRANDT_VISUALVAR[1],
                      WATCH_BRANDT_HEAD, WATCH_BRANDT_VISUALVAR[2], WATCH_BRANDT_VISUALVAR[3], NO_ARMOR);
};
