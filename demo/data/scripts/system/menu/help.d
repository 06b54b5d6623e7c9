// Help: a text page that scrolls page by page, and the journal, a list whose entries the game
// fills and whose entries show in the viewer below it.

instance MENU_HELP (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    x               = 1024;
    y               = 512;
    width           = 6144;
    height          = 7168;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_HELP_TITLE";
    items[1]        = "MENU_ITEM_HELP_PAGE";
    items[2]        = "MENU_ITEM_HELP_JOURNAL";
    items[3]        = "MENU_ITEM_HELP_JOURNAL_VIEW";
    items[4]        = "MENU_ITEM_HELP_BACK";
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

instance MENU_ITEM_HELP_PAGE (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    text[0]         = "Walk with the arrow keys and look around with the mouse. The left mouse button attacks with the weapon in your hand, the right one raises your shield.\nOpen the inventory with TAB: there you use, equip and drop what you carry. Talk to people with RETURN when you stand close to them; every answer you give may change what they think of you.\nThe journal keeps the tasks you have taken on and what you learned about them. Open it from this menu or with the key J in the game.\nYour game is saved when you leave a town and whenever you choose Save in the main menu of the running game. Press ESCAPE to leave any menu and this page.";
    text[1]         = "RETURN, then the arrow keys, PAGE UP and PAGE DOWN scroll; ESCAPE leaves.";
    x               = 500;
    y               = 1100;
    width           = 7200;
    height          = 2600;
    flags           = IT_SELECTABLE | IT_MULTILINE;
    marginY         = 300;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_HELP_PAGE";
};

instance MENU_ITEM_HELP_JOURNAL (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_LIST;
    text[1]         = "RETURN, then choose an entry and press RETURN to read it.";
    x               = 500;
    y               = 4000;
    width           = 3000;
    height          = 2400;
    flags           = IT_SELECTABLE;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_HELP_JOURNAL";
};

instance MENU_ITEM_HELP_JOURNAL_VIEW (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    x               = 3700;
    y               = 4000;
    width           = 4000;
    height          = 2400;
    flags           = IT_MULTILINE;
};

instance MENU_ITEM_HELP_BACK (C_MENU_ENTRY) {
    text[0]         = "Back";
    text[1]         = "Back to the main menu.";
    y               = 6600;
    actions[0]      = SEL_BACK;
};
