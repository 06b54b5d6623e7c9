// The save and load menus. The shell lays its native menus over these two instances: every
// item with "_SLOT<n>" in its name stands for save slot n (0 the quick save, 1 to 20 the
// player's slots) and shows that slot's title; the five MENUITEM_LOADSAVE_ items show the
// slot under the cursor. Choosing a slot closes the menus with SAVEGAME_SAVE or SAVEGAME_LOAD,
// which the shell reads from [INTERNAL] menuAction together with the chosen slot. In the save
// menu the player first types the save's title into the slot.

// A slot of the load menu.
prototype C_MENU_SLOT (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    x               = 400;
    width           = 3800;
    height          = 300;
    flags           = IT_SELECTABLE;
};

// A label of the slot details.
prototype C_MENU_LOADSAVE_LABEL (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    x               = 4600;
    width           = 1400;
    height          = 300;
    flags           = 0;
};

// A value of the slot details, filled by the shell.
prototype C_MENU_LOADSAVE_VALUE (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    x               = 6000;
    width           = 2000;
    height          = 300;
    flags           = 0;
};

instance MENU_SAVEGAME_LOAD (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    x               = 0;
    y               = 0;
    width           = 8192;
    height          = 8192;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_LOAD_TITLE";
    items[1]        = "MENU_ITEM_LOAD_SLOT0";
    items[2]        = "MENU_ITEM_LOAD_SLOT1";
    items[3]        = "MENU_ITEM_LOAD_SLOT2";
    items[4]        = "MENU_ITEM_LOAD_SLOT3";
    items[5]        = "MENU_ITEM_LOAD_SLOT4";
    items[6]        = "MENU_ITEM_LOAD_SLOT5";
    items[7]        = "MENU_ITEM_LOAD_SLOT6";
    items[8]        = "MENU_ITEM_LOAD_SLOT7";
    items[9]        = "MENU_ITEM_LOAD_SLOT8";
    items[10]       = "MENU_ITEM_LOAD_SLOT9";
    items[11]       = "MENU_ITEM_LOAD_SLOT10";
    items[12]       = "MENU_ITEM_LOAD_SLOT11";
    items[13]       = "MENU_ITEM_LOAD_SLOT12";
    items[14]       = "MENU_ITEM_LOAD_SLOT13";
    items[15]       = "MENU_ITEM_LOAD_SLOT14";
    items[16]       = "MENU_ITEM_LOAD_SLOT15";
    items[17]       = "MENU_ITEM_LOAD_SLOT16";
    items[18]       = "MENU_ITEM_LOAD_SLOT17";
    items[19]       = "MENU_ITEM_LOAD_SLOT18";
    items[20]       = "MENU_ITEM_LOAD_SLOT19";
    items[21]       = "MENU_ITEM_LOAD_SLOT20";
    items[22]       = "MENUITEM_LOADSAVE_THUMBPIC";
    items[23]       = "MENUITEM_LOADSAVE_LEVELNAME";
    items[24]       = "MENUITEM_LOADSAVE_LEVELNAME_VALUE";
    items[25]       = "MENUITEM_LOADSAVE_GAMETIME";
    items[26]       = "MENUITEM_LOADSAVE_GAMETIME_VALUE";
    items[27]       = "MENUITEM_LOADSAVE_DATETIME";
    items[28]       = "MENUITEM_LOADSAVE_DATETIME_VALUE";
    items[29]       = "MENUITEM_LOADSAVE_PLAYTIME";
    items[30]       = "MENUITEM_LOADSAVE_PLAYTIME_VALUE";
    flags           = MENU_HIDE_CALLER | MENU_INFO_LINE;
    defaultOutGame  = 2;
    defaultInGame   = 2;
};

instance MENU_ITEM_LOAD_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "Load game";
    x               = 400;
    y               = 200;
    width           = 7400;
    height          = 500;
};

