// The demo's visual effects and their emitter keys. A key belongs to the effect whose name it
// begins with, followed by its phase: _KEY_OPEN, _KEY_INIT, _KEY_INVEST_1 (2, 3 ...),
// _KEY_CAST, _KEY_STOP, _KEY_COLLIDE.

// ---- the focus highlight: a faint glow around the character in focus ----
instance FOCUS_HIGHLIGHT (CFX_BASE) {
    VISNAME = "DEMO_FOCUS_GLOW";
    EMTRJMODE_S = "FIXED";
    EMFITSHAPETOORIGIN = 1;
    VISOPACITY = 0.6;
};

// ---- the screen turning black (a blend the game fades in, holds and fades out) ----
instance BLACK_SCREEN (CFX_BASE) {
    VISNAME = "BLACK_SCREEN.SCX";
    VISBLENDMODE_S = "BLEND";
    EMTRJMODE_S = "FIXED";
    // the pulse period (s), the colour, the fade duration (s), the texture, its parameter
    USERTEXT[0] = "1000";
    USERTEXT[1] = "0 0 0 255";
    USERTEXT[2] = "1.0";
    USERTEXT[3] = "";
    USERTEXT[4] = "0";
    EMFXLIFETIME = 3.0;
};

// ---- a character burning: flames and smoke on the body, the fire's light ----
instance VOB_BURN (CFX_BASE) {
    VISNAME = "DEMO_FIRE";
    EMTRJMODE_S = "FIXED";
    EMFITSHAPETOORIGIN = 1;
    LIGHTPRESETNAME = "CAMPFIRE";
    EMFXSPAWN_S = "VOB_BURN_SMOKE";
};

instance VOB_BURN_SMOKE (CFX_BASE) {
    VISNAME = "DEMO_SMOKE";
    EMTRJMODE_S = "FIXED";
};

// ---- the fire bolt: a flame in the caster's hand that flies at the target when cast ----
instance SPELLFX_FIREBOLT (CFX_BASE) {
    VISNAME = "DEMO_FIRE";
    EMTRJMODE_S = "FIXED";
    EMTRJSTARTNODE = "ZS_RIGHTHAND";
    // aimed at the knee: the crawler's shell hangs below its skeleton's root, over which a bolt
    // aimed at the root would pass
    EMTRJENDNODE = "BIP01 R CALF";
    EMTRJEASING_S = "LINEAR";
    EMTRJEASESPEED = 1500;
    EMTRJREAIMDELAY = 0.2;
    EMCOLLSTATACTION_S = "COLLIDE CREATE";
    EMCOLLSTATFX = "SPELLFX_FIREBOLT_COLLIDE";
    EMCOLLDYNACTION_S = "COLLIDE CREATEONCE";
    EMCOLLDYNFX = "SPELLFX_FIREBOLT_COLLIDE";
    // no effect of its own on the character hit: his burn is the damage's (VOB_BURN)
    LIGHTPRESETNAME = "TORCH";
    SENDSASSESSMAGIC = 1;
    EMFXSPAWN_S = "SPELLFX_FIREBOLT_SPARKS";
};

// the sparks that trail the flame
instance SPELLFX_FIREBOLT_SPARKS (CFX_BASE) {
    VISNAME = "DEMO_SPARKS";
    EMTRJMODE_S = "FIXED";
};

// in the hand: a small, dim flame
instance SPELLFX_FIREBOLT_KEY_OPEN (C_PARTICLEFXEMITKEY) {
    KEYEMITRATE = 20;
    KEYLIGHTRANGE = 60;
};

instance SPELLFX_FIREBOLT_KEY_INIT (C_PARTICLEFXEMITKEY) {
    KEYEMITRATE = 30;
    KEYLIGHTRANGE = 100;
};

// cast: it grows, burns brighter and flies at the target, colliding on the way
instance SPELLFX_FIREBOLT_KEY_CAST (C_PARTICLEFXEMITKEY) {
    KEYEMITRATE = 90;
    KEYLIGHTRANGE = 250;
    KEYTRJMODE_S = "TARGET";
    KEYCHECKCOLLISION = 1;
};

// the hit: the flame stops burning
instance SPELLFX_FIREBOLT_KEY_COLLIDE (C_PARTICLEFXEMITKEY) {
    KEYTOGGLELOOP = 1;
    KEYLIGHTRANGE = 120;
};

// where it strikes: a burst of sparks with a puff of smoke and a short flash of light
instance SPELLFX_FIREBOLT_COLLIDE (CFX_BASE) {
    VISNAME = "DEMO_IMPACT";
    EMTRJMODE_S = "FIXED";
    LIGHTPRESETNAME = "TORCH";
    EMFXLIFETIME = 1.0;
};
