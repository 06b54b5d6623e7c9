// The hero's status screen: the game fills the items whose names it knows (player, experience,
// attributes, protections, talents); the captions are this script's own.

instance MENU_STATUS (C_MENU) {
    background      = "menu_back_ingame.tga";
    x               = 0;
    y               = 0;
    width           = 8192;
    height          = 8192;
    alpha           = 255;
    timerMs         = 1000;
    items[0]       = "MENU_ITEM_STATUS_PLAYERNAME_CAPTION";
    items[1]       = "MENU_ITEM_PLAYERNAME";
    items[2]       = "MENU_ITEM_STATUS_PLAYERGUILD_CAPTION";
    items[3]       = "MENU_ITEM_PLAYERGUILD";
    items[4]       = "MENU_ITEM_STATUS_PLAYER_MAGICALGUILD_CAPTION";
    items[5]       = "MENU_ITEM_PLAYER_MAGICALGUILD";
    items[6]       = "MENU_ITEM_STATUS_LEVEL_CAPTION";
    items[7]       = "MENU_ITEM_LEVEL";
    items[8]       = "MENU_ITEM_STATUS_EXP_CAPTION";
    items[9]       = "MENU_ITEM_EXP";
    items[10]      = "MENU_ITEM_STATUS_LEVEL_NEXT_CAPTION";
    items[11]      = "MENU_ITEM_LEVEL_NEXT";
    items[12]      = "MENU_ITEM_STATUS_LEARN_CAPTION";
    items[13]      = "MENU_ITEM_LEARN";
    items[14]      = "MENU_ITEM_STATUS_ATTRIBUTES";
    items[15]      = "MENU_ITEM_ATTRIBUTE_1_TITLE";
    items[16]      = "MENU_ITEM_ATTRIBUTE_1";
    items[17]      = "MENU_ITEM_ATTRIBUTE_2_TITLE";
    items[18]      = "MENU_ITEM_ATTRIBUTE_2";
    items[19]      = "MENU_ITEM_ATTRIBUTE_3_TITLE";
    items[20]      = "MENU_ITEM_ATTRIBUTE_3";
    items[21]      = "MENU_ITEM_ATTRIBUTE_4_TITLE";
    items[22]      = "MENU_ITEM_ATTRIBUTE_4";
    items[23]      = "MENU_ITEM_STATUS_PROTECTIONS";
    items[24]      = "MENU_ITEM_STATUS_ARMOR_1_CAPTION";
    items[25]      = "MENU_ITEM_ARMOR_1";
    items[26]      = "MENU_ITEM_STATUS_ARMOR_2_CAPTION";
    items[27]      = "MENU_ITEM_ARMOR_2";
    items[28]      = "MENU_ITEM_STATUS_ARMOR_3_CAPTION";
    items[29]      = "MENU_ITEM_ARMOR_3";
    items[30]      = "MENU_ITEM_STATUS_ARMOR_4_CAPTION";
    items[31]      = "MENU_ITEM_ARMOR_4";
    items[32]      = "MENU_ITEM_STATUS_TALENTS";
    items[33]      = "MENU_ITEM_TALENT_1_TITLE";
    items[34]      = "MENU_ITEM_TALENT_1_SKILL";
    items[35]      = "MENU_ITEM_TALENT_1";
    items[36]      = "MENU_ITEM_TALENT_2_TITLE";
    items[37]      = "MENU_ITEM_TALENT_2_SKILL";
    items[38]      = "MENU_ITEM_TALENT_2";
    items[39]      = "MENU_ITEM_TALENT_3_TITLE";
    items[40]      = "MENU_ITEM_TALENT_3_SKILL";
    items[41]      = "MENU_ITEM_TALENT_3";
    items[42]      = "MENU_ITEM_TALENT_4_TITLE";
    items[43]      = "MENU_ITEM_TALENT_4_SKILL";
    items[44]      = "MENU_ITEM_TALENT_4";
    items[45]      = "MENU_ITEM_TALENT_5_TITLE";
    items[46]      = "MENU_ITEM_TALENT_5_SKILL";
    items[47]      = "MENU_ITEM_TALENT_5";
    items[48]      = "MENU_ITEM_TALENT_6_TITLE";
    items[49]      = "MENU_ITEM_TALENT_6_SKILL";
    items[50]      = "MENU_ITEM_TALENT_6";
    items[51]      = "MENU_ITEM_TALENT_7_TITLE";
    items[52]      = "MENU_ITEM_TALENT_7_SKILL";
    items[53]      = "MENU_ITEM_TALENT_7";
    items[54]      = "MENU_ITEM_TALENT_8_TITLE";
    items[55]      = "MENU_ITEM_TALENT_8_SKILL";
    items[56]      = "MENU_ITEM_TALENT_8";
    items[57]      = "MENU_ITEM_TALENT_9_TITLE";
    items[58]      = "MENU_ITEM_TALENT_9_SKILL";
    items[59]      = "MENU_ITEM_TALENT_9";
    items[60]      = "MENU_ITEM_TALENT_10_TITLE";
    items[61]      = "MENU_ITEM_TALENT_10_SKILL";
    items[62]      = "MENU_ITEM_TALENT_10";
    items[63]      = "MENU_ITEM_TALENT_11_TITLE";
    items[64]      = "MENU_ITEM_TALENT_11_SKILL";
    items[65]      = "MENU_ITEM_TALENT_11";
    items[66]      = "MENU_ITEM_TALENT_12_TITLE";
    items[67]      = "MENU_ITEM_TALENT_12_SKILL";
    items[68]      = "MENU_ITEM_TALENT_12";
    items[69]      = "MENU_ITEM_TALENT_13_TITLE";
    items[70]      = "MENU_ITEM_TALENT_13_SKILL";
    items[71]      = "MENU_ITEM_TALENT_13";
    items[72]      = "MENU_ITEM_TALENT_14_TITLE";
    items[73]      = "MENU_ITEM_TALENT_14_SKILL";
    items[74]      = "MENU_ITEM_TALENT_14";
    items[75]      = "MENU_ITEM_TALENT_15_TITLE";
    items[76]      = "MENU_ITEM_TALENT_15_SKILL";
    items[77]      = "MENU_ITEM_TALENT_15";
    items[78]      = "MENU_ITEM_TALENT_16_TITLE";
    items[79]      = "MENU_ITEM_TALENT_16_SKILL";
    items[80]      = "MENU_ITEM_TALENT_16";
    items[81]      = "MENU_ITEM_TALENT_17_TITLE";
    items[82]      = "MENU_ITEM_TALENT_17_SKILL";
    items[83]      = "MENU_ITEM_TALENT_17";
    items[84]      = "MENU_ITEM_TALENT_18_TITLE";
    items[85]      = "MENU_ITEM_TALENT_18_SKILL";
    items[86]      = "MENU_ITEM_TALENT_18";
    items[87]      = "MENU_ITEM_TALENT_19_TITLE";
    items[88]      = "MENU_ITEM_TALENT_19_SKILL";
    items[89]      = "MENU_ITEM_TALENT_19";
    items[90]      = "MENU_ITEM_TALENT_20_TITLE";
    items[91]      = "MENU_ITEM_TALENT_20_SKILL";
    items[92]      = "MENU_ITEM_TALENT_20";
    items[93]      = "MENU_ITEM_TALENT_21_TITLE";
    items[94]      = "MENU_ITEM_TALENT_21_SKILL";
    items[95]      = "MENU_ITEM_TALENT_21";
    flags           = 0;
};

