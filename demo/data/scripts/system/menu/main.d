// The main menu. Its entries end with the result words the shell reads from
// [INTERNAL] menuAction: NEW_GAME, RESUME_GAME and LEAVE_GAME (the load and save menus
// end with SAVEGAME_LOAD and SAVEGAME_SAVE).

instance MENU_MAIN (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    x               = 2048;
    y               = 1024;
    width           = 4096;
    height          = 6144;
    alpha           = 255;
    timerMs         = 1000;
    music           = "SYS_MENU";
    items[0]        = "MENU_ITEM_MAIN_TITLE";
    items[1]        = "MENU_ITEM_NEW_GAME";
    items[2]        = "MENU_ITEM_LOAD_GAME";
    items[3]        = "MENU_ITEM_SAVE_GAME";
    items[4]        = "MENU_ITEM_RESUME_GAME";
    items[5]        = "MENU_ITEM_OPTIONS";
    items[6]        = "MENU_ITEM_HELP";
    items[7]        = "MENU_ITEM_LEAVE_GAME";
    flags           = MENU_INFO_LINE;
    defaultOutGame  = 1;
    defaultInGame   = 4;
};

instance MENU_ITEM_MAIN_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "KORVAD II";
    y               = 400;
    width           = 8192;
    height          = 800;
    flags           = IT_CENTRED;
};

instance MENU_ITEM_NEW_GAME (C_MENU_ENTRY) {
    text[0]         = "New game";
    text[1]         = "Starts a new adventure.";
    y               = 1600;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "NEW_GAME";
};

instance MENU_ITEM_RESUME_GAME (C_MENU_ENTRY) {
    text[0]         = "Resume game";
    text[1]         = "Back to the running game.";
    y               = 3400;
    flags           = IT_SELECTABLE | IT_CENTRED | IT_IN_GAME;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "RESUME_GAME";
};

instance MENU_ITEM_OPTIONS (C_MENU_ENTRY) {
    text[0]         = "Options";
    text[1]         = "Sound, picture and controls.";
    y               = 4000;
    actions[0]      = SEL_START_MENU;
    actionArgs[0]   = "MENU_OPTIONS";
};

instance MENU_ITEM_HELP (C_MENU_ENTRY) {
    text[0]         = "Help";
    text[1]         = "How to play: the keys and a few hints.";
    y               = 4600;
    actions[0]      = SEL_START_MENU;
    actionArgs[0]   = "MENU_HELP";
};

instance MENU_ITEM_LEAVE_GAME (C_MENU_ENTRY) {
    text[0]         = "Leave game";
    text[1]         = "Ends the program.";
    y               = 5200;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "LEAVE_GAME";
};

instance MENU_ITEM_LOAD_GAME (C_MENU_ENTRY) {
    text[0]         = "Load game";
    text[1]         = "Goes on with a saved game.";
    y               = 2200;
    actions[0]      = SEL_START_MENU;
    actionArgs[0]   = "MENU_SAVEGAME_LOAD";
};

instance MENU_ITEM_SAVE_GAME (C_MENU_ENTRY) {
    text[0]         = "Save game";
    text[1]         = "Keeps the running game in a slot.";
    y               = 2800;
    flags           = IT_SELECTABLE | IT_CENTRED | IT_IN_GAME;
    actions[0]      = SEL_START_MENU;
    actionArgs[0]   = "MENU_SAVEGAME_SAVE";
};