instance MENU_SAVEGAME_SAVE (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    x               = 0;
    y               = 0;
    width           = 8192;
    height          = 8192;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_SAVE_TITLE";
    items[1]        = "MENU_ITEM_SAVE_SLOT0";
    items[2]        = "MENU_ITEM_SAVE_SLOT1";
    items[3]        = "MENU_ITEM_SAVE_SLOT2";
    items[4]        = "MENU_ITEM_SAVE_SLOT3";
    items[5]        = "MENU_ITEM_SAVE_SLOT4";
    items[6]        = "MENU_ITEM_SAVE_SLOT5";
    items[7]        = "MENU_ITEM_SAVE_SLOT6";
    items[8]        = "MENU_ITEM_SAVE_SLOT7";
    items[9]        = "MENU_ITEM_SAVE_SLOT8";
    items[10]       = "MENU_ITEM_SAVE_SLOT9";
    items[11]       = "MENU_ITEM_SAVE_SLOT10";
    items[12]       = "MENU_ITEM_SAVE_SLOT11";
    items[13]       = "MENU_ITEM_SAVE_SLOT12";
    items[14]       = "MENU_ITEM_SAVE_SLOT13";
    items[15]       = "MENU_ITEM_SAVE_SLOT14";
    items[16]       = "MENU_ITEM_SAVE_SLOT15";
    items[17]       = "MENU_ITEM_SAVE_SLOT16";
    items[18]       = "MENU_ITEM_SAVE_SLOT17";
    items[19]       = "MENU_ITEM_SAVE_SLOT18";
    items[20]       = "MENU_ITEM_SAVE_SLOT19";
    items[21]       = "MENU_ITEM_SAVE_SLOT20";
    items[22]       = "MENUITEM_LOADSAVE_THUMBPIC";
    items[23]       = "MENUITEM_LOADSAVE_LEVELNAME";
    items[24]       = "MENUITEM_LOADSAVE_LEVELNAME_VALUE";
    items[25]       = "MENUITEM_LOADSAVE_GAMETIME";
    items[26]       = "MENUITEM_LOADSAVE_GAMETIME_VALUE";
    items[27]       = "MENUITEM_LOADSAVE_DATETIME";
    items[28]       = "MENUITEM_LOADSAVE_DATETIME_VALUE";
    items[29]       = "MENUITEM_LOADSAVE_PLAYTIME";
    items[30]       = "MENUITEM_LOADSAVE_PLAYTIME_VALUE";
    flags           = MENU_HIDE_CALLER | MENU_INFO_LINE;
    defaultOutGame  = 2;
    defaultInGame   = 2;
};

instance MENU_ITEM_SAVE_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "Save game";
    x               = 400;
    y               = 200;
    width           = 7400;
    height          = 500;
};

instance MENU_ITEM_LOAD_SLOT0 (C_MENU_SLOT) {
    text[0]         = "Quick save";
    text[1]         = "Loads the quick save.";
    y               = 800;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT1 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 1120;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT2 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 1440;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT3 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 1760;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT4 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 2080;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT5 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 2400;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT6 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 2720;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT7 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 3040;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT8 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 3360;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT9 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 3680;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT10 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 4000;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT11 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 4320;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT12 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 4640;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT13 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 4960;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT14 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 5280;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT15 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 5600;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT16 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 5920;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT17 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 6240;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT18 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 6560;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT19 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 6880;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_LOAD_SLOT20 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Loads this game.";
    y               = 7200;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_LOAD";
};

instance MENU_ITEM_SAVE_SLOT0 (C_MENU_SLOT) {
    text[0]         = "Quick save";
    text[1]         = "Saves into the quick save.";
    y               = 800;
    actions[0]      = SEL_CLOSE;
    actionArgs[0]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT1 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 1120;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT1";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT2 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 1440;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT2";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT3 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 1760;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT3";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT4 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 2080;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT4";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT5 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 2400;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT5";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT6 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 2720;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT6";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT7 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 3040;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT7";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT8 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 3360;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT8";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT9 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 3680;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT9";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT10 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 4000;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT10";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT11 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 4320;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT11";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT12 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 4640;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT12";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT13 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 4960;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT13";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT14 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 5280;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT14";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT15 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 5600;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT15";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT16 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 5920;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT16";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT17 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 6240;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT17";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT18 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 6560;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT18";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT19 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 6880;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT19";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

instance MENU_ITEM_SAVE_SLOT20 (C_MENU_SLOT) {
    text[0]         = "---";
    text[1]         = "Type a name for the save, then RETURN.";
    kind            = ITEM_INPUT;
    y               = 7200;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_SAVE_SLOT20";
    actions[1]      = SEL_CLOSE;
    actionArgs[1]   = "SAVEGAME_SAVE";
};

// The details of the slot under the cursor, shared by both menus.
instance MENUITEM_LOADSAVE_THUMBPIC (C_MENU_ITEM) {
    kind            = ITEM_TEXT;
    x               = 4600;
    y               = 800;
    width           = 3200;
    height          = 2400;
    flags           = 0;
};

instance MENUITEM_LOADSAVE_LEVELNAME (C_MENU_LOADSAVE_LABEL) {
    text[0]         = "Level:";
    y               = 3600;
};

instance MENUITEM_LOADSAVE_LEVELNAME_VALUE (C_MENU_LOADSAVE_VALUE) {
    y               = 3600;
};

instance MENUITEM_LOADSAVE_GAMETIME (C_MENU_LOADSAVE_LABEL) {
    text[0]         = "Game time:";
    y               = 4000;
};

instance MENUITEM_LOADSAVE_GAMETIME_VALUE (C_MENU_LOADSAVE_VALUE) {
    y               = 4000;
};

instance MENUITEM_LOADSAVE_DATETIME (C_MENU_LOADSAVE_LABEL) {
    text[0]         = "Saved:";
    y               = 4400;
};

instance MENUITEM_LOADSAVE_DATETIME_VALUE (C_MENU_LOADSAVE_VALUE) {
    y               = 4400;
};

instance MENUITEM_LOADSAVE_PLAYTIME (C_MENU_LOADSAVE_LABEL) {
    text[0]         = "Played:";
    y               = 4800;
};

instance MENUITEM_LOADSAVE_PLAYTIME_VALUE (C_MENU_LOADSAVE_VALUE) {
    y               = 4800;
};
