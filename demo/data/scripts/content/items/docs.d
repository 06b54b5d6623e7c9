// Documents: the map of the demo level, which the map key opens while the hero carries it, and
// a traveller's letter. Both are read with the humans' MAP moves; using one shows its pages.

func void Use_Map_Demo_Level() {
    var int nDocID;
    nDocID = Doc_CreateMap();
    Doc_SetPages(nDocID, 1);
    Doc_SetPage(nDocID, 0, "DEMO_MAP.TGA", 0);
    // the picture's world rectangle (make_map_art.py's MAP_LEFT .. MAP_BOTTOM): the field of
    // 4000 x 4000 with its wall and a margin, north (+z) up
    Doc_SetLevel(nDocID, "DEMO_LEVEL.YRV");
    Doc_SetLevelCoords(nDocID, -2200, 2200, 2200, -2200);
    Doc_Show(nDocID);
};

func void Use_Letter_Traveller() {
    var int nDocID;
    nDocID = Doc_Create();
    Doc_SetPages(nDocID, 1);
    Doc_SetPage(nDocID, 0, "DEMO_LETTER.TGA", 0);
    Doc_SetFont(nDocID, -1, TEXT_FONT_DEFAULT);
    Doc_SetMargins(nDocID, -1, 30, 40, 30, 40, 1);
    Doc_PrintLines(nDocID, 0, "To whoever walks this way,");
    Doc_PrintLine(nDocID, 0, "");
    Doc_PrintLines(nDocID, 0, "the farmer Aldo pays fairly for a helping hand. The barn beyond the track is locked, but a lock pick opens more than one door. Mind what lives in its loft.");
    Doc_PrintLine(nDocID, 0, "");
    Doc_PrintLine(nDocID, 0, "A traveller");
    Doc_Show(nDocID);
};

instance ITWR_MAP_DEMO_LEVEL (C_ITEM) {
    name               = "Map of the valley";
    mainflag           = ITEM_KAT_DOCS;
    flags              = 0;
    material           = MAT_LEATHER;
    value              = 15;
    visual             = "ITWR_MAP.3DS";
    schemeName         = "MAP";
    stateEffectFunc[0] = Use_Map_Demo_Level;
    description        = "A map of the valley.";
    text[5]            = NAME_VALUE;
    count[5]           = value;
};

instance ITWR_LETTER_TRAVELLER (C_ITEM) {
    name               = "Letter";
    mainflag           = ITEM_KAT_DOCS;
    flags              = 0;
    material           = MAT_LEATHER;
    value              = 0;
    visual             = "ITWR_LETTER.3DS";
    schemeName         = "MAP";
    stateEffectFunc[0] = Use_Letter_Traveller;
    description        = "A traveller's letter.";
};
