// The controls: two pages of the game's keys. RETURN on a key's name waits for the key, mouse
// button or joystick control to bind to it (ESCAPE keeps the binding), DELETE clears it; a key
// holds two controls at most. The engine runs both pages and writes [KEYS] at once.

// The name of a key: RETURN waits for the control to bind.
prototype C_KEY_COMMAND (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    text[1]         = "RETURN binds a control, DELETE clears the key.";
    x               = 300;
    width           = 3400;
    height          = 450;
    flags           = IT_SELECTABLE;
    actions[0]      = SEL_COMMAND;
};

// The controls bound to a key, filled by the engine from [KEYS].
prototype C_KEY_BINDING (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    optionSection   = "KEYS";
    x               = 3900;
    width           = 4000;
    height          = 450;
    flags           = 0;
};

func int MENU_CONTROLS_APPLY() {
    Apply_Options_Controls();
    return 0;
};

instance MENU_OPT_CONTROLS (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    width           = 7000;
    height          = 7600;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_CTRL_TITLE";
    items[1]        = "MENU_ITEM_KEY_UP_CMD";
    items[2]        = "MENU_ITEM_KEY_UP";
    items[3]        = "MENU_ITEM_KEY_DOWN_CMD";
    items[4]        = "MENU_ITEM_KEY_DOWN";
    items[5]        = "MENU_ITEM_KEY_LEFT_CMD";
    items[6]        = "MENU_ITEM_KEY_LEFT";
    items[7]        = "MENU_ITEM_KEY_RIGHT_CMD";
    items[8]        = "MENU_ITEM_KEY_RIGHT";
    items[9]        = "MENU_ITEM_KEY_STRAFELEFT_CMD";
    items[10]       = "MENU_ITEM_KEY_STRAFELEFT";
    items[11]       = "MENU_ITEM_KEY_STRAFERIGHT_CMD";
    items[12]       = "MENU_ITEM_KEY_STRAFERIGHT";
    items[13]       = "MENU_ITEM_KEY_ACTION_CMD";
    items[14]       = "MENU_ITEM_KEY_ACTION";
    items[15]       = "MENU_ITEM_KEY_SLOW_CMD";
    items[16]       = "MENU_ITEM_KEY_SLOW";
    items[17]       = "MENU_ITEM_KEY_SMOVE_CMD";
    items[18]       = "MENU_ITEM_KEY_SMOVE";
    items[19]       = "MENU_ITEM_KEY_WEAPON_CMD";
    items[20]       = "MENU_ITEM_KEY_WEAPON";
    items[21]       = "MENU_ITEM_KEY_SNEAK_CMD";
    items[22]       = "MENU_ITEM_KEY_SNEAK";
    items[23]       = "MENU_ITEM_KEY_LOOK_CMD";
    items[24]       = "MENU_ITEM_KEY_LOOK";
    items[25]       = "MENU_ITEM_CTRL_LAYOUT_LABEL";
    items[26]       = "MENU_ITEM_CTRL_LAYOUT";
    items[27]       = "MENU_ITEM_CTRL_SETDEFAULT";
    items[28]       = "MENU_ITEM_CTRL_SETALTERNATIVE";
    items[29]       = "MENU_ITEM_CTRL_MORE";
    items[30]       = "MENU_ITEM_CTRL_APPLY";
    items[31]       = "MENU_ITEM_CTRL_BACK";
    flags           = MENU_HIDE_CALLER | MENU_640X480 | MENU_CENTRED | MENU_INFO_LINE;
    defaultOutGame  = 1;
    defaultInGame   = 1;
};

instance MENU_ITEM_CTRL_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "Controls";
    y               = 300;
    width           = 8192;
    height          = 800;
    flags           = IT_CENTRED;
};

instance MENU_ITEM_KEY_UP_CMD (C_KEY_COMMAND) {
    text[0]         = "Forward";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_UP";
    y               = 1000;
};

instance MENU_ITEM_KEY_UP (C_KEY_BINDING) {
    optionKey       = "keyUp";
    y               = 1000;
};

instance MENU_ITEM_KEY_DOWN_CMD (C_KEY_COMMAND) {
    text[0]         = "Back";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_DOWN";
    y               = 1420;
};

instance MENU_ITEM_KEY_DOWN (C_KEY_BINDING) {
    optionKey       = "keyDown";
    y               = 1420;
};

instance MENU_ITEM_KEY_LEFT_CMD (C_KEY_COMMAND) {
    text[0]         = "Turn left";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_LEFT";
    y               = 1840;
};

instance MENU_ITEM_KEY_LEFT (C_KEY_BINDING) {
    optionKey       = "keyLeft";
    y               = 1840;
};

