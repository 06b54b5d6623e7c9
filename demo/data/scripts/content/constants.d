// Constants shared by all scripts.

// Attributes of a character (C_NPC.attribute).
const int   ATR_HITPOINTS       = 0;
const int   ATR_HITPOINTS_MAX   = 1;
const int   ATR_MANA            = 2;
const int   ATR_MANA_MAX        = 3;
const int   ATR_STRENGTH        = 4;
const int   ATR_DEXTERITY       = 5;
const int   ATR_REGENERATEHP    = 6;    // seconds per regenerated hit point
const int   ATR_REGENERATEMANA  = 7;
const int   ATR_INDEX_MAX       = 8;

// Damage indices: natural damage and protection of a character, per kind of harm.
const int   DAM_INDEX_BARRIER   = 0;
const int   DAM_INDEX_BLUNT     = 1;
const int   DAM_INDEX_EDGE      = 2;
const int   DAM_INDEX_FIRE      = 3;
const int   DAM_INDEX_FLY       = 4;
const int   DAM_INDEX_MAGIC     = 5;
const int   DAM_INDEX_POINT     = 6;
const int   DAM_INDEX_FALL      = 7;
const int   DAM_INDEX_MAX       = 8;
const int   PROT_INDEX_MAX      = DAM_INDEX_MAX;
const int   DAM_BLUNT           = 1 << DAM_INDEX_BLUNT;
const int   DAM_EDGE            = 1 << DAM_INDEX_EDGE;
const int   DAM_FIRE            = 1 << DAM_INDEX_FIRE;
const int   DAM_POINT           = 1 << DAM_INDEX_POINT;

// Character flags, senses and weapon modes.
const int   NPC_FLAG_IMMORTAL   = 1 << 1;
const int   SENSE_SEE           = 1 << 0;
const int   SENSE_HEAR          = 1 << 1;
const int   SENSE_SMELL         = 1 << 2;
const int   FMODE_NONE          = 0;
const int   FMODE_FIST          = 1;
// Fight tactics (C_NPC.fightTactic): the numbers of the fight script's tactics (fight/fightai.d).
const int   FAI_HUMAN_NORMAL    = 0;
const int   FAI_CRAWLER         = 1;

// Perception types and the script variables a character's AI keeps (C_NPC.scriptVars).
const int   PERC_ASSESSPLAYER   = 1;
const int   PERC_ASSESSENEMY    = 2;
const int   PERC_ASSESSDAMAGE   = 8;
const int   PERC_ASSESSQUIETSOUND = 14;
const int   PERC_ASSESSTALK     = 19;
const int   AIV_GREETED         = 0;

// Talents.
const int   NPC_TALENT_1H       = 1;
const int   NPC_TALENT_2H       = 2;
const int   NPC_TALENT_BOW      = 3;
const int   NPC_TALENT_CROSSBOW = 4;
const int   NPC_TALENT_PICKLOCK = 5;
const int   NPC_TALENT_MAGE     = 7;
const int   NPC_TALENT_SNEAK    = 8;
const int   NPC_TALENT_ACROBAT  = 11;

// Guilds and their names (TXT_GUILDS by guild number).
const int   GIL_NONE            = 0;
const int   GIL_WATCH           = 1;
const int   GIL_FARMER          = 2;
const int   GIL_HUNTER          = 3;
const int   GIL_CRAWLER         = 4;    // the loft's crawler: a guild of its own for its footing
const int   GIL_MAX             = 5;
const string TXT_GUILDS[GIL_MAX] = { "Wanderer", "Watch", "Farmer", "Hunter", "Crawler" };

// Attitudes of one guild towards another: the guild attitude table takes GIL_ATTITUDES row by
// row, one row of 16 per guild that has the attitude.
const int   ATT_HOSTILE         = 0;
const int   ATT_ANGRY           = 1;
const int   ATT_NEUTRAL         = 2;
const int   ATT_FRIENDLY        = 3;
const int   GIL_ATTITUDES[256] = {
    ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_FRIENDLY, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_FRIENDLY, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY, ATT_NEUTRAL,
    ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_NEUTRAL, ATT_FRIENDLY
};