instance MENU_ITEM_STATUS_PLAYERNAME_CAPTION (C_MENU_LABEL) {
    text[0]          = "Name";
    x               = 300;
    y               = 600;
    width           = 1900;
};

instance MENU_ITEM_PLAYERNAME (C_MENU_LABEL) {
    text[0]          = "Hero";
    x               = 2300;
    y               = 600;
    width           = 1900;
};

instance MENU_ITEM_STATUS_PLAYERGUILD_CAPTION (C_MENU_LABEL) {
    text[0]          = "Guild";
    x               = 300;
    y               = 1000;
    width           = 1900;
};

instance MENU_ITEM_PLAYERGUILD (C_MENU_LABEL) {
    text[0]          = "";
    x               = 2300;
    y               = 1000;
    width           = 1900;
    text[1]          = "Without guild";
};

instance MENU_ITEM_STATUS_PLAYER_MAGICALGUILD_CAPTION (C_MENU_LABEL) {
    text[0]          = "Magic";
    x               = 300;
    y               = 1400;
    width           = 1900;
};

instance MENU_ITEM_PLAYER_MAGICALGUILD (C_MENU_LABEL) {
    text[0]          = "None";
    x               = 2300;
    y               = 1400;
    width           = 1900;
    text[1]          = "None";
};

