// One instance per camera mode. The engine switches modes by these names.

instance CAMMODNORMAL (CCAMSYS_DEF) {
};

instance CAMMODRUN (CCAMSYS_DEF) {
    bestRange = 3.5;
    veloTrans = 50.0;
};

instance CAMMODDIALOG (CCAMSYS_DEF) {
    bestRange = 2.5;
    bestElevation = 10.0;
    rotOffsetX = 0.0;
    collision = 0;
};

instance CAMMODINVENTORY (CCAMSYS_DEF) {
    bestRange = 2.0;
    minRange = 1.0;
    maxRange = 4.0;
    bestElevation = 15.0;
    bestAzimuth = 180.0;
    minAzimuth = -180.0;
    maxAzimuth = 180.0;
    rotOffsetX = 10.0;
    targetOffsetX = 40.0;
};

instance CAMMODMELEE (CCAMSYS_DEF) {
    bestRange = 2.8;
    bestElevation = 25.0;
    rotOffsetX = 15.0;
};

instance CAMMODMAGIC (CCAMSYS_DEF) {
    bestRange = 3.0;
    bestElevation = 15.0;
    rotOffsetX = 10.0;
};

instance CAMMODMELEEMULT (CCAMSYS_DEF) {
    bestRange = 4.0;
    bestElevation = 35.0;
    rotOffsetX = 25.0;
};

instance CAMMODRANGED (CCAMSYS_DEF) {
    bestRange = 1.8;
    minRange = 1.0;
    bestElevation = 10.0;
    bestAzimuth = 12.0;
    rotOffsetX = 5.0;
    targetOffsetX = 30.0;
};

instance CAMMODSWIM (CCAMSYS_DEF) {
    bestRange = 3.0;
    bestElevation = 10.0;
    targetOffsetY = -20.0;
};

instance CAMMODDIVE (CCAMSYS_DEF) {
    bestRange = 3.0;
    bestElevation = 0.0;
    rotOffsetX = 0.0;
};

instance CAMMODJUMP (CCAMSYS_DEF) {
    bestRange = 3.2;
    bestElevation = 15.0;
};

instance CAMMODJUMPUP (CCAMSYS_DEF) {
    bestRange = 3.0;
    bestElevation = 5.0;
    rotOffsetX = 10.0;
};

instance CAMMODCLIMB (CCAMSYS_DEF) {
    bestRange = 2.5;
    bestElevation = 30.0;
    minAzimuth = -120.0;
    maxAzimuth = 120.0;
};

instance CAMMODDEATH (CCAMSYS_DEF) {
    bestRange = 3.0;
    bestElevation = 50.0;
    bestAzimuth = 180.0;
    minAzimuth = -180.0;
    maxAzimuth = 180.0;
    rotOffsetX = 0.0;
    collision = 0;
};

instance CAMMODLOOK (CCAMSYS_DEF) {
    bestRange = 0.5;
    minRange = 0.2;
    maxRange = 1.0;
    bestElevation = 0.0;
    rotOffsetX = 0.0;
};

instance CAMMODLOOKBACK (CCAMSYS_DEF) {
    bestRange = 3.0;
    bestAzimuth = 180.0;
    minAzimuth = 150.0;
    maxAzimuth = 210.0;
};

instance CAMMODFOCUS (CCAMSYS_DEF) {
    bestRange = 2.5;
    bestElevation = 25.0;
    rotOffsetX = 15.0;
};

instance CAMMODRANGEDSHORT (CCAMSYS_DEF) {
    bestRange = 1.4;
    minRange = 0.8;
    bestElevation = 8.0;
    bestAzimuth = 15.0;
    targetOffsetX = 35.0;
};

instance CAMMODSHOULDER (CCAMSYS_DEF) {
    bestRange = 1.2;
    minRange = 0.8;
    bestElevation = 10.0;
    bestAzimuth = 20.0;
    targetOffsetX = 40.0;
    targetOffsetY = 20.0;
};

instance CAMMODFIRSTPERSON (CCAMSYS_DEF) {
    bestRange = 0.0;
    minRange = 0.0;
    maxRange = 0.0;
    bestElevation = 0.0;
    rotOffsetX = 0.0;
    collision = 0;
};

instance CAMMODTHROW (CCAMSYS_DEF) {
    bestRange = 2.0;
    bestElevation = 20.0;
    bestAzimuth = 10.0;
    targetOffsetX = 30.0;
};

instance CAMMODMOBLADDER (CCAMSYS_DEF) {
    bestRange = 2.5;
    bestElevation = 10.0;
    minAzimuth = -180.0;
    maxAzimuth = 180.0;
};

instance CAMMODFALL (CCAMSYS_DEF) {
    bestRange = 3.0;
    bestElevation = 60.0;
    rotOffsetX = 45.0;
};

// Interactive objects without a mode of their own.
instance CAMMODMOBDEFAULT (CCAMSYS_DEF) {
    bestRange = 2.5;
    bestElevation = 30.0;
};