instance MENU_ITEM_KEY_RIGHT_CMD (C_KEY_COMMAND) {
    text[0]         = "Turn right";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_RIGHT";
    y               = 2260;
};

instance MENU_ITEM_KEY_RIGHT (C_KEY_BINDING) {
    optionKey       = "keyRight";
    y               = 2260;
};

instance MENU_ITEM_KEY_STRAFELEFT_CMD (C_KEY_COMMAND) {
    text[0]         = "Step left";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_STRAFELEFT";
    y               = 2680;
};

instance MENU_ITEM_KEY_STRAFELEFT (C_KEY_BINDING) {
    optionKey       = "keyStrafeLeft";
    y               = 2680;
};

instance MENU_ITEM_KEY_STRAFERIGHT_CMD (C_KEY_COMMAND) {
    text[0]         = "Step right";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_STRAFERIGHT";
    y               = 3100;
};

instance MENU_ITEM_KEY_STRAFERIGHT (C_KEY_BINDING) {
    optionKey       = "keyStrafeRight";
    y               = 3100;
};

instance MENU_ITEM_KEY_ACTION_CMD (C_KEY_COMMAND) {
    text[0]         = "Action";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_ACTION";
    y               = 3520;
};

instance MENU_ITEM_KEY_ACTION (C_KEY_BINDING) {
    optionKey       = "keyAction";
    y               = 3520;
};

instance MENU_ITEM_KEY_SLOW_CMD (C_KEY_COMMAND) {
    text[0]         = "Walk";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_SLOW";
    y               = 3940;
};

instance MENU_ITEM_KEY_SLOW (C_KEY_BINDING) {
    optionKey       = "keySlow";
    y               = 3940;
};

instance MENU_ITEM_KEY_SMOVE_CMD (C_KEY_COMMAND) {
    text[0]         = "Jump";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_SMOVE";
    y               = 4360;
};

instance MENU_ITEM_KEY_SMOVE (C_KEY_BINDING) {
    optionKey       = "keySMove";
    y               = 4360;
};

instance MENU_ITEM_KEY_WEAPON_CMD (C_KEY_COMMAND) {
    text[0]         = "Draw weapon";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_WEAPON";
    y               = 4780;
};

instance MENU_ITEM_KEY_WEAPON (C_KEY_BINDING) {
    optionKey       = "keyWeapon";
    y               = 4780;
};

instance MENU_ITEM_KEY_SNEAK_CMD (C_KEY_COMMAND) {
    text[0]         = "Sneak";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_SNEAK";
    y               = 5200;
};

instance MENU_ITEM_KEY_SNEAK (C_KEY_BINDING) {
    optionKey       = "keySneak";
    y               = 5200;
};

instance MENU_ITEM_KEY_LOOK_CMD (C_KEY_COMMAND) {
    text[0]         = "Look around";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_LOOK";
    y               = 5620;
};

instance MENU_ITEM_KEY_LOOK (C_KEY_BINDING) {
    optionKey       = "keyLook";
    y               = 5620;
};

// The keyboard's layout ([GAME] keyboardLayout, German or English): the names of the keys here
// and the letters typed. The engine keeps the choice in a temporary entry and writes the layout.
instance MENU_ITEM_CTRL_LAYOUT_LABEL (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    text[0]         = "Keyboard";
    text[1]         = "LEFT and RIGHT choose the keyboard: the key names and the letters typed.";
    x               = 300;
    y               = 6100;
    width           = 3400;
    height          = 450;
    flags           = IT_SELECTABLE | IT_ARROWS_TO_NEXT;
};

instance MENU_ITEM_CTRL_LAYOUT (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_CHOICE;
    text[0]         = "German|English";
    optionSection   = "INTERNAL";
    optionKey       = "keyboardLayoutIndex";
    x               = 3900;
    y               = 6100;
    width           = 2400;
    height          = 450;
    flags           = IT_TEMP_OPTION;
};

instance MENU_ITEM_CTRL_SETDEFAULT (C_KEY_COMMAND) {
    text[0]         = "Default keys";
    text[1]         = "Every key back to the default set.";
    actionArgs[0]   = "SETDEFAULT";
    x               = 200;
    y               = 6700;
    width           = 1600;
};

instance MENU_ITEM_CTRL_SETALTERNATIVE (C_KEY_COMMAND) {
    text[0]         = "Alternative keys";
    text[1]         = "Every key to the alternative set.";
    actionArgs[0]   = "SETALTERNATIVE";
    x               = 1850;
    y               = 6700;
    width           = 2100;
};

