// The demo's sound effects. An instance NAME may bring alternatives NAME_A1, NAME_A2, ...
// (one of them plays at random); voices NAME_V0, NAME_V1, ... (each with its own alternatives
// NAME_V0_A1, ...) are chosen by who speaks. The waves are made by
// data/sound/make_demo_sounds.py.

instance sndSysConfig (C_SNDSYS_CFG) {
    volume          = 1.0;
    bitResolution   = 16;
    sampleRate      = 44100;
    useStereo       = 1;
    numSFXChannels  = 32;
    used3DProviderName = "Miles Fast";
};

// ---- the menus ----
instance MENU_BROWSE (C_SFX_DEF)    { file = "menu_browse.wav"; vol = 90;  reverbLevel = 0.0; };
instance MENU_SELECT (C_SFX_DEF)    { file = "menu_select.wav"; vol = 110; reverbLevel = 0.0; };
instance MENU_ESC (C_SFX_DEF)       { file = "menu_esc.wav";    vol = 110; reverbLevel = 0.0; };
instance MENU_APPLY (C_SFX_DEF)     { file = "menu_apply.wav";  vol = 110; reverbLevel = 0.0; };
instance GAMESTART (C_SFX_DEF)      { file = "gamestart.wav";   vol = 120; reverbLevel = 0.0; };
instance NEWGAME (C_SFX_DEF)        { file = "newgame.wav";     vol = 120; reverbLevel = 0.0; };

// ---- the world ----
// a footstep with two alternatives, each play a little higher or lower
instance STEP (C_SFX_DEF)           { file = "step_1.wav"; vol = 100; pitchVar = 1.5; };
instance STEP_A1 (C_SFX_DEF)        { file = "step_2.wav"; vol = 100; pitchVar = 1.5; };
instance STEP_A2 (C_SFX_DEF)        { file = "step_3.wav"; vol = 100; pitchVar = 1.5; };
instance DOOR_OPEN (C_SFX_DEF)      { file = "door_open.wav"; vol = 110; };
// the inventory screens open and close
instance INV_OPEN (C_SFX_DEF)       { file = "inv_open.wav"; vol = 90; };
instance INV_CLOSE (C_SFX_DEF)      { file = "inv_close.wav"; vol = 90; };
// a greeting in two voices, the first with an alternative
instance GREET_V0 (C_SFX_DEF)       { file = "greet_v0.wav"; };
instance GREET_V0_A1 (C_SFX_DEF)    { file = "greet_v0_a1.wav"; };
instance GREET_V1 (C_SFX_DEF)       { file = "greet_v1.wav"; pitchOff = -2.0; };

// ---- the weather and the barrier ----
instance RAIN_01 (C_SFX_DEF)        { file = "rain_01.wav"; loop = 1; vol = 100; };
instance SNOW_01 (C_SFX_DEF)        { file = "snow_01.wav"; loop = 1; vol = 80; };
// the barrier's thunder (an ADPCM wave)
instance MFX_BARRIERE_SHOOT (C_SFX_DEF) { file = "thunder.wav"; vol = 127; reverbLevel = 1.0; };

// ---- the characters' cries by voice, as the damage road names them: SVM_<voice>_AARGH with its
// variants _1, _2, ... for pain, SVM_<voice>_DEAD for a killing hit. The waves are made by
// data/sound/make_demo_cries.py.

// voice 3 (the farmer)
instance SVM_3_AARGH (C_SFX_DEF)    { file = "svm_3_aargh.wav";   vol = 110; };
instance SVM_3_AARGH_1 (C_SFX_DEF)  { file = "svm_3_aargh_1.wav"; vol = 110; };
instance SVM_3_AARGH_2 (C_SFX_DEF)  { file = "svm_3_aargh_2.wav"; vol = 110; };
instance SVM_3_AARGH_3 (C_SFX_DEF)  { file = "svm_3_aargh_3.wav"; vol = 110; };
instance SVM_3_DEAD (C_SFX_DEF)     { file = "svm_3_dead.wav";    vol = 120; };

// voice 15 (the hero)
instance SVM_15_AARGH (C_SFX_DEF)   { file = "svm_15_aargh.wav";   vol = 110; };
instance SVM_15_AARGH_1 (C_SFX_DEF) { file = "svm_15_aargh_1.wav"; vol = 110; };
instance SVM_15_AARGH_2 (C_SFX_DEF) { file = "svm_15_aargh_2.wav"; vol = 110; };
instance SVM_15_AARGH_3 (C_SFX_DEF) { file = "svm_15_aargh_3.wav"; vol = 110; };
instance SVM_15_DEAD (C_SFX_DEF)    { file = "svm_15_dead.wav";    vol = 120; };

// voice 2 (the shepherd, the archer)
instance SVM_2_AARGH (C_SFX_DEF)    { file = "svm_2_aargh.wav";   vol = 110; };
instance SVM_2_AARGH_1 (C_SFX_DEF)  { file = "svm_2_aargh_1.wav"; vol = 110; };
instance SVM_2_AARGH_2 (C_SFX_DEF)  { file = "svm_2_aargh_2.wav"; vol = 110; };
instance SVM_2_AARGH_3 (C_SFX_DEF)  { file = "svm_2_aargh_3.wav"; vol = 110; };
instance SVM_2_DEAD (C_SFX_DEF)     { file = "svm_2_dead.wav";    vol = 120; };

// voice 4 (the fighter)
instance SVM_4_AARGH (C_SFX_DEF)    { file = "svm_4_aargh.wav";   vol = 110; };
instance SVM_4_AARGH_1 (C_SFX_DEF)  { file = "svm_4_aargh_1.wav"; vol = 110; };
instance SVM_4_AARGH_2 (C_SFX_DEF)  { file = "svm_4_aargh_2.wav"; vol = 110; };
instance SVM_4_AARGH_3 (C_SFX_DEF)  { file = "svm_4_aargh_3.wav"; vol = 110; };
instance SVM_4_DEAD (C_SFX_DEF)     { file = "svm_4_dead.wav";    vol = 120; };

// voice 0 (the crawler)
instance SVM_0_AARGH (C_SFX_DEF)    { file = "svm_0_aargh.wav";    vol = 100; };
instance SVM_0_AARGH_1 (C_SFX_DEF)  { file = "svm_0_aargh_1.wav";  vol = 100; };
instance SVM_0_AARGH_2 (C_SFX_DEF)  { file = "svm_0_aargh_2.wav";  vol = 100; };
instance SVM_0_AARGH_3 (C_SFX_DEF)  { file = "svm_0_aargh_3.wav";  vol = 100; };
instance SVM_0_DEAD (C_SFX_DEF)     { file = "svm_0_dead.wav";     vol = 110; };

// ---- the key-help panel (its waves are made by data/sound/make_console_sounds.py) ----
instance HELP_ON (C_SFX_DEF)        { file = "help_on.wav";  vol = 100; reverbLevel = 0.0; };
instance HELP_OFF (C_SFX_DEF)       { file = "help_off.wav"; vol = 100; reverbLevel = 0.0; };
