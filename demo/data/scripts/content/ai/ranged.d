// Ranged fighting and magic: how an arrow's chance to hit falls with the distance, and the word
// of each spell's invest and cast animations.

// An arrow hits with certainty at point-blank range, with the shooter's own hit chance at the
// near distance, and never from the far distance on.
const float RANGED_CHANCE_MINDIST = 1000.0;
const float RANGED_CHANCE_MAXDIST = 10000.0;

// By spell number: the word of the caster's animations ("S_" + word + "CAST" while investing,
// "S_" + word + "SHOOT" when casting); light healing, the fire ball and the transformations
// (47 to 58) have their own, the rest none.
const int    SPL_ANI_WORDS = 59;
const string spellFXAniLetters[SPL_ANI_WORDS] = {
    "", "HEA", "", "", "", "", "FIB", "", "", "",
    "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "TRF", "TRF", "TRF",
    "TRF", "TRF", "TRF", "TRF", "TRF", "TRF", "TRF", "TRF", "TRF"
};
