// The barn's interactive objects: the names shown for them in focus, the schemes that give their
// user a body state, and the functions the program calls when a use is refused or a lock is picked.

// The names in focus: "MOBNAME_" and the object's focus name.
const string MOBNAME_DOOR           = "Barn door";
const string MOBNAME_CHEST          = "Chest";
const string MOBNAME_TOOLCHEST      = "Aldo's chest";
const string MOBNAME_FIREPLACE      = "Fire place";
const string MOBNAME_LADDER         = "Ladder";
const string MOBNAME_BED            = "Bed";
const string MOBNAME_LEVER          = "Lever";

// The schemes (words of an object's scheme, its door or bed side included) whose users are
// not to be torn off, sit, lie or climb; the users of all others can be interrupted.
const string MOB_NOTINTERRUPTABLE   = "DOOR,LEVER";
const string MOB_SIT                = "BENCH,CHAIR";
const string MOB_LIE                = "BED";
const string MOB_CLIMB              = "LADDER";

// Why the hero could not use an object: one of the MOB_REFUSED_ values, and how often. The hero
// is told why in a short line below the middle of the screen, clear of the names in focus and of
// the other scripts' lines.
const int   MOB_REFUSED_ANOTHER_IS_USING        = 1;
const int   MOB_REFUSED_MISSING_ITEM            = 2;
const int   MOB_REFUSED_TOO_FAR_AWAY            = 3;
const int   MOB_REFUSED_WRONG_SIDE              = 4;
const int   MOB_REFUSED_MISSING_KEY             = 5;
const int   MOB_REFUSED_MISSING_LOCKPICK        = 6;
const int   MOB_REFUSED_MISSING_KEY_OR_LOCKPICK = 7;
const int   MOB_REFUSED_NEVER_OPEN              = 8;
const int   MOB_REFUSED_PLUNDER_IS_EMPTY        = 9;
const int   MOB_REFUSED_RANGED_NO_AMMO          = 10;
const int   MOB_REFUSED_Y                       = 80;
const int   MOB_REFUSED_SECONDS                 = 3;
var int     lastMobRefusal;
var int     mobRefusals;
var string  mobRefusalShown;

// The objects' line below the hero: refusals and the lock's answers to a pick share it.
func void B_MobSay(var string text) {
    // one line at a time: the one before, printed again for no time, goes before it is drawn
    // beside this one (the same text takes its own place again)
    if (Hlp_StrCmp(mobRefusalShown, "") == 0) {
        PrintScreen(mobRefusalShown, -1, MOB_REFUSED_Y, TEXT_FONT_DEFAULT, 0);
    };
    mobRefusalShown = text;
    PrintScreen(text, -1, MOB_REFUSED_Y, TEXT_FONT_DEFAULT, MOB_REFUSED_SECONDS);
};

func void B_MobRefused(var int why, var string text) {
    lastMobRefusal = why;
    mobRefusals += 1;
    B_MobSay(text);
};

func void PLAYER_MOB_ANOTHER_IS_USING()         { B_MobRefused(MOB_REFUSED_ANOTHER_IS_USING, "Someone else is using it."); };
func void PLAYER_MOB_MISSING_ITEM()             { B_MobRefused(MOB_REFUSED_MISSING_ITEM, "You need the right item."); };
func void PLAYER_MOB_TOO_FAR_AWAY()             { B_MobRefused(MOB_REFUSED_TOO_FAR_AWAY, "Too far away."); };
func void PLAYER_MOB_WRONG_SIDE()               { B_MobRefused(MOB_REFUSED_WRONG_SIDE, "Not from this side."); };
func void PLAYER_MOB_MISSING_KEY()              { B_MobRefused(MOB_REFUSED_MISSING_KEY, "You need the key."); };
func void PLAYER_MOB_MISSING_LOCKPICK()         { B_MobRefused(MOB_REFUSED_MISSING_LOCKPICK, "You need a lockpick."); };
func void PLAYER_MOB_MISSING_KEY_OR_LOCKPICK()  { B_MobRefused(MOB_REFUSED_MISSING_KEY_OR_LOCKPICK, "You need the key or a lockpick."); };
func void PLAYER_MOB_NEVER_OPEN()               { B_MobRefused(MOB_REFUSED_NEVER_OPEN, "It cannot be opened."); };
func void PLAYER_PLUNDER_IS_EMPTY()             { B_MobRefused(MOB_REFUSED_PLUNDER_IS_EMPTY, "There is nothing in it."); };
func void PLAYER_RANGED_NO_AMMO()               { B_MobRefused(MOB_REFUSED_RANGED_NO_AMMO, "You have no ammunition."); };

// A step of a lock's combination: right is 1 when the move was right; broken is 1 when a wrong
// move broke the lock pick. SELF is the lock. picksRight counts the right moves, picksBroken the
// broken picks; noKeyTries the tries at a lock without key or pick. The last right move opens
// the lock without a call: the door swinging open answers it. A wrong move starts the
// combination again, so the line says so.
var int     picksRight;
var int     picksWrong;
var int     picksBroken;
var int     noKeyTries;

func void G_PICKLOCK(var int right, var int broken) {
    if (right) {
        picksRight += 1;
        B_MobSay("The lock clicks.");
    } else {
        picksWrong += 1;
        if (broken) {
            picksBroken += 1;
            B_MobSay("The lock pick breaks.");
        } else {
            B_MobSay("The pick slips: the lock is back at the start.");
        };
    };
};

func void G_NOKEY() {
    noKeyTries += 1;
};

// The barn's bed ("BED_SLEEP" its state functions' stem): the hero who lies down on it (its
// state 1) sleeps until eight in the morning, the next morning when he lies down after eight.
// The clock's jump puts everyone on the routine of the new hour. bedSleeps counts the nights.
const int   BED_WAKE_HOUR       = 8;
var int     bedSleeps;
func void BED_SLEEP_S1() {
    if (Npc_IsPlayer(self) == 0) { return; };
    bedSleeps += 1;
    if (Wld_IsTime(0, 0, BED_WAKE_HOUR, 0)) {
        Wld_SetTime(BED_WAKE_HOUR, 0);
    } else {
        Wld_SetTime(24 + BED_WAKE_HOUR, 0);
    };
    PrintScreen("You sleep until the morning.", -1, 30, TEXT_FONT_DEFAULT, 3);
};
