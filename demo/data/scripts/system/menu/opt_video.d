// The picture: the 3D device and the screen resolution, filled by the engine with what this
// machine offers, and the gamma sliders. Apply switches to the chosen resolution.

instance MENU_OPT_VIDEO (C_MENU) {
    background      = "menu_back.tga|menu_back_ingame.tga";
    width           = 6000;
    height          = 7000;
    alpha           = 255;
    timerMs         = 1000;
    items[0]        = "MENU_ITEM_VID_TITLE";
    items[1]        = "MENU_ITEM_VID_DEVICE_LABEL";
    items[2]        = "MENUITEM_VID_DEVICE_CHOICE";
    items[3]        = "MENU_ITEM_VID_RESOLUTION_LABEL";
    items[4]        = "MENUITEM_VID_RESOLUTION_CHOICE";
    items[5]        = "MENU_ITEM_VID_BRIGHTNESS_LABEL";
    items[6]        = "MENU_ITEM_VID_BRIGHTNESS";
    items[7]        = "MENU_ITEM_VID_CONTRAST_LABEL";
    items[8]        = "MENU_ITEM_VID_CONTRAST";
    items[9]        = "MENU_ITEM_VID_GAMMA_LABEL";
    items[10]       = "MENU_ITEM_VID_GAMMA";
    items[11]       = "MENU_ITEM_VID_APPLY";
    items[12]       = "MENU_ITEM_VID_BACK";
    flags           = MENU_HIDE_CALLER | MENU_640X480 | MENU_CENTRED | MENU_INFO_LINE;
    defaultOutGame  = 1;
    defaultInGame   = 1;
};

// The device box comes first on the page: filling both boxes there lets the resolution box
// find its whole list when it is put on the screen.
func int MENU_VIDEO_FILL() {
    Update_ChoiceBox("MENUITEM_VID_DEVICE_CHOICE");
    Update_ChoiceBox("MENUITEM_VID_RESOLUTION_CHOICE");
    return 0;
};

func int MENU_VIDEO_APPLY() {
    Apply_Options_Video();
    return 0;
};

instance MENU_ITEM_VID_TITLE (C_MENU_LABEL) {
    font            = MENU_FONT;
    text[0]         = "Picture";
    y               = 300;
    width           = 8192;
    height          = 800;
    flags           = IT_CENTRED;
};

// A device's name is long ("llvmpipe (LLVM 15.0.6, 256 bits)"): its box takes the row from
// just past the short label to the page's edge.
instance MENU_ITEM_VID_DEVICE_LABEL (C_OPT_LABEL) {
    text[0]         = "Device";
    text[1]         = "The graphics device that draws the game.";
    width           = 1500;
    y               = 1300;
};

instance MENUITEM_VID_DEVICE_CHOICE (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "---";
    optionSection   = "VIDEO";
    optionKey       = "zVidDevice";
    events[MENU_EV_INIT] = MENU_VIDEO_FILL;
    x               = 2100;
    width           = 5900;
    y               = 1300;
};

instance MENU_ITEM_VID_RESOLUTION_LABEL (C_OPT_LABEL) {
    text[0]         = "Resolution";
    text[1]         = "Width, height and colour depth of the screen.";
    y               = 2000;
};

instance MENUITEM_VID_RESOLUTION_CHOICE (C_OPT_VALUE) {
    kind            = ITEM_CHOICE;
    text[0]         = "---";
    optionSection   = "INTERNAL";
    optionKey       = "vidResIndex";
    y               = 2000;
};

instance MENU_ITEM_VID_BRIGHTNESS_LABEL (C_OPT_LABEL) {
    text[0]         = "Brightness";
    text[1]         = "LEFT and RIGHT make the picture darker or brighter.";
    y               = 2700;
};

instance MENU_ITEM_VID_BRIGHTNESS (C_OPT_VALUE) {
    kind            = ITEM_SLIDER;
    picture         = "menu_slider_back.tga";
    userFloat[0]    = 10.0;
    userString[0]   = "menu_slider_pos.tga";
    optionSection   = "VIDEO";
    optionKey       = "zVidBrightness";
    y               = 2700;
};

instance MENU_ITEM_VID_CONTRAST_LABEL (C_OPT_LABEL) {
    text[0]         = "Contrast";
    text[1]         = "LEFT and RIGHT change the contrast.";
    y               = 3400;
};

instance MENU_ITEM_VID_CONTRAST (C_OPT_VALUE) {
    kind            = ITEM_SLIDER;
    picture         = "menu_slider_back.tga";
    userFloat[0]    = 10.0;
    userString[0]   = "menu_slider_pos.tga";
    optionSection   = "VIDEO";
    optionKey       = "zVidContrast";
    y               = 3400;
};

instance MENU_ITEM_VID_GAMMA_LABEL (C_OPT_LABEL) {
    text[0]         = "Gamma";
    text[1]         = "LEFT and RIGHT change the gamma of the picture.";
    y               = 4100;
};

instance MENU_ITEM_VID_GAMMA (C_OPT_VALUE) {
    kind            = ITEM_SLIDER;
    picture         = "menu_slider_back.tga";
    userFloat[0]    = 10.0;
    userString[0]   = "menu_slider_pos.tga";
    optionSection   = "VIDEO";
    optionKey       = "zVidGamma";
    y               = 4100;
};

instance MENU_ITEM_VID_APPLY (C_MENU_ENTRY) {
    font            = MENU_FONT_SMALL;
    text[0]         = "Apply";
    text[1]         = "Takes the settings of this page over.";
    y               = 6000;
    height          = 500;
    events[MENU_EV_EXECUTE] = MENU_VIDEO_APPLY;
};

instance MENU_ITEM_VID_BACK (C_MENU_ENTRY) {
    font            = MENU_FONT_SMALL;
    text[0]         = "Back";
    text[1]         = "Back to the options.";
    y               = 6600;
    height          = 500;
    actions[0]      = SEL_BACK;
};
