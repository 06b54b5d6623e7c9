// Called by the program for one character bound to SELF.
// A character without armour after a level change or a new day: the demo has no armour to give,
// so it only counts the calls.
var int     refreshArmorCalls;

func void B_REFRESHARMOR() {
    refreshArmorCalls = refreshArmorCalls + 1;
};

// A character put back into the world near the hero.
var int     refreshAtInsertCalls;

func void B_REFRESHATINSERT() {
    refreshAtInsertCalls = refreshAtInsertCalls + 1;
};