instance MENU_ITEM_CTRL_MORE (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    text[0]         = "More keys";
    text[1]         = "The keys of the screens and the fight.";
    x               = 4000;
    y               = 6700;
    width           = 1300;
    height          = 450;
    flags           = IT_SELECTABLE;
    actions[0]      = SEL_START_MENU;
    actionArgs[0]   = "MENU_OPT_CONTROLS_EXTKEYS";
};

instance MENU_ITEM_CTRL_APPLY (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    text[0]         = "Apply";
    text[1]         = "Takes the keys over.";
    x               = 5400;
    y               = 6700;
    width           = 900;
    height          = 450;
    flags           = IT_SELECTABLE;
    events[MENU_EV_EXECUTE] = MENU_CONTROLS_APPLY;
};

instance MENU_ITEM_CTRL_BACK (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    text[0]         = "Back";
    text[1]         = "Back; the keys are kept.";
    x               = 6400;
    y               = 6700;
    width           = 900;
    height          = 450;
    flags           = IT_SELECTABLE;
    actions[0]      = SEL_BACK;
};

instance MENU_OPT_CONTROLS_EXTKEYS (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    width           = 7000;
    height          = 7600;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_CTRLX_TITLE";
    items[1]        = "MENU_ITEM_KEY_LOOKFP_CMD";
    items[2]        = "MENU_ITEM_KEY_LOOKFP";
    items[3]        = "MENU_ITEM_KEY_END_CMD";
    items[4]        = "MENU_ITEM_KEY_END";
    items[5]        = "MENU_ITEM_KEY_INVENTORY_CMD";
    items[6]        = "MENU_ITEM_KEY_INVENTORY";
    items[7]        = "MENU_ITEM_KEY_SHOWSTATUS_CMD";
    items[8]        = "MENU_ITEM_KEY_SHOWSTATUS";
    items[9]        = "MENU_ITEM_KEY_SHOWLOG_CMD";
    items[10]       = "MENU_ITEM_KEY_SHOWLOG";
    items[11]       = "MENU_ITEM_KEY_SHOWMAP_CMD";
    items[12]       = "MENU_ITEM_KEY_SHOWMAP";
    items[13]       = "MENU_ITEM_KEY_ACTIONLEFT_CMD";
    items[14]       = "MENU_ITEM_KEY_ACTIONLEFT";
    items[15]       = "MENU_ITEM_KEY_ACTIONRIGHT_CMD";
    items[16]       = "MENU_ITEM_KEY_ACTIONRIGHT";
    items[17]       = "MENU_ITEM_KEY_PARADE_CMD";
    items[18]       = "MENU_ITEM_KEY_PARADE";
    items[19]       = "MENU_ITEM_KEY_LOCKTARGET_CMD";
    items[20]       = "MENU_ITEM_KEY_LOCKTARGET";
    items[21]       = "MENU_ITEM_KEY_POTION_CMD";
    items[22]       = "MENU_ITEM_KEY_POTION";
    items[23]       = "MENU_ITEM_KEY_HEAL_CMD";
    items[24]       = "MENU_ITEM_KEY_HEAL";
    items[25]       = "MENU_ITEM_CTRLX_SETDEFAULT";
    items[26]       = "MENU_ITEM_CTRLX_SETALTERNATIVE";
    items[27]      = "MENU_ITEM_CTRLX_APPLY";
    items[28]      = "MENU_ITEM_CTRLX_BACK";
    flags           = MENU_HIDE_CALLER | MENU_640X480 | MENU_CENTRED | MENU_INFO_LINE;
    defaultOutGame  = 1;
    defaultInGame   = 1;
};

instance MENU_ITEM_CTRLX_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "More keys";
    y               = 300;
    width           = 8192;
    height          = 800;
    flags           = IT_CENTRED;
};

instance MENU_ITEM_KEY_LOOKFP_CMD (C_KEY_COMMAND) {
    text[0]         = "First person";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_LOOKFP";
    y               = 1100;
};

instance MENU_ITEM_KEY_LOOKFP (C_KEY_BINDING) {
    optionKey       = "keyLookFP";
    y               = 1100;
};

instance MENU_ITEM_KEY_END_CMD (C_KEY_COMMAND) {
    text[0]         = "Menu";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_END";
    y               = 1550;
};

instance MENU_ITEM_KEY_END (C_KEY_BINDING) {
    optionKey       = "keyEnd";
    y               = 1550;
};

instance MENU_ITEM_KEY_INVENTORY_CMD (C_KEY_COMMAND) {
    text[0]         = "Inventory";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_INVENTORY";
    y               = 2000;
};

