// Directory table of the test tree.
/* Paths are rooted at the
   file system root. */
const string DIR_SYSTEM = "\System\";
const string DIR_DATA   = "\Data\";
const string DIR_TEX = "\data\textures\"; // any case
CONST STRING dir_scripts = "Data/Scripts";
const string DIR_TOOLS = "\Tools\";
const int MAX_THINGS = 5;
