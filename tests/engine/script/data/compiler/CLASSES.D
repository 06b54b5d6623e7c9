// Classes of the test set.
class C_ITEM {
    var int value;
    var int flags[3];
    var float weight;
    var string name;
    var string text[2];
    var func on_use;
};

class C_NPC {
    var int id;
    var int hp;
    var string name;
};

/* A prototype runs before
   every instance based on it. */
prototype ITEM_PROTO (C_ITEM) {
    value = 10;
    weight = 1.5;
    name = "proto";
};