instance MENU_ITEM_KEY_INVENTORY (C_KEY_BINDING) {
    optionKey       = "keyInventory";
    y               = 2000;
};

instance MENU_ITEM_KEY_SHOWSTATUS_CMD (C_KEY_COMMAND) {
    text[0]         = "Status";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_SHOWSTATUS";
    y               = 2450;
};

instance MENU_ITEM_KEY_SHOWSTATUS (C_KEY_BINDING) {
    optionKey       = "keyShowStatus";
    y               = 2450;
};

instance MENU_ITEM_KEY_SHOWLOG_CMD (C_KEY_COMMAND) {
    text[0]         = "Journal";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_SHOWLOG";
    y               = 2900;
};

instance MENU_ITEM_KEY_SHOWLOG (C_KEY_BINDING) {
    optionKey       = "keyShowLog";
    y               = 2900;
};

instance MENU_ITEM_KEY_SHOWMAP_CMD (C_KEY_COMMAND) {
    text[0]         = "Map";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_SHOWMAP";
    y               = 3350;
};

instance MENU_ITEM_KEY_SHOWMAP (C_KEY_BINDING) {
    optionKey       = "keyShowMap";
    y               = 3350;
};

instance MENU_ITEM_KEY_ACTIONLEFT_CMD (C_KEY_COMMAND) {
    text[0]         = "Action left";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_ACTIONLEFT";
    y               = 3800;
};

instance MENU_ITEM_KEY_ACTIONLEFT (C_KEY_BINDING) {
    optionKey       = "keyActionLeft";
    y               = 3800;
};

instance MENU_ITEM_KEY_ACTIONRIGHT_CMD (C_KEY_COMMAND) {
    text[0]         = "Action right";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_ACTIONRIGHT";
    y               = 4250;
};

instance MENU_ITEM_KEY_ACTIONRIGHT (C_KEY_BINDING) {
    optionKey       = "keyActionRight";
    y               = 4250;
};

instance MENU_ITEM_KEY_PARADE_CMD (C_KEY_COMMAND) {
    text[0]         = "Parry";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_PARADE";
    y               = 4700;
};

instance MENU_ITEM_KEY_PARADE (C_KEY_BINDING) {
    optionKey       = "keyParade";
    y               = 4700;
};

instance MENU_ITEM_KEY_LOCKTARGET_CMD (C_KEY_COMMAND) {
    text[0]         = "Lock target";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_LOCKTARGET";
    y               = 5150;
};

instance MENU_ITEM_KEY_LOCKTARGET (C_KEY_BINDING) {
    optionKey       = "keyLockTarget";
    y               = 5150;
};

instance MENU_ITEM_KEY_POTION_CMD (C_KEY_COMMAND) {
    text[0]         = "Potion";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_POTION";
    y               = 5600;
};

instance MENU_ITEM_KEY_POTION (C_KEY_BINDING) {
    optionKey       = "keyPotion";
    y               = 5600;
};

instance MENU_ITEM_KEY_HEAL_CMD (C_KEY_COMMAND) {
    text[0]         = "Heal";
    actionArgs[0]   = "RUN MENU_ITEM_KEY_HEAL";
    y               = 6050;
};

instance MENU_ITEM_KEY_HEAL (C_KEY_BINDING) {
    optionKey       = "keyHeal";
    y               = 6050;
};

instance MENU_ITEM_CTRLX_SETDEFAULT (C_KEY_COMMAND) {
    text[0]         = "Default keys";
    text[1]         = "Every key back to the default set.";
    actionArgs[0]   = "SETDEFAULT";
    x               = 200;
    y               = 6700;
    width           = 1600;
};

instance MENU_ITEM_CTRLX_SETALTERNATIVE (C_KEY_COMMAND) {
    text[0]         = "Alternative keys";
    text[1]         = "Every key to the alternative set.";
    actionArgs[0]   = "SETALTERNATIVE";
    x               = 1850;
    y               = 6700;
    width           = 2100;
};

instance MENU_ITEM_CTRLX_APPLY (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    text[0]         = "Apply";
    text[1]         = "Takes the keys over.";
    x               = 5400;
    y               = 6700;
    width           = 900;
    height          = 450;
    flags           = IT_SELECTABLE;
    events[MENU_EV_EXECUTE] = MENU_CONTROLS_APPLY;
};

instance MENU_ITEM_CTRLX_BACK (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    text[0]         = "Back";
    text[1]         = "Back; the keys are kept.";
    x               = 6400;
    y               = 6700;
    width           = 900;
    height          = 450;
    flags           = IT_SELECTABLE;
    actions[0]      = SEL_BACK;
};
