// The hero's journal: four entries on the left each show their list of topics while highlighted
// and run it on RETURN; a chosen topic's entries show in the viewer below. The game fills the
// lists, the viewer, the day and the time.

instance MENU_LOG (C_MENU) {
    background      = "menu_back_ingame.tga";
    x               = 0;
    y               = 0;
    width           = 8192;
    height          = 8192;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_LOG_TITLE";
    items[1]        = "MENU_ITEM_LOG_DAY_CAPTION";
    items[2]        = "MENU_ITEM_DAY";
    items[3]        = "MENU_ITEM_LOG_TIME_CAPTION";
    items[4]        = "MENU_ITEM_TIME";
    items[5]        = "MENU_ITEM_LOG_MISSIONS_ACT";
    items[6]        = "MENU_ITEM_LOG_MISSIONS_OLD";
    items[7]        = "MENU_ITEM_LOG_MISSIONS_FAILED";
    items[8]        = "MENU_ITEM_LOG_NOTES";
    items[9]        = "MENU_ITEM_LOG_BACK";
    items[10]       = "MENU_ITEM_LIST_MISSIONS_ACT";
    items[11]       = "MENU_ITEM_LIST_MISSIONS_OLD";
    items[12]       = "MENU_ITEM_LIST_MISSIONS_FAILED";
    items[13]       = "MENU_ITEM_LIST_LOG";
    items[14]       = "MENU_ITEM_CONTENT_VIEWER";
    flags           = 0;
    defaultInGame   = 5;
};

instance MENU_ITEM_LOG_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "Journal";
    x               = 300;
    y               = 300;
    width           = 4000;
    height          = 700;
};

instance MENU_ITEM_LOG_DAY_CAPTION (C_MENU_LABEL) {
    text[0]         = "Day";
    x               = 5200;
    y               = 400;
    width           = 900;
};

instance MENU_ITEM_DAY (C_MENU_LABEL) {
    text[0]         = "1.";
    x               = 6100;
    y               = 400;
    width           = 700;
};

instance MENU_ITEM_LOG_TIME_CAPTION (C_MENU_LABEL) {
    text[0]         = "Time";
    x               = 6800;
    y               = 400;
    width           = 700;
};

instance MENU_ITEM_TIME (C_MENU_LABEL) {
    text[0]         = "8:00";
    x               = 7500;
    y               = 400;
    width           = 700;
};

// An entry that controls a list names it after "EFFECTS".
prototype C_LOG_ENTRY (C_MENU_ITEM) {
    font            = MENU_FONT;
    kind            = ITEM_TEXT;
    x               = 300;
    width           = 2500;
    height          = 600;
    flags           = IT_SELECTABLE;
    actions[0]      = SEL_COMMAND;
};

instance MENU_ITEM_LOG_MISSIONS_ACT (C_LOG_ENTRY) {
    text[0]         = "Current tasks";
    y               = 1300;
    actionArgs[0]   = "EFFECTS MENU_ITEM_LIST_MISSIONS_ACT";
};

instance MENU_ITEM_LOG_MISSIONS_OLD (C_LOG_ENTRY) {
    text[0]         = "Finished tasks";
    y               = 2000;
    actionArgs[0]   = "EFFECTS MENU_ITEM_LIST_MISSIONS_OLD";
};

instance MENU_ITEM_LOG_MISSIONS_FAILED (C_LOG_ENTRY) {
    text[0]         = "Failed tasks";
    y               = 2700;
    actionArgs[0]   = "EFFECTS MENU_ITEM_LIST_MISSIONS_FAILED";
};

instance MENU_ITEM_LOG_NOTES (C_LOG_ENTRY) {
    text[0]         = "Notes";
    y               = 3400;
    actionArgs[0]   = "EFFECTS MENU_ITEM_LIST_LOG";
};

instance MENU_ITEM_LOG_BACK (C_LOG_ENTRY) {
    text[0]         = "Back";
    y               = 7200;
    actions[0]      = SEL_BACK;
};

// The four lists share one place; only the highlighted entry's list shows.
prototype C_LOG_LIST (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_LIST;
    x               = 3000;
    y               = 1300;
    width           = 4900;
    height          = 2600;
    flags           = 0;
};

instance MENU_ITEM_LIST_MISSIONS_ACT (C_LOG_LIST) {};
instance MENU_ITEM_LIST_MISSIONS_OLD (C_LOG_LIST) {};
instance MENU_ITEM_LIST_MISSIONS_FAILED (C_LOG_LIST) {};
instance MENU_ITEM_LIST_LOG (C_LOG_LIST) {};

instance MENU_ITEM_CONTENT_VIEWER (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    x               = 3000;
    y               = 4200;
    width           = 4900;
    height          = 3200;
    flags           = IT_MULTILINE;
};
