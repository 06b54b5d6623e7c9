// The demo's music. A music zone named with two prefixes and a place (such as MZ_DEMO_FARM)
// plays PLACE_DAY_ or PLACE_NGT_ and STD (calm), THR (threatened) or FGT (fighting);
// PLACE_DAY_ENT greets the hero the first time by day. The segments and their streams are made
// by data/music/make_demo_music.py.

instance musicSysConfig (C_MUSICSYS_CFG) {
    volume              = 0.8;
    bitResolution       = 16;
    globalReverbEnabled = 1;
    sampleRate          = 22050;
    numChannels         = 32;
    reverbBufferSize    = 4;
};

// ---- the menus ----
instance SYS_MENU (C_MUSICTHEME_DEF)     { file = "menu.sgt"; transType = 1; transSubType = 1; };

// ---- the farm ----
instance FARM_DAY_STD (C_MUSICTHEME_DEF) { file = "farm_day.sgt"; };
instance FARM_DAY_THR (C_MUSICTHEME_DEF) { file = "farm_threat.sgt"; transType = 3; transSubType = 2; };
instance FARM_DAY_FGT (C_MUSICTHEME_DEF) { file = "farm_fight.sgt"; transType = 4; transSubType = 2; reverbMix = -20.0; };
instance FARM_DAY_ENT (C_MUSICTHEME_DEF) { file = "farm_enter.sgt"; transType = 5; };
instance FARM_NGT_STD (C_MUSICTHEME_DEF) { file = "farm_night.sgt"; reverbMix = -6.0; reverbTime = 5000.0; };
instance FARM_NGT_THR (C_MUSICTHEME_DEF) { file = "farm_threat.sgt"; transType = 3; transSubType = 2; };
instance FARM_NGT_FGT (C_MUSICTHEME_DEF) { file = "farm_fight.sgt"; transType = 4; transSubType = 2; };

// ---- where no zone has music of its own ----
instance DEFAULT_DAY_STD (C_MUSICTHEME_DEF) { file = "default.sgt"; };
instance DEFAULT_NGT_STD (C_MUSICTHEME_DEF) { file = "default.sgt"; reverbMix = -6.0; };

// ---- jingles ----
instance JINGLELEARNTALENT (C_MUSICJINGLE) { name = "TALENT"; loop = 0; vol = 1.0; transSubType = 2; };
