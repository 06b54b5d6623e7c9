// The sound: volumes, the music switch, the 3D sound provider (filled by the engine where the
// sound system offers a choice) and the speakers.

instance MENU_OPT_AUDIO (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    width           = 6000;
    height          = 7000;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_AUDIO_TITLE";
    items[1]        = "MENU_ITEM_AUDIO_SFXVOL_LABEL";
    items[2]        = "MENU_ITEM_AUDIO_SFXVOL";
    items[3]        = "MENU_ITEM_AUDIO_MUSICVOL_LABEL";
    items[4]        = "MENU_ITEM_AUDIO_MUSICVOL";
    items[5]        = "MENU_ITEM_AUDIO_MUSIC_LABEL";
    items[6]        = "MENU_ITEM_AUDIO_MUSIC";
    items[7]        = "MENU_ITEM_AUDIO_PROVIDER_LABEL";
    items[8]        = "MENUITEM_AUDIO_PROVIDER_CHOICE";
    items[9]        = "MENU_ITEM_AUDIO_SPEAKER_LABEL";
    items[10]       = "MENU_ITEM_AUDIO_SPEAKER";
    items[11]       = "MENU_ITEM_AUDIO_APPLY";
    items[12]       = "MENU_ITEM_AUDIO_BACK";
    flags           = MENU_HIDE_CALLER | MENU_640X480 | MENU_CENTRED | MENU_INFO_LINE;
    defaultOutGame  = 1;
    defaultInGame   = 1;
};

func int MENU_AUDIO_FILL() {
    Update_ChoiceBox("MENUITEM_AUDIO_PROVIDER_CHOICE");
    return 0;
};

func int MENU_AUDIO_APPLY() {
    Apply_Options_Audio();
    return 0;
};

instance MENU_ITEM_AUDIO_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "Sound";
    y               = 300;
    width           = 8192;
    height          = 800;
    flags           = IT_CENTRED;
};

instance MENU_ITEM_AUDIO_SFXVOL_LABEL (C_OPT_LABEL) {
    text[0]         = "Sound volume";
    text[1]         = "LEFT and RIGHT change the volume of the sounds.";
    y               = 1300;
};

instance MENU_ITEM_AUDIO_SFXVOL (C_OPT_VALUE) {
    kind            = ITEM_SLIDER;
    picture         = "menu_slider_back.tga";
    userFloat[0]    = 10.0;
    userString[0]   = "menu_slider_pos.tga";
    optionSection   = "SOUND";
    optionKey       = "soundVolume";
    y               = 1300;
};

instance MENU_ITEM_AUDIO_MUSICVOL_LABEL (C_OPT_LABEL) {
    text[0]         = "Music volume";
    text[1]         = "LEFT and RIGHT change the volume of the music.";
    y               = 2000;
};

instance MENU_ITEM_AUDIO_MUSICVOL (C_OPT_VALUE) {
    kind            = ITEM_SLIDER;
    picture         = "menu_slider_back.tga";
    userFloat[0]    = 10.0;
    userString[0]   = "menu_slider_pos.tga";
    optionSection   = "SOUND";
    optionKey       = "musicVolume";
    y               = 2000;
};

instance MENU_ITEM_AUDIO_MUSIC_LABEL (C_OPT_LABEL) {
    text[0]         = "Music";
    text[1]         = "Music on or off.";
    y               = 2700;
};

instance MENU_ITEM_AUDIO_MUSIC (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "off|on";
    optionSection   = "SOUND";
    optionKey       = "musicEnabled";
    flags           = IT_QUALITY_OPTION;
    y               = 2700;
};

instance MENU_ITEM_AUDIO_PROVIDER_LABEL (C_OPT_LABEL) {
    text[0]         = "3D sound";
    text[1]         = "The device that places the sounds in the room.";
    y               = 3400;
};

instance MENUITEM_AUDIO_PROVIDER_CHOICE (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "---";
    optionSection   = "INTERNAL";
    optionKey       = "soundProviderIndex";
    events[MENU_EV_INIT] = MENU_AUDIO_FILL;
    y               = 3400;
};

instance MENU_ITEM_AUDIO_SPEAKER_LABEL (C_OPT_LABEL) {
    text[0]         = "Speakers";
    text[1]         = "What the sound comes out of.";
    y               = 4100;
};

instance MENU_ITEM_AUDIO_SPEAKER (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "two speakers|headphones|surround|four speakers";
    optionSection   = "INTERNAL";
    optionKey       = "soundSpeakerIndex";
    y               = 4100;
};

instance MENU_ITEM_AUDIO_APPLY (C_MENU_ENTRY) {
    font            = MENU_FONT_SMALL;
    text[0]         = "Apply";
    text[1]         = "Takes the settings of this page over.";
    y               = 6000;
    height          = 500;
    events[MENU_EV_EXECUTE] = MENU_AUDIO_APPLY;
};

instance MENU_ITEM_AUDIO_BACK (C_MENU_ENTRY) {
    font            = MENU_FONT_SMALL;
    text[0]         = "Back";
    text[1]         = "Back to the options.";
    y               = 6600;
    height          = 500;
    actions[0]      = SEL_BACK;
};
