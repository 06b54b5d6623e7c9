// The demo's particle presets.

instance DEMO_FIRE (C_PARTICLEFX) {
    ppsValue = 60;
    ppsIsLooping = 1;
    shpType_S = "CIRCLE";
    shpFOR_S = "object";
    shpDim_S = "18";
    shpIsVolume = 1;
    dirMode_S = "DIR";
    dirFOR_S = "object";
    dirAngleElev = 90;
    dirAngleHeadVar = 180;
    dirAngleElevVar = 12;
    velAvg = 0.09;
    velVar = 0.03;
    lspPartAvg = 900;
    lspPartVar = 250;
    flyGravity_S = "0 0.00004 0";
    visName_S = "DEMO_PFX_FIRE.TGA";
    visOrientation_S = "NONE";
    visIsQuadPoly = 1;
    visTexColorStart_S = "255 200 90";
    visTexColorEnd_S = "255 60 10";
    visSizeStart_S = "14 14";
    visSizeEndScale = 0.4;
    visAlphaFunc_S = "ADD";
    visAlphaStart = 255;
    visAlphaEnd = 0;
};

instance DEMO_SMOKE (C_PARTICLEFX) {
    ppsValue = 12;
    ppsIsLooping = 1;
    shpType_S = "SPHERE";
    shpDim_S = "10";
    shpIsVolume = 1;
    shpOffsetVec_S = "0 40 0";
    dirMode_S = "DIR";
    dirAngleElev = 90;
    dirAngleHeadVar = 180;
    dirAngleElevVar = 20;
    velAvg = 0.04;
    velVar = 0.01;
    lspPartAvg = 3000;
    lspPartVar = 600;
    visName_S = "DEMO_PFX_SMOKE.TGA";
    visOrientation_S = "NONE";
    visIsQuadPoly = 1;
    visTexColorStart_S = "90 90 90";
    visTexColorEnd_S = "160 160 160";
    visSizeStart_S = "20 20";
    visSizeEndScale = 4;
    visAlphaFunc_S = "BLEND";
    visAlphaStart = 0;
    visAlphaEnd = 160;
    visTexAniIsLooping = 2;
    flockMode_S = "WIND";
    flockStrength = 0.2;
};

instance DEMO_SPARKS (C_PARTICLEFX) {
    // a steady trail, in the hand and in flight: a burst would burn out before the cast, and a
    // thinner stream has gaps without a spark (which end the effect) at a high frame rate
    ppsValue = 60;
    ppsIsLooping = 1;
    shpType_S = "POINT";
    dirMode_S = "DIR";
    dirAngleElev = 60;
    dirAngleHeadVar = 180;
    dirAngleElevVar = 25;
    velAvg = 0.5;
    velVar = 0.15;
    lspPartAvg = 800;
    lspPartVar = 200;
    flyGravity_S = "0 -0.0012 0";
    flyCollDet_B = 1;
    visName_S = "DEMO_PFX_SPARK.TGA";
    visOrientation_S = "VEL";
    visTexColorStart_S = "255 240 160";
    visTexColorEnd_S = "255 120 20";
    visSizeStart_S = "1.5 8";
    visSizeEndScale = 1;
    visAlphaFunc_S = "ADD";
    visAlphaStart = 255;
    visAlphaEnd = 60;
    trlFadeSpeed = 1.5;
    trlTexture_S = "DEMO_PFX_TRAIL.TGA";
    trlWidth = 2;
};

instance DEMO_IMPACT (C_PARTICLEFX) {
    ppsValue = 24;
    shpType_S = "POINT";
    dirMode_S = "DIR";
    dirAngleElev = -80;
    dirAngleHeadVar = 180;
    dirAngleElevVar = 10;
    velAvg = 0.4;
    velVar = 0.1;
    lspPartAvg = 1200;
    flyGravity_S = "0 -0.001 0";
    flyCollDet_B = 4;
    visName_S = "DEMO_PFX_SPARK.TGA";
    visOrientation_S = "VEL";
    visTexColorStart_S = "200 230 255";
    visTexColorEnd_S = "120 160 255";
    visSizeStart_S = "2 6";
    visSizeEndScale = 1;
    visAlphaFunc_S = "ADD";
    visAlphaStart = 255;
    visAlphaEnd = 255;
    mrkFadeSpeed = 0.05;
    mrkTexture_S = "DEMO_PFX_MARK.TGA";
    mrkSize = 10;
    ppsCreateEm_S = "demo_smoke_puff";
    ppsCreateEmDelay = 100;
};

instance DEMO_SMOKE_PUFF (C_PARTICLEFX) {
    ppsValue = 8;
    shpType_S = "SPHERE";
    shpDim_S = "6";
    lspPartAvg = 900;
    velAvg = 0.03;
    visName_S = "DEMO_PFX_SMOKE.TGA";
    visIsQuadPoly = 1;
    visTexColorStart_S = "120 120 120";
    visTexColorEnd_S = "120 120 120";
    visSizeStart_S = "8 8";
    visSizeEndScale = 3;
    visAlphaFunc_S = "BLEND";
    visAlphaStart = 180;
    visAlphaEnd = 0;
};

instance DEMO_MAGIC_CRATE (C_PARTICLEFX) {
    ppsValue = 30;
    ppsIsLooping = 1;
    shpType_S = "MESH";
    shpFOR_S = "object";
    shpMesh_S = "DEMO_CRATE.3DS";
    dirMode_S = "MESH";
    velAvg = 0.03;
    lspPartAvg = 1500;
    visName_S = "DEMO_PFX_SPARK.TGA";
    visOrientation_S = "NONE";
    visTexColorStart_S = "120 255 160";
    visTexColorEnd_S = "40 120 255";
    visSizeStart_S = "3 3";
    visSizeEndScale = 0.5;
    visAlphaFunc_S = "ADD";
    visAlphaStart = 255;
    visAlphaEnd = 0;
    useEmittersFOR = 1;
};

