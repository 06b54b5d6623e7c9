// The sound manager's names. A list constant CS_XY gives the two-letter codes of one role's
// materials, in material order, each followed by one separator: M a character, I an item, O an
// interactive object, L the level; H hit, A attack. CS_ + medium + event + medium is the
// combination's sound; _CODE_CODE after it the sound of one material pair. SS_ + code slides
// on a level material, DS_ + code breaks an object of that material.

// characters by what strikes (fist 0, jaw 1, tail 2) and by what is struck (armour materials,
// 3 flesh)
const string CS_MA = "FI_JA_TA_";
const string CS_AM = "WO_ST_ME_FL_";
const string CS_MH = "FL_FL_FL_FL_";
const string CS_HM = "WO_ST_ME_FL_";
// items by their material: wood, stone, metal, leather, clay, glass
const string CS_IA = "WO_ST_ME_LE_CL_GL_";
const string CS_AI = "WO_ST_ME_LE_CL_GL_";
const string CS_IH = "WO_ST_ME_LE_CL_GL_";
const string CS_HI = "WO_ST_ME_LE_CL_GL_";
const string CS_OH = "WO_ST_ME_LE_CL_GL_";
const string CS_HO = "WO_ST_ME_LE_CL_GL_";
// the level by its material group: undefined, metal, stone, wood, earth, water, snow
const string CS_HL = "UD_ME_ST_WO_EA_WA_SN_";

// the combinations' own sounds
instance CS_MHM (C_SFX_DEF) { file = "step_1.wav"; vol = 90; };
instance CS_MHI (C_SFX_DEF) { file = "step_2.wav"; vol = 90; };
instance CS_MHL (C_SFX_DEF) { file = "step_3.wav"; vol = 90; };
instance CS_IHI (C_SFX_DEF) { file = "drawsound_wo.wav"; };
instance CS_IHL (C_SFX_DEF) { file = "drawsound_wo.wav"; };
instance CS_OHL (C_SFX_DEF) { file = "door_open.wav"; vol = 80; };
instance CS_MAM (C_SFX_DEF) { file = "step_2.wav"; };
instance CS_IAM (C_SFX_DEF) { file = "drawsound_me.wav"; };
instance CS_IAI (C_SFX_DEF) { file = "drawsound_me.wav"; };

// material pairs
instance CS_MHL_FL_WA (C_SFX_DEF) { file = "rain_01.wav"; vol = 100; };
instance CS_IHL_ME_ST (C_SFX_DEF) { file = "drawsound_me.wav"; };
instance CS_IAM_ME_ME (C_SFX_DEF) { file = "undrawsound_me.wav"; };
instance CS_IAM_WO_FL (C_SFX_DEF) { file = "undrawsound_wo.wav"; };
instance CS_MAM_FI_FL (C_SFX_DEF) { file = "step_1.wav"; pitchOff = -4.0; };

// slides and destruction
instance SS_ST (C_SFX_DEF) { file = "step_3.wav"; loop = 1; vol = 70; };
instance SS_EA (C_SFX_DEF) { file = "snow_01.wav"; loop = 1; vol = 70; };
instance DS_WO (C_SFX_DEF) { file = "door_open.wav"; pitchOff = -6.0; };
