// Script classes: laid over the engine's characters and items.

class C_NPC {
    var int     id;
    var string  name;
    var int     guild;
    var int     level;
    var int     attribute[4];
    var func    daily_routine;
};

class C_ITEM {
    var int     id;
    var string  name;
    var int     mainflag;
    var int     value;
    var int     damage;
    var int     range;
    var string  description;
    var string  text[4];
    var int     count[4];
};