// Seconds until an angered character calms down again.
const int   NPC_ANGRY_TIME      = 30;

// Body states with their flags: interruptable (bit 15), hands free (bit 16).
const int   BS_FLAG_INTERRUPTABLE = 1 << 15;
const int   BS_FLAG_FREEHANDS     = 1 << 16;
const int   BS_STAND            = 0 | BS_FLAG_INTERRUPTABLE | BS_FLAG_FREEHANDS;
const int   BS_WALK             = 1 | BS_FLAG_INTERRUPTABLE;
const int   BS_SNEAK            = 2 | BS_FLAG_INTERRUPTABLE;
const int   BS_RUN              = 3;
const int   BS_SPRINT           = 4;
const int   BS_SWIM             = 5;
const int   BS_CRAWL            = 6;
const int   BS_DIVE             = 7;
const int   BS_JUMP             = 8;
const int   BS_CLIMB            = 9;
const int   BS_FALL             = 10;
const int   BS_SIT              = 11 | BS_FLAG_FREEHANDS;
const int   BS_LIE              = 12;
const int   BS_INVENTORY        = 13;
const int   BS_ITEMINTERACT     = 14 | BS_FLAG_INTERRUPTABLE;
const int   BS_MOBINTERACT      = 15;
const int   BS_MOBINTERACT_INTERRUPT = 16;
const int   BS_TAKEITEM         = 17;
const int   BS_DROPITEM         = 18;
const int   BS_THROWITEM        = 19;
const int   BS_PICKPOCKET       = 20 | BS_FLAG_INTERRUPTABLE;
const int   BS_STUMBLE          = 21;
const int   BS_UNCONSCIOUS      = 22;
const int   BS_DEAD             = 23;
const int   BS_AIMNEAR          = 24;
const int   BS_AIMFAR           = 25;
const int   BS_HIT              = 26 | BS_FLAG_INTERRUPTABLE;
const int   BS_PARADE           = 27;
const int   BS_CASTING          = 28 | BS_FLAG_INTERRUPTABLE;
const int   BS_PETRIFIED        = 29;
const int   BS_CONTROLLING      = 30 | BS_FLAG_INTERRUPTABLE;

// Item categories (one bit, also set in the flags) and item flags.
const int   ITEM_KAT_NONE       = 1 << 0;   // the rest
const int   ITEM_KAT_NF         = 1 << 1;   // melee weapons
const int   ITEM_KAT_FF         = 1 << 2;   // ranged weapons
const int   ITEM_KAT_MUN        = 1 << 3;   // ammunition
const int   ITEM_KAT_ARMOR      = 1 << 4;
const int   ITEM_KAT_FOOD       = 1 << 5;
const int   ITEM_KAT_DOCS       = 1 << 6;
const int   ITEM_KAT_POTIONS    = 1 << 7;
const int   ITEM_KAT_RUNE       = 1 << 9;
const int   ITEM_SWD            = 1 << 14;  // one-handed sword
const int   ITEM_BOW            = 1 << 19;
const int   ITEM_MULTI          = 1 << 21;  // stackable
const int   ITEM_TORCH          = 1 << 28;
const int   ITEM_KEY            = 1 << 29;

// The armour instance of a character that wears none.
const int   NO_ARMOR            = -1;

// Sound materials of items.
const int   MAT_WOOD            = 0;
const int   MAT_STONE           = 1;
const int   MAT_METAL           = 2;
const int   MAT_LEATHER         = 3;
const int   MAT_CLAY            = 4;
const int   MAT_GLAS            = 5;

const int   LEVEL_MAX           = 50;
const int   XP_PER_LEVEL[5]     = { 0, 500, 1500, 3000, 5000 };

const float WALK_SPEED          = 1.25;

const string NAME_SWORD         = "Sword";
const string NAME_BOW           = "Hunting bow";
// The last row of an item's information panel: its value, what a trader asks for it (or, on the
// hero's side of a trade, what the trader pays for it).
const string NAME_VALUE         = "Value:";

