// Constants shared by all scripts.

const int   ATR_HITPOINTS       = 0;
const int   ATR_HITPOINTS_MAX   = 1;
const int   ATR_STRENGTH        = 2;
const int   ATR_DEXTERITY       = 3;
const int   ATR_INDEX_MAX       = 4;

const int   ITEM_KAT_NF         = 1 << 1;   // melee weapons
const int   ITEM_KAT_FF         = 1 << 2;   // ranged weapons
const int   ITEM_KAT_ARMOR      = 1 << 4;

const int   LEVEL_MAX           = 50;
const int   XP_PER_LEVEL[5]     = { 0, 500, 1500, 3000, 5000 };

const float WALK_SPEED          = 1.25;

const string NAME_SWORD         = "Sword";
const string NAME_BOW           = "Hunting bow";

var int     demoRuns;
