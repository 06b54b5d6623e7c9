// The menu script's classes: laid over the engine's menus and menu items. The order and the
// types of the fields are fixed by the engine; the names are this script's own.

class C_MENU {
    var string  background;         // "out of game|in game" or one picture for both
    var string  world;              // shown behind the menu by the shell
    var int     x;
    var int     y;
    var int     width;
    var int     height;
    var int     alpha;
    var string  music;
    var int     timerMs;
    var string  items[150];
    var int     flags;
    var int     defaultOutGame;
    var int     defaultInGame;
};

class C_MENU_ITEM {
    var string  font;
    var string  text[10];           // 0: shown, 1: info line
    var string  picture;
    var string  blend;
    var int     alpha;
    var int     kind;
    var int     actions[5];
    var string  actionArgs[5];
    var string  optionKey;
    var string  optionSection;
    var func    events[10];
    var int     x;
    var int     y;
    var int     width;
    var int     height;
    var float   scale;
    var int     flags;
    var int     spare;
    var float   openTime;
    var float   userFloat[4];       // slider: number of steps
    var string  userString[4];      // slider thumb, choice bar, button "off" picture
    var int     marginX;
    var int     marginY;
    var string  hideSection;
    var string  hideKey;
    var int     hideValue;
};