// The night sky's bursts: a spray of pale sparks fading high in the sky. The outdoor sky
// places it ahead of the camera and starts it again every few seconds at night. The rate key
// ends within a millisecond, so the effect emits only when started: one frame's worth of the
// high rate (about 20 sparks).
instance ZSKYNIGHT1 (C_PARTICLEFX) {
    ppsValue = 1200;
    ppsScaleKeys_S = "1";
    ppsIsLooping = 0;
    ppsFPS = 1000;
    shpType_S = "SPHERE";
    shpDim_S = "30";
    shpIsVolume = 1;
    dirMode_S = "DIR";
    dirAngleHeadVar = 180;
    dirAngleElevVar = 90;
    velAvg = 0.02;
    velVar = 0.01;
    lspPartAvg = 1500;
    lspPartVar = 500;
    visName_S = "DEMO_PFX_SPARK.TGA";
    visOrientation_S = "NONE";
    visTexColorStart_S = "200 220 255";
    visTexColorEnd_S = "120 140 255";
    visSizeStart_S = "4 4";
    visSizeEndScale = 0.5;
    visAlphaFunc_S = "ADD";
    visAlphaStart = 255;
    visAlphaEnd = 0;
};

// ---- blood: the trail a hit spills (the characters' blood emitter) ----
instance PFX_BLOOD (C_PARTICLEFX) {
    ppsValue = 30;
    shpType_S = "POINT";
    dirMode_S = "DIR";
    dirAngleElev = 30;
    dirAngleHeadVar = 180;
    dirAngleElevVar = 30;
    velAvg = 0.15;
    velVar = 0.06;
    lspPartAvg = 700;
    lspPartVar = 200;
    flyGravity_S = "0 -0.0009 0";
    visName_S = "DEMO_PFX_BLOOD.TGA";
    visOrientation_S = "NONE";
    visIsQuadPoly = 1;
    visTexColorStart_S = "160 10 10";
    visTexColorEnd_S = "90 0 0";
    visSizeStart_S = "3 3";
    visSizeEndScale = 0.6;
    visAlphaFunc_S = "BLEND";
    visAlphaStart = 255;
    visAlphaEnd = 0;
};

// The puff of dust where an arrow strikes (the flight code halves its start size): emitted once
// when created, the rate key ending within a millisecond.
instance PFX_DUST (C_PARTICLEFX) {
    ppsValue = 1200;
    ppsScaleKeys_S = "1";
    ppsIsLooping = 0;
    ppsFPS = 1000;
    shpType_S = "SPHERE";
    shpDim_S = "6";
    shpIsVolume = 1;
    dirMode_S = "RAND";
    velAvg = 0.03;
    velVar = 0.02;
    lspPartAvg = 700;
    lspPartVar = 200;
    flyGravity_S = "0 -0.00002 0";
    visName_S = "DEMO_PFX_SMOKE.TGA";
    visOrientation_S = "NONE";
    visIsQuadPoly = 1;
    visTexColorStart_S = "170 150 120";
    visTexColorEnd_S = "120 105 90";
    visSizeStart_S = "16 16";
    visSizeEndScale = 2.5;
    visAlphaFunc_S = "BLEND";
    visAlphaStart = 180;
    visAlphaEnd = 0;
};

// The dust of a destroyed object: a burst over the shape of a large chest (the program sets that
// shape whatever the object was), settling slowly.
instance PFX_MOBDESTROY (C_PARTICLEFX) {
    ppsValue = 800;
    ppsScaleKeys_S = "1";
    ppsIsLooping = 0;
    ppsFPS = 1000;
    shpType_S = "MESH";
    shpMesh_S = "OC_MOB_CHEST_LARGE.3DS";
    shpIsVolume = 1;
    dirMode_S = "RAND";
    velAvg = 0.04;
    velVar = 0.02;
    lspPartAvg = 1500;
    lspPartVar = 400;
    flyGravity_S = "0 -0.00002 0";
    visName_S = "DEMO_PFX_SMOKE.TGA";
    visOrientation_S = "NONE";
    visIsQuadPoly = 1;
    visTexColorStart_S = "150 120 90";
    visTexColorEnd_S = "110 95 80";
    visSizeStart_S = "20 20";
    visSizeEndScale = 3;
    visAlphaFunc_S = "BLEND";
    visAlphaStart = 200;
    visAlphaEnd = 0;
};

// The focus highlight: faint sparks drifting up around the character in focus.
instance DEMO_FOCUS_GLOW (C_PARTICLEFX) {
    ppsValue = 40;
    ppsIsLooping = 1;
    shpType_S = "BOX";
    shpFOR_S = "object";
    shpDim_S = "40 90 40";
    shpIsVolume = 1;
    dirMode_S = "DIR";
    dirFOR_S = "object";
    dirAngleElev = 90;
    dirAngleHeadVar = 180;
    dirAngleElevVar = 10;
    velAvg = 0.02;
    velVar = 0.01;
    lspPartAvg = 1200;
    lspPartVar = 300;
    visName_S = "DEMO_PFX_SPARK.TGA";
    visOrientation_S = "NONE";
    visTexColorStart_S = "255 240 200";
    visTexColorEnd_S = "255 200 120";
    visSizeStart_S = "8 8";
    visSizeEndScale = 0.5;
    visAlphaFunc_S = "ADD";
    visAlphaStart = 160;
    visAlphaEnd = 0;
};