instance MENU_ITEM_STATUS_LEVEL_CAPTION (C_MENU_LABEL) {
    text[0]          = "Level";
    x               = 300;
    y               = 1800;
    width           = 1900;
};

instance MENU_ITEM_LEVEL (C_MENU_LABEL) {
    text[0]          = "0";
    x               = 2300;
    y               = 1800;
    width           = 1900;
};

instance MENU_ITEM_STATUS_EXP_CAPTION (C_MENU_LABEL) {
    text[0]          = "Experience";
    x               = 300;
    y               = 2200;
    width           = 1900;
};

instance MENU_ITEM_EXP (C_MENU_LABEL) {
    text[0]          = "0";
    x               = 2300;
    y               = 2200;
    width           = 1900;
};

instance MENU_ITEM_STATUS_LEVEL_NEXT_CAPTION (C_MENU_LABEL) {
    text[0]          = "Next level";
    x               = 300;
    y               = 2600;
    width           = 1900;
};

instance MENU_ITEM_LEVEL_NEXT (C_MENU_LABEL) {
    text[0]          = "0";
    x               = 2300;
    y               = 2600;
    width           = 1900;
};

instance MENU_ITEM_STATUS_LEARN_CAPTION (C_MENU_LABEL) {
    text[0]          = "Learn points";
    x               = 300;
    y               = 3000;
    width           = 1900;
};

instance MENU_ITEM_LEARN (C_MENU_LABEL) {
    text[0]          = "0";
    x               = 2300;
    y               = 3000;
    width           = 1900;
};

instance MENU_ITEM_STATUS_ATTRIBUTES (C_MENU_LABEL) {
    text[0]          = "Attributes";
    x               = 300;
    y               = 3600;
    width           = 3900;
};

instance MENU_ITEM_ATTRIBUTE_1_TITLE (C_MENU_LABEL) {
    text[0]          = "Strength";
    x               = 300;
    y               = 4000;
    width           = 1900;
};

instance MENU_ITEM_ATTRIBUTE_1 (C_MENU_LABEL) {
    text[0]          = "0/0";
    x               = 2300;
    y               = 4000;
    width           = 1900;
};

instance MENU_ITEM_ATTRIBUTE_2_TITLE (C_MENU_LABEL) {
    text[0]          = "Dexterity";
    x               = 300;
    y               = 4400;
    width           = 1900;
};

instance MENU_ITEM_ATTRIBUTE_2 (C_MENU_LABEL) {
    text[0]          = "0/0";
    x               = 2300;
    y               = 4400;
    width           = 1900;
};

instance MENU_ITEM_ATTRIBUTE_3_TITLE (C_MENU_LABEL) {
    text[0]          = "Mana";
    x               = 300;
    y               = 4800;
    width           = 1900;
};

instance MENU_ITEM_ATTRIBUTE_3 (C_MENU_LABEL) {
    text[0]          = "0/0";
    x               = 2300;
    y               = 4800;
    width           = 1900;
};

instance MENU_ITEM_ATTRIBUTE_4_TITLE (C_MENU_LABEL) {
    text[0]          = "Hit points";
    x               = 300;
    y               = 5200;
    width           = 1900;
};

instance MENU_ITEM_ATTRIBUTE_4 (C_MENU_LABEL) {
    text[0]          = "0/0";
    x               = 2300;
    y               = 5200;
    width           = 1900;
};

