// The options: one item of every kind that edits an entry of the options file, and the pages
// of the picture, the sound, the game, the controls and the performance. The labels pass LEFT
// and RIGHT on to the value beside them.

// Events of an item that the pages use: RETURN on it, and a choice being put on the screen.
const int       MENU_EV_EXECUTE     = 1;
const int       MENU_EV_INIT        = 6;

instance MENU_OPTIONS (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    width           = 6000;
    height          = 7000;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_OPT_TITLE";
    items[1]        = "MENU_ITEM_OPT_SOUND_LABEL";
    items[2]        = "MENU_ITEM_OPT_SOUND";
    items[3]        = "MENU_ITEM_OPT_BRIGHT_LABEL";
    items[4]        = "MENU_ITEM_OPT_BRIGHT";
    items[5]        = "MENU_ITEM_OPT_AMBIENT_LABEL";
    items[6]        = "MENU_ITEM_OPT_AMBIENT";
    items[7]        = "MENU_ITEM_OPT_MUSIC_LABEL";
    items[8]        = "MENU_ITEM_OPT_MUSIC";
    items[9]        = "MENU_ITEM_OPT_ENVMAP_LABEL";
    items[10]       = "MENU_ITEM_OPT_ENVMAP";
    items[11]       = "MENU_ITEM_OPT_VIDEO";
    items[12]       = "MENU_ITEM_OPT_AUDIO";
    items[13]       = "MENU_ITEM_OPT_GAME";
    items[14]       = "MENU_ITEM_OPT_CONTROLS";
    items[15]       = "MENU_ITEM_OPT_PERFORMANCE";
    items[16]       = "MENU_ITEM_OPT_BACK";
    flags           = MENU_HIDE_CALLER | MENU_640X480 | MENU_CENTRED | MENU_INFO_LINE;
    defaultOutGame  = 1;
    defaultInGame   = 1;
};

instance MENU_ITEM_OPT_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "Options";
    y               = 300;
    width           = 8192;
    height          = 800;
    flags           = IT_CENTRED;
};

prototype C_OPT_LABEL (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    x               = 500;
    width           = 3600;
    height          = 500;
    flags           = IT_SELECTABLE | IT_ARROWS_TO_NEXT;
};

prototype C_OPT_VALUE (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    x               = 4400;
    width           = 3200;
    height          = 500;
};

instance MENU_ITEM_OPT_SOUND_LABEL (C_OPT_LABEL) {
    text[0]         = "Sound volume";
    text[1]         = "LEFT and RIGHT change the volume of the sounds.";
    y               = 1400;
};

instance MENU_ITEM_OPT_SOUND (C_OPT_VALUE) {
    kind            = ITEM_SLIDER;
    picture         = "menu_slider_back.tga";
    userFloat[0]    = 10.0;
    userString[0]   = "menu_slider_pos.tga";
    optionSection   = "SOUND";
    optionKey       = "soundVolume";
    y               = 1400;
};

instance MENU_ITEM_OPT_BRIGHT_LABEL (C_OPT_LABEL) {
    text[0]         = "Brightness";
    text[1]         = "LEFT and RIGHT make the picture darker or brighter.";
    y               = 2300;
};

instance MENU_ITEM_OPT_BRIGHT (C_OPT_VALUE) {
    kind            = ITEM_SLIDER;
    picture         = "menu_slider_back.tga";
    userFloat[0]    = 10.0;
    userString[0]   = "menu_slider_pos.tga";
    optionSection   = "VIDEO";
    optionKey       = "zVidBrightness";
    y               = 2300;
};

instance MENU_ITEM_OPT_AMBIENT_LABEL (C_OPT_LABEL) {
    text[0]         = "Ambient objects";
    text[1]         = "SPACE switches the small objects of the world off and on.";
    y               = 3200;
};

instance MENU_ITEM_OPT_AMBIENT (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "off|on";
    optionSection   = "ENGINE";
    optionKey       = "zAmbientVobsEnabled";
    flags           = IT_QUALITY_OPTION;
    y               = 3200;
};

instance MENU_ITEM_OPT_MUSIC_LABEL (C_OPT_LABEL) {
    text[0]         = "Music";
    flags           = 0;
    y               = 4100;
};

// the cursor stands on the button itself, whose info line says what it does
instance MENU_ITEM_OPT_MUSIC (C_MENU_ITEM) {
    kind            = ITEM_BUTTON;
    text[1]         = "RETURN on the button switches the music off and on.";
    picture         = "menu_button_on.tga";
    userString[0]   = "menu_button_off.tga";
    optionSection   = "SOUND";
    optionKey       = "musicEnabled";
    x               = 4400;
    y               = 4000;
    width           = 600;
    height          = 600;
    flags           = IT_SELECTABLE;
    actions[0]      = SEL_START_ITEM;
    actionArgs[0]   = "MENU_ITEM_OPT_MUSIC";
};

instance MENU_ITEM_OPT_ENVMAP_LABEL (C_OPT_LABEL) {
    text[0]         = "Water reflection";
    text[1]         = "Whether water and shiny surfaces mirror the sky.";
    y               = 5000;
};

instance MENU_ITEM_OPT_ENVMAP (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "off|on";
    optionSection   = "ENGINE";
    optionKey       = "zEnvMappingEnabled";
    y               = 5000;
};

// The pages, in a row above Back.
prototype C_OPT_PAGE (C_MENU_ITEM) {
    font            = MENU_FONT_SMALL;
    kind            = ITEM_TEXT;
    y               = 5800;
    width           = 1500;
    height          = 500;
    flags           = IT_SELECTABLE;
    actions[0]      = SEL_START_MENU;
};

instance MENU_ITEM_OPT_VIDEO (C_OPT_PAGE) {
    text[0]         = "Picture";
    text[1]         = "Screen resolution, device and brightness.";
    x               = 500;
    actionArgs[0]   = "MENU_OPT_VIDEO";
};

instance MENU_ITEM_OPT_AUDIO (C_OPT_PAGE) {
    text[0]         = "Sound";
    text[1]         = "Volumes, music and the sound device.";
    x               = 2000;
    actionArgs[0]   = "MENU_OPT_AUDIO";
};

instance MENU_ITEM_OPT_GAME (C_OPT_PAGE) {
    text[0]         = "Game";
    text[1]         = "Subtitles, blood, mouse and camera.";
    x               = 3500;
    actionArgs[0]   = "MENU_OPT_GAME";
};

instance MENU_ITEM_OPT_CONTROLS (C_OPT_PAGE) {
    text[0]         = "Controls";
    text[1]         = "The keys of the game.";
    x               = 5000;
    actionArgs[0]   = "MENU_OPT_CONTROLS";
};

instance MENU_ITEM_OPT_PERFORMANCE (C_OPT_PAGE) {
    text[0]         = "Speed";
    text[1]         = "Detail and sight against speed.";
    x               = 6500;
    actionArgs[0]   = "MENU_OPT_PERFORMANCE";
};

instance MENU_ITEM_OPT_BACK (C_MENU_ENTRY) {
    text[0]         = "Back";
    text[1]         = "Back to the main menu.";
    y               = 6600;
    actions[0]      = SEL_BACK;
};