// What the status screen says of talents (by talent number), spells (by spell number) and
// attributes (by attribute index). A talent whose skill names are "|" is not listed while unlearnt.
const int   NPC_TALENT_MAX      = 22;
const string TXT_TALENTS[NPC_TALENT_MAX] = {
    "", "One-handed", "Two-handed", "Bow", "Crossbow", "Picking locks", "Pickpocketing", "Magic circles",
    "Sneaking", "Regeneration", "Fire mastery", "Acrobatics", "", "", "", "", "", "", "", "", "", "" };
const string TXT_TALENTS_DESC[NPC_TALENT_MAX] = {
    "", "Fighting with swords, axes and clubs held in one hand.", "Fighting with weapons held in both hands.",
    "Shooting with a bow.", "Shooting with a crossbow.", "Opening locks without their key.",
    "Taking from another's pockets unseen.", "The circles of magic a mage may cast.", "Moving without a sound.",
    "Healing over time.", "Resisting fire.", "Jumping far and falling softly.", "", "", "", "", "", "", "", "", "", "" };
const string TXT_TALENTS_SKILLS[NPC_TALENT_MAX] = {
    "", "Untrained|Trained|Master", "Untrained|Trained|Master", "Untrained|Trained|Master",
    "Untrained|Trained|Master", "Untrained|Trained", "Untrained|Trained",
    "Untrained|Circle 1|Circle 2|Circle 3|Circle 4|Circle 5|Circle 6", "Untrained|Trained",
    "Untrained|Trained", "Untrained|Trained", "Untrained|Trained", "|", "|", "|", "|", "|", "|", "|", "|", "|", "|" };
const int   SPELL_MAX           = 8;
const string TXT_SPELLS[SPELL_MAX] = { "Light", "Heal", "Wind fist", "Sleep", "Frost", "Shield", "Fire bolt", "Summon" };
const string TXT_SPELLS_DESC[SPELL_MAX] = {
    "A ball of light that follows the caster.", "Closes wounds.", "Throws a foe back.", "Puts a foe to sleep.",
    "Freezes a foe in place.", "Turns blows aside.", "A bolt of fire.", "Calls a helper." };
// By spell number, as TXT_SPELLS and spellFXAniLetters (the fire bolt is 6, a number the game
// flies as a projectile: on past its target, colliding on the way): the spell's
// instance name ("SPELL_" + name in the game script, its visual
// effect "SPELLFX_" + name in the visual-effect script).
const string spellFXInstanceNames[SPELL_MAX] = {
    "LIGHT", "HEAL", "WINDFIST", "SLEEP", "FROST", "SHIELD", "FIREBOLT", "SUMMON" };
const int   ATR_MAX             = 8;
const string TXT_ATTRIBUTE_DESC[ATR_MAX] = {
    "Life: when it reaches nothing, you fall.", "The most life you can have.", "Power for spells.",
    "The most mana you can have.", "How hard you hit and what you can carry.",
    "How well you shoot and how nimbly you move.", "Seconds between two points of life healed.",
    "Seconds between two points of mana regained." };

// The quest log's sections and topic statuses.
const int   LOG_MISSION     = 0;
const int   LOG_NOTE        = 1;
const int   LOG_RUNNING     = 1;
const int   LOG_SUCCESS     = 2;
const int   LOG_FAILED      = 3;
const int   LOG_OBSOLETE    = 4;

// Trade and the inventory screens: the money's item, what a sold item fetches of its value, the
// title before the hero's money and the font of the amounts in the grid.
const string TRADE_CURRENCY_INSTANCE = "ITMI_GOLD";
const float  TRADE_VALUE_MULTIPLIER  = 0.3;
const string NAME_Currency           = "Gold: ";
const string TEXT_FONT_INVENTORY     = "FONT_DEFAULT.TGA";
// the dialogue's choice list
const string TEXT_FONT_DEFAULT       = "FONT_DEFAULT.TGA";

var int     demoRuns;

// What the use checks last told the scripts (see G_CanNotUse, G_CanNotCast).
var int     lastCannotUseAtr;
var int     lastCannotCastLevel;
