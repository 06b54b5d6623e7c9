// Where the info line of a menu sits and its font.
const int       MENU_INFO_X         = 1000;
const int       MENU_INFO_Y         = 7400;
const string    MENU_FONT_INFO      = "font_small.tga";

const string    MENU_FONT           = "font_menu.tga";
const string    MENU_FONT_SMALL     = "font_small.tga";

// Menu flags.
const int       MENU_HIDE_CALLER    = 2;
const int       MENU_640X480        = 8;
const int       MENU_CENTRED        = 32;
const int       MENU_INFO_LINE      = 64;

// Item kinds.
const int       ITEM_TEXT           = 1;
const int       ITEM_SLIDER         = 2;
const int       ITEM_INPUT          = 3;
const int       ITEM_CHOICE         = 5;
const int       ITEM_BUTTON         = 6;
const int       ITEM_LIST           = 7;

// Item flags.
const int       IT_SELECTABLE       = 4;
const int       IT_CENTRED          = 16;
const int       IT_DISABLED         = 32;
const int       IT_ARROWS_TO_NEXT   = 128;
const int       IT_OUT_OF_GAME      = 256;
const int       IT_IN_GAME          = 512;
const int       IT_QUALITY_OPTION   = 1024;
const int       IT_MULTILINE        = 2048;
const int       IT_TEMP_OPTION      = 4096;

// Selection actions.
const int       SEL_BACK            = 1;
const int       SEL_START_MENU      = 2;
const int       SEL_START_ITEM      = 3;
const int       SEL_CLOSE           = 4;
const int       SEL_CONSOLE         = 5;
const int       SEL_SOUND           = 6;
const int       SEL_COMMAND         = 7;

// An entry of a menu: centred, in the menu font, selectable.
prototype C_MENU_ENTRY (C_MENU_ITEM) {
    font        = MENU_FONT;
    kind        = ITEM_TEXT;
    x           = 0;
    width       = 8192;
    height      = 600;
    flags       = IT_SELECTABLE | IT_CENTRED;
};

// A caption or label: not selectable.
prototype C_MENU_LABEL (C_MENU_ITEM) {
    font        = MENU_FONT_SMALL;
    kind        = ITEM_TEXT;
    width       = 3600;
    height      = 500;
    flags       = 0;
};
