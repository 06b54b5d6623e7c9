// Directory table of the demo installation. Every path is rooted at the installation
// directory (the folder this file is in).
const string DIR_SYSTEM            = "\system\";
const string DIR_DATA              = "\data\";
const string DIR_ANIMS             = "\data\anims\";
const string DIR_CUTSCENES         = "\data\scripts\content\cutscene\";
const string DIR_OUTPUTUNITS       = "\data\scripts\content\cutscene\";
const string DIR_MESHES            = "\data\meshes\";
const string DIR_SCRIPTS           = "\data\scripts\";
const string DIR_SOUND             = "\data\sound\";
const string DIR_VIDEO             = "\data\video\";
const string DIR_MUSIC             = "\data\music\";
const string DIR_TEX               = "\data\textures\";
const string DIR_TEX_DESKTOP       = "\data\textures\desktop\";
const string DIR_WORLD             = "\data\worlds\";
const string DIR_PRESETS           = "\data\presets\";
const string DIR_SAVEGAMES         = "\saves\";
const string DIR_COMPILED_ANIMS    = "\data\anims\_compiled\";
const string DIR_COMPILED_MESHES   = "\data\meshes\_compiled\";
const string DIR_COMPILED_SCRIPTS  = "\data\scripts\_compiled\";
const string DIR_COMPILED_TEXTURES = "\data\textures\_compiled\";
const string DIR_EXECUTABLE        = "\system\";
const string DIR_CONFIG            = "\system\";
