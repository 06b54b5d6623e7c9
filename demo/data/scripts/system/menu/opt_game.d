// The game: subtitles, blood, rain and snow, the mouse and the camera.

instance MENU_OPT_GAME (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    width           = 6000;
    height          = 7000;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_GAME_TITLE";
    items[1]        = "MENU_ITEM_GAME_SUBTITLES_LABEL";
    items[2]        = "MENU_ITEM_GAME_SUBTITLES";
    items[3]        = "MENU_ITEM_GAME_BLOOD_LABEL";
    items[4]        = "MENU_ITEM_GAME_BLOOD";
    items[5]        = "MENU_ITEM_GAME_SKY_LABEL";
    items[6]        = "MENU_ITEM_GAME_SKY";
    items[7]        = "MENU_ITEM_GAME_MOUSE_LABEL";
    items[8]        = "MENU_ITEM_GAME_MOUSE";
    items[9]        = "MENU_ITEM_GAME_MOUSESENS_LABEL";
    items[10]       = "MENU_ITEM_GAME_MOUSESENS";
    items[11]       = "MENU_ITEM_GAME_LOOKINV_LABEL";
    items[12]       = "MENU_ITEM_GAME_LOOKINV";
    items[13]       = "MENU_ITEM_GAME_APPLY";
    items[14]       = "MENU_ITEM_GAME_BACK";
    flags           = MENU_HIDE_CALLER | MENU_640X480 | MENU_CENTRED | MENU_INFO_LINE;
    defaultOutGame  = 1;
    defaultInGame   = 1;
};

func int MENU_GAME_APPLY() {
    Apply_Options_Game();
    return 0;
};

instance MENU_ITEM_GAME_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "Game";
    y               = 300;
    width           = 8192;
    height          = 800;
    flags           = IT_CENTRED;
};

instance MENU_ITEM_GAME_SUBTITLES_LABEL (C_OPT_LABEL) {
    text[0]         = "Subtitles";
    text[1]         = "The spoken lines as text.";
    y               = 1300;
};

instance MENU_ITEM_GAME_SUBTITLES (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "off|on";
    optionSection   = "GAME";
    optionKey       = "subTitles";
    y               = 1300;
};

instance MENU_ITEM_GAME_BLOOD_LABEL (C_OPT_LABEL) {
    text[0]         = "Blood";
    text[1]         = "How much blood a hit shows.";
    y               = 2000;
};

instance MENU_ITEM_GAME_BLOOD (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "none|little|normal|much";
    optionSection   = "GAME";
    optionKey       = "bloodDetail";
    y               = 2000;
};

instance MENU_ITEM_GAME_SKY_LABEL (C_OPT_LABEL) {
    text[0]         = "Weather";
    text[1]         = "Rain, snow and lightning.";
    y               = 2700;
};

instance MENU_ITEM_GAME_SKY (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "off|on";
    optionSection   = "GAME";
    optionKey       = "skyEffects";
    y               = 2700;
};

instance MENU_ITEM_GAME_MOUSE_LABEL (C_OPT_LABEL) {
    text[0]         = "Mouse";
    text[1]         = "Steer with the mouse.";
    y               = 3400;
};

instance MENU_ITEM_GAME_MOUSE (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "off|on";
    optionSection   = "GAME";
    optionKey       = "enableMouse";
    y               = 3400;
};

instance MENU_ITEM_GAME_MOUSESENS_LABEL (C_OPT_LABEL) {
    text[0]         = "Mouse speed";
    text[1]         = "LEFT and RIGHT change how fast the mouse turns.";
    y               = 4100;
};

instance MENU_ITEM_GAME_MOUSESENS (C_OPT_VALUE) {
    kind            = ITEM_SLIDER;
    picture         = "menu_slider_back.tga";
    userFloat[0]    = 10.0;
    userString[0]   = "menu_slider_pos.tga";
    optionSection   = "GAME";
    optionKey       = "mouseSensitivity";
    y               = 4100;
};

instance MENU_ITEM_GAME_LOOKINV_LABEL (C_OPT_LABEL) {
    text[0]         = "Look around";
    text[1]         = "Which way the camera turns when you look around.";
    y               = 4800;
};

instance MENU_ITEM_GAME_LOOKINV (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "normal|inverted";
    optionSection   = "GAME";
    optionKey       = "camLookaroundInverse";
    y               = 4800;
};

instance MENU_ITEM_GAME_APPLY (C_MENU_ENTRY) {
    font            = MENU_FONT_SMALL;
    text[0]         = "Apply";
    text[1]         = "Takes the settings of this page over.";
    y               = 6000;
    height          = 500;
    events[MENU_EV_EXECUTE] = MENU_GAME_APPLY;
};

instance MENU_ITEM_GAME_BACK (C_MENU_ENTRY) {
    font            = MENU_FONT_SMALL;
    text[0]         = "Back";
    text[1]         = "Back to the options.";
    y               = 6600;
    height          = 500;
    actions[0]      = SEL_BACK;
};
