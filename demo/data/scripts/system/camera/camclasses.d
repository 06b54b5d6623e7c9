// The camera script's class: laid over the engine's camera mode record. The order and the types
// of the fields are fixed by the engine. Ranges in metres, angles in degrees, target offsets in
// centimetres.

class CCAMSYS {
    var float bestRange;
    var float minRange;
    var float maxRange;
    var float bestElevation;
    var float minElevation;
    var float maxElevation;
    var float bestAzimuth;
    var float minAzimuth;
    var float maxAzimuth;
    var float bestRotZ;
    var float minRotZ;
    var float maxRotZ;
    var float rotOffsetX;
    var float rotOffsetY;
    var float rotOffsetZ;
    var float targetOffsetX;
    var float targetOffsetY;
    var float targetOffsetZ;
    var float veloTrans;
    var float veloRot;
    var int translate;
    var int rotate;
    var int collision;
};

// The common values every mode starts from.
prototype CCAMSYS_DEF (CCAMSYS) {
    bestRange = 3.0;
    minRange = 1.4;
    maxRange = 10.0;
    bestElevation = 20.0;
    // never from straight above or below: beside a wall or a block the camera comes closer
    // instead of climbing over the hero
    minElevation = -30.0;
    maxElevation = 60.0;
    bestAzimuth = 0.0;
    minAzimuth = -90.0;
    maxAzimuth = 90.0;
    bestRotZ = 0.0;
    minRotZ = 0.0;
    maxRotZ = 0.0;
    // a little above the hero's middle: the whole hero in view, and the way ahead
    rotOffsetX = 5.0;
    rotOffsetY = 0.0;
    rotOffsetZ = 0.0;
    targetOffsetX = 0.0;
    targetOffsetY = 0.0;
    targetOffsetZ = 0.0;
    veloTrans = 40.0;
    veloRot = 2.0;
    translate = 1;
    rotate = 1;
    collision = 1;
};