instance MENU_ITEM_STATUS_PROTECTIONS (C_MENU_LABEL) {
    text[0]          = "Protection";
    x               = 300;
    y               = 5800;
    width           = 3900;
};

instance MENU_ITEM_STATUS_ARMOR_1_CAPTION (C_MENU_LABEL) {
    text[0]          = "Blunt";
    x               = 300;
    y               = 6200;
    width           = 1900;
};

instance MENU_ITEM_ARMOR_1 (C_MENU_LABEL) {
    text[0]          = "0";
    x               = 2300;
    y               = 6200;
    width           = 1900;
};

instance MENU_ITEM_STATUS_ARMOR_2_CAPTION (C_MENU_LABEL) {
    text[0]          = "Point";
    x               = 300;
    y               = 6600;
    width           = 1900;
};

instance MENU_ITEM_ARMOR_2 (C_MENU_LABEL) {
    text[0]          = "0";
    x               = 2300;
    y               = 6600;
    width           = 1900;
};

instance MENU_ITEM_STATUS_ARMOR_3_CAPTION (C_MENU_LABEL) {
    text[0]          = "Fire";
    x               = 300;
    y               = 7000;
    width           = 1900;
};

instance MENU_ITEM_ARMOR_3 (C_MENU_LABEL) {
    text[0]          = "0";
    x               = 2300;
    y               = 7000;
    width           = 1900;
};

instance MENU_ITEM_STATUS_ARMOR_4_CAPTION (C_MENU_LABEL) {
    text[0]          = "Magic";
    x               = 300;
    y               = 7400;
    width           = 1900;
};

instance MENU_ITEM_ARMOR_4 (C_MENU_LABEL) {
    text[0]          = "0";
    x               = 2300;
    y               = 7400;
    width           = 1900;
};

instance MENU_ITEM_STATUS_TALENTS (C_MENU_LABEL) {
    text[0]          = "Talents";
    x               = 4300;
    y               = 200;
    width           = 3600;
};

instance MENU_ITEM_TALENT_1_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 600;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_1_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 600;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_1 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 600;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_2_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 930;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_2_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 930;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_2 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 930;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_3_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 1260;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_3_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 1260;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_3 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 1260;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_4_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 1590;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_4_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 1590;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_4 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 1590;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_5_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 1920;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_5_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 1920;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_5 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 1920;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_6_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 2250;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_6_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 2250;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_6 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 2250;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_7_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 2580;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_7_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 2580;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_7 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 2580;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_8_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 2910;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_8_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 2910;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_8 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 2910;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_9_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 3240;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_9_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 3240;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_9 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 3240;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_10_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 3570;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_10_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 3570;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_10 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 3570;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_11_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 3900;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_11_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 3900;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_11 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 3900;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_12_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 4230;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_12_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 4230;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_12 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 4230;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_13_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 4560;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_13_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 4560;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_13 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 4560;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_14_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 4890;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_14_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 4890;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_14 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 4890;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_15_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 5220;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_15_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 5220;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_15 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 5220;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_16_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 5550;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_16_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 5550;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_16 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 5550;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_17_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 5880;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_17_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 5880;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_17 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 5880;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_18_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 6210;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_18_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 6210;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_18 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 6210;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_19_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 6540;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_19_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 6540;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_19 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 6540;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_20_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 6870;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_20_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 6870;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_20 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 6870;
    width           = 700;
    height          = 330;
};

instance MENU_ITEM_TALENT_21_TITLE (C_MENU_LABEL) {
    text[0]          = "";
    x               = 4300;
    y               = 7200;
    width           = 1800;
    height          = 330;
};

instance MENU_ITEM_TALENT_21_SKILL (C_MENU_LABEL) {
    text[0]          = "";
    x               = 6150;
    y               = 7200;
    width           = 1150;
    height          = 330;
};

instance MENU_ITEM_TALENT_21 (C_MENU_LABEL) {
    text[0]          = "";
    x               = 7350;
    y               = 7200;
    width           = 700;
    height          = 330;
};
