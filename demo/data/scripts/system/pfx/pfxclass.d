// The particle script's class: laid over the engine's emitter presets. The order and the
// types of the fields are fixed by the engine (612 bytes).

class C_PARTICLEFX {
    // emission rate
    var float   ppsValue;
    var string  ppsScaleKeys_S;
    var int     ppsIsLooping;
    var int     ppsIsSmooth;
    var float   ppsFPS;
    var string  ppsCreateEm_S;
    var float   ppsCreateEmDelay;
    // birth shape
    var string  shpType_S;
    var string  shpFOR_S;
    var string  shpOffsetVec_S;
    var string  shpDistribType_S;
    var float   shpDistribWalkSpeed;
    var int     shpIsVolume;
    var string  shpDim_S;
    var string  shpMesh_S;
    var int     shpMeshRender_B;
    var string  shpScaleKeys_S;
    var int     shpScaleIsLooping;
    var int     shpScaleIsSmooth;
    var float   shpScaleFPS;
    // launch
    var string  dirMode_S;
    var string  dirFOR_S;
    var string  dirModeTargetFOR_S;
    var string  dirModeTargetPos_S;
    var float   dirAngleHead;
    var float   dirAngleHeadVar;
    var float   dirAngleElev;
    var float   dirAngleElevVar;
    var float   velAvg;
    var float   velVar;
    // life and motion
    var float   lspPartAvg;
    var float   lspPartVar;
    var string  flyGravity_S;
    var int     flyCollDet_B;
    // look
    var string  visName_S;
    var string  visOrientation_S;
    var int     visIsQuadPoly;
    var float   visTexAniFPS;
    var int     visTexAniIsLooping;
    var string  visTexColorStart_S;
    var string  visTexColorEnd_S;
    var string  visSizeStart_S;
    var float   visSizeEndScale;
    var string  visAlphaFunc_S;
    var float   visAlphaStart;
    var float   visAlphaEnd;
    // trails and marks
    var float   trlFadeSpeed;
    var string  trlTexture_S;
    var float   trlWidth;
    var float   mrkFadeSpeed;
    var string  mrkTexture_S;
    var float   mrkSize;
    // wind, attachment, hours of the day, ambient
    var string  flockMode_S;
    var float   flockStrength;
    var int     useEmittersFOR;
    var string  timeStartEnd_S;
    var int     m_bIsAmbientPFX;
};
