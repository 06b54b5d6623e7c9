// Help: the most used keys as they are bound, and a text page that scrolls page by page (the
// journal is its own screen, N).

instance MENU_HELP (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    x               = 1024;
    y               = 512;
    width           = 6144;
    height          = 7168;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_HELP_TITLE";
    items[1]        = "MENU_ITEM_HELP_UP_LABEL";
    items[2]        = "MENU_ITEM_HELP_UP";
    items[3]        = "MENU_ITEM_HELP_ACTION_LABEL";
    items[4]        = "MENU_ITEM_HELP_ACTION";
    items[5]        = "MENU_ITEM_HELP_WEAPON_LABEL";
    items[6]        = "MENU_ITEM_HELP_WEAPON";
    items[7]        = "MENU_ITEM_HELP_SMOVE_LABEL";
    items[8]        = "MENU_ITEM_HELP_SMOVE";
    items[9]        = "MENU_ITEM_HELP_INVENTORY_LABEL";
    items[10]       = "MENU_ITEM_HELP_INVENTORY";
    items[11]       = "MENU_ITEM_HELP_SHOWLOG_LABEL";
    items[12]       = "MENU_ITEM_HELP_SHOWLOG";
    items[13]       = "MENU_ITEM_HELP_SHOWSTATUS_LABEL";
    items[14]       = "MENU_ITEM_HELP_SHOWSTATUS";
    items[15]       = "MENU_ITEM_HELP_END_LABEL";
    items[16]       = "MENU_ITEM_HELP_END";
    items[17]       = "MENU_ITEM_HELP_PAGE";
    items[18]       = "MENU_ITEM_HELP_BACK";
    flags           = MENU_HIDE_CALLER | MENU_INFO_LINE;
    defaultOutGame  = 1;
    defaultInGame   = 1;
};

instance MENU_ITEM_HELP_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "Help";
    y               = 200;
    width           = 8192;
    height          = 700;
    flags           = IT_CENTRED;
};

// The most used keys as the controls page binds them: the engine shows the bound controls of
// each key of [KEYS] here as it does there, so that both pages always name the same keys.
prototype C_HELP_KEY_LABEL (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    x               = 500;
    width           = 2800;
    height          = 380;
    flags           = 0;
};

prototype C_HELP_KEY (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    optionSection   = "KEYS";
    x               = 3400;
    width           = 4400;
    height          = 380;
    flags           = 0;
};

instance MENU_ITEM_HELP_UP_LABEL (C_HELP_KEY_LABEL) {
    text[0]         = "Forward";
    y               = 950;
};

instance MENU_ITEM_HELP_UP (C_HELP_KEY) {
    optionKey       = "keyUp";
    y               = 950;
};

instance MENU_ITEM_HELP_ACTION_LABEL (C_HELP_KEY_LABEL) {
    text[0]         = "Action, talk, take";
    y               = 1330;
};

instance MENU_ITEM_HELP_ACTION (C_HELP_KEY) {
    optionKey       = "keyAction";
    y               = 1330;
};

instance MENU_ITEM_HELP_WEAPON_LABEL (C_HELP_KEY_LABEL) {
    text[0]         = "Draw weapon";
    y               = 1710;
};

instance MENU_ITEM_HELP_WEAPON (C_HELP_KEY) {
    optionKey       = "keyWeapon";
    y               = 1710;
};

instance MENU_ITEM_HELP_SMOVE_LABEL (C_HELP_KEY_LABEL) {
    text[0]         = "Jump";
    y               = 2090;
};

instance MENU_ITEM_HELP_SMOVE (C_HELP_KEY) {
    optionKey       = "keySMove";
    y               = 2090;
};

instance MENU_ITEM_HELP_INVENTORY_LABEL (C_HELP_KEY_LABEL) {
    text[0]         = "Inventory";
    y               = 2470;
};

instance MENU_ITEM_HELP_INVENTORY (C_HELP_KEY) {
    optionKey       = "keyInventory";
    y               = 2470;
};

instance MENU_ITEM_HELP_SHOWLOG_LABEL (C_HELP_KEY_LABEL) {
    text[0]         = "Journal";
    y               = 2850;
};

instance MENU_ITEM_HELP_SHOWLOG (C_HELP_KEY) {
    optionKey       = "keyShowLog";
    y               = 2850;
};

instance MENU_ITEM_HELP_SHOWSTATUS_LABEL (C_HELP_KEY_LABEL) {
    text[0]         = "Status";
    y               = 3230;
};

instance MENU_ITEM_HELP_SHOWSTATUS (C_HELP_KEY) {
    optionKey       = "keyShowStatus";
    y               = 3230;
};

instance MENU_ITEM_HELP_END_LABEL (C_HELP_KEY_LABEL) {
    text[0]         = "Menu";
    y               = 3610;
};

instance MENU_ITEM_HELP_END (C_HELP_KEY) {
    optionKey       = "keyEnd";
    y               = 3610;
};

instance MENU_ITEM_HELP_PAGE (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    text[0]         = "The keys above are those of the controls page (Options, Controls), where you bind them anew. Use the action key on people and things to talk to them, take them or use them. The inventory holds what you carry, the journal your tasks. Save and load your game in the main menu.";
    text[1]         = "RETURN, then the arrow keys, PAGE UP and PAGE DOWN scroll; ESCAPE leaves.";
    x               = 500;
    y               = 4050;
    width           = 7200;
    height          = 2300;
    flags           = IT_SELECTABLE | IT_MULTILINE;
    marginY         = 200;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_HELP_PAGE";
};

instance MENU_ITEM_HELP_BACK (C_MENU_ENTRY) {
    text[0]         = "Back";
    text[1]         = "Back to the main menu.";
    y               = 6600;
    actions[0]      = SEL_BACK;
};
