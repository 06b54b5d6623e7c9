// Runes: a rune in the spell book casts its spell again and again, for mana.

// The spell numbers of TXT_SPELLS and spellFXInstanceNames.
const int   SPL_FIREBOLT        = 6;

instance ItRu_FireBolt (C_ITEM) {
    name        = "Fire-bolt rune";
    mainflag    = ITEM_KAT_RUNE;
    flags       = 0;
    material    = MAT_STONE;
    value       = 100;
    weight      = 1;
    spell       = SPL_FIREBOLT;
    visual      = "ITRU_FIREBOLT.3DS";
    description = "A rune that throws a bolt of fire.";
    text[0]     = "Mana per cast:";
    count[0]    = SPL_COST_FIREBOLT;
    text[1]     = "Damage:";
    count[1]    = 40;
};
