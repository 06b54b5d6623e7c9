// Script classes: laid over the engine's characters and items.

class C_NPC {
    var int     id;                         // the instance's symbol index, set before it runs
    var string  name[5];                    // display names; the first is the character's
    var string  scriptText;
    var int     npcType;
    var int     flags;                      // NPC_FLAG_IMMORTAL
    var int     attribute[ATR_INDEX_MAX];   // ATR_HITPOINTS ... ATR_REGENERATEMANA
    var int     hitChance[5];               // per fight talent 1 .. 4
    var int     protection[PROT_INDEX_MAX]; // per damage index
    var int     damage[DAM_INDEX_MAX];      // natural damage per damage index
    var int     damageType;                 // damage type bits of the natural attack
    var int     guild;                      // the guild shown
    var int     level;
    var int     mission[5];
    var int     fightTactic;
    var int     fightMode;                  // weapon mode 0 .. 7
    var int     voice;
    var int     voicePitch;
    var int     reserveValue;
    var func    dailyRoutine;
    var func    startAIState;
    var string  spawnPoint;
    var int     respawnTime;
    var int     senses;                     // SENSE_SEE | SENSE_HEAR | SENSE_SMELL
    var int     sensesRange;
    var int     scriptVars[70];
    var string  scriptWp;
    var int     xp;
    var int     xpnl;
    var int     lp;
    var int     bsInterruptableOverride;
    var int     noHealthBar;
};

// An item (504 bytes): laid over the item's script block.
class C_ITEM {
    var int     aux0;
    var string  name;
    var string  auxText;
    var int     hitPoints;
    var int     hitPointsMax;
    var int     mainflag;
    var int     flags;
    var int     weight;
    var int     value;
    var int     damageType;
    var int     damageTotal;
    var int     damage[DAM_INDEX_MAX];
    var int     wearSlot;
    var int     protection[PROT_INDEX_MAX];
    var int     healAmount;
    var int     useAttribute[3];
    var int     useMinimum[3];
    var int     effectAttribute[3];
    var int     effectValue[3];
    var int     aux196;
    var func    equipFunc;
    var func    unequipFunc;
    var func    stateEffectFunc[4];
    var int     ownerNpc;
    var int     ownerGuild;
    var int     disguiseGuild;
    var string  visual;
    var string  visualChange;
    var int     visualChangeTexture;
    var string  schemeName;
    var int     material;
    var int     munition;
    var int     spell;
    var int     range;
    var int     castingSkill;
    var string  description;
    var string  text[6];
    var int     count[6];
    var int     invZBias;
    var int     invRotX;
    var int     invRotY;
    var int     invRotZ;
    var int     invAnimate;
};

// A focus mode: what the hero can focus while talking, fighting, shooting, throwing or casting.
// Distances in cm, angles in degrees; a negative priority excludes that kind of object.
class C_FOCUS {
    var float   npc_longrange;
    var float   npc_range1;
    var float   npc_range2;
    var float   npc_azi;
    var float   npc_elevdo;
    var float   npc_elevup;
    var int     npc_prio;
    var float   item_range1;
    var float   item_range2;
    var float   item_azi;
    var float   item_elevdo;
    var float   item_elevup;
    var int     item_prio;
    var float   mob_range1;
    var float   mob_range2;
    var float   mob_azi;
    var float   mob_elevdo;
    var float   mob_elevup;
    var int     mob_prio;
};

// A dialogue info: who tells it (npc), its place in the list (nr), whether it is told unasked
// (important), when it may be told (condition returns 1), what telling it does (information),
// its line in the choice list, whether the trade screen follows, and whether it stays.
class C_INFO {
    var int     npc;
    var int     nr;
    var int     important;
    var func    condition;
    var func    information;
    var string  description;
    var int     trade;
    var int     permanent;
};

// A task a character gives the hero: its functions decide when it may be offered and when it has
// succeeded, failed or become obsolete (SELF the giver, OTHER the hero), and react to that.
class C_MISSION {
    var string  name;
    var string  description;
    var int     duration;
    var int     important;
    var func    offerConditions;
    var func    offer;
    var func    successConditions;
    var func    success;
    var func    failureConditions;
    var func    failure;
    var func    obsoleteConditions;
    var func    obsolete;
    var func    running;
};

// What a character takes in an exchange (an item instance, or by category when acceptInstance is
// below 0), what it gives back and the function run when the exchange happens (its result lets
// the exchange go on); receivedAmount is written before the function runs.
class C_ITEMREACT {
    var int     reactNpc;
    var int     offerInstance;
    var int     offerAmount;
    var int     acceptCategory;
    var int     acceptInstance;
    var int     receivedAmount;
    var func    reactionFunc;
};

// One voice's standard lines: each member names the output unit that voice recorded for it.
class C_SVM {
    var string  GREETINGS;
    var string  SMALLTALK01;
    var string  SMALLTALK02;
    var string  WHATDOYOUWANT;
    var string  HELP;
    var string  THANKS;
    var string  GOODBYE;
};

// The characters and the item that engine calls into the scripts are about.
var C_NPC   self;
var C_NPC   other;
var C_NPC   victim;
var C_NPC   hero;
var C_ITEM  item;
