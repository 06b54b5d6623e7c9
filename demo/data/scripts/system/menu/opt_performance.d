// Speed: a preset for this machine (custom keeps the values below), or the detail of
// textures and models and the sight range one by one.

instance MENU_OPT_PERFORMANCE (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    width           = 6000;
    height          = 7000;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_PERF_TITLE";
    items[1]        = "MENU_ITEM_PERF_QUALITY_LABEL";
    items[2]        = "MENU_ITEM_PERF_QUALITY";
    items[3]        = "MENU_ITEM_PERF_SIGHT_LABEL";
    items[4]        = "MENU_ITEM_PERF_SIGHT";
    items[5]        = "MENU_ITEM_PERF_TEXDETAIL_LABEL";
    items[6]        = "MENU_ITEM_PERF_TEXDETAIL";
    items[7]        = "MENU_ITEM_PERF_MODELDETAIL_LABEL";
    items[8]        = "MENU_ITEM_PERF_MODELDETAIL";
    items[9]        = "MENU_ITEM_PERF_APPLY";
    items[10]       = "MENU_ITEM_PERF_BACK";
    flags           = MENU_HIDE_CALLER | MENU_640X480 | MENU_CENTRED | MENU_INFO_LINE;
    defaultOutGame  = 1;
    defaultInGame   = 1;
};

func int MENU_PERFORMANCE_APPLY() {
    Apply_Options_Performance();
    return 0;
};

instance MENU_ITEM_PERF_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "Speed";
    y               = 300;
    width           = 8192;
    height          = 800;
    flags           = IT_CENTRED;
};

instance MENU_ITEM_PERF_QUALITY_LABEL (C_OPT_LABEL) {
    text[0]         = "Preset";
    text[1]         = "Apply sets the values of the chosen preset.";
    y               = 1300;
};

instance MENU_ITEM_PERF_QUALITY (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "custom|fast|balanced|beautiful";
    optionSection   = "INTERNAL";
    optionKey       = "perfQualityIndex";
    y               = 1300;
};

instance MENU_ITEM_PERF_SIGHT_LABEL (C_OPT_LABEL) {
    text[0]         = "Sight";
    text[1]         = "How far the world is drawn.";
    y               = 2000;
};

instance MENU_ITEM_PERF_SIGHT (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "20%|40%|60%|80%|100%|120%|140%|160%|180%|200%|220%|240%|260%|280%|300%";
    optionSection   = "PERFORMANCE";
    optionKey       = "sightValue";
    flags           = IT_QUALITY_OPTION;
    y               = 2000;
};

instance MENU_ITEM_PERF_TEXDETAIL_LABEL (C_OPT_LABEL) {
    text[0]         = "Texture detail";
    text[1]         = "LEFT and RIGHT change the size of the textures.";
    y               = 2700;
};

instance MENU_ITEM_PERF_TEXDETAIL (C_OPT_VALUE) {
    kind            = ITEM_SLIDER;
    picture         = "menu_slider_back.tga";
    userFloat[0]    = 10.0;
    userString[0]   = "menu_slider_pos.tga";
    optionSection   = "INTERNAL";
    optionKey       = "texDetailIndex";
    flags           = IT_QUALITY_OPTION;
    y               = 2700;
};

instance MENU_ITEM_PERF_MODELDETAIL_LABEL (C_OPT_LABEL) {
    text[0]         = "Model detail";
    text[1]         = "LEFT and RIGHT change the detail of figures and objects.";
    y               = 3400;
};

instance MENU_ITEM_PERF_MODELDETAIL (C_OPT_VALUE) {
    kind            = ITEM_SLIDER;
    picture         = "menu_slider_back.tga";
    userFloat[0]    = 10.0;
    userString[0]   = "menu_slider_pos.tga";
    optionSection   = "PERFORMANCE";
    optionKey       = "modelDetail";
    flags           = IT_QUALITY_OPTION;
    y               = 3400;
};

instance MENU_ITEM_PERF_APPLY (C_MENU_ENTRY) {
    font            = MENU_FONT_SMALL;
    text[0]         = "Apply";
    text[1]         = "Takes the settings of this page over.";
    y               = 6000;
    height          = 500;
    events[MENU_EV_EXECUTE] = MENU_PERFORMANCE_APPLY;
};

instance MENU_ITEM_PERF_BACK (C_MENU_ENTRY) {
    font            = MENU_FONT_SMALL;
    text[0]         = "Back";
    text[1]         = "Back to the options.";
    y               = 6600;
    height          = 500;
    actions[0]      = SEL_BACK;
};
