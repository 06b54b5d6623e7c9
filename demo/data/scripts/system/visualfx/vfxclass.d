// The visual-effect script's classes: an effect (laid over the engine's effect, 616 bytes) and
// an emitter key, the changes an effect takes over at a phase of a spell (352 bytes). The order
// and the types of the members are fixed by the engine.

class CFX_BASE {
    // the visual: its name (the extension chooses the kind), size, opacity, blending, animation
    var string  VISNAME;
    var string  VISSCALE_S;
    var float   VISOPACITY;
    var string  VISBLENDMODE_S;
    var float   VISANIRATE;
    var int     VISANILOOP;
    // the trajectory: words, the model nodes it starts and ends at, the aim point without target
    var string  EMTRJMODE_S;
    var string  EMTRJSTARTNODE;
    var string  EMTRJENDNODE;
    var float   EMTRJAIMDIST;
    var float   EMTRJAIMYAW;
    var float   EMTRJAIMPITCH;
    // the random walk
    var int     EMTRJNUMKEYS;
    var int     EMTRJNUMKEYSRANGE;
    var float   EMTRJPITCHJITTER;
    var float   EMTRJYAWJITTER;
    var float   EMTRJKEYDISTJITTER;
    // travel along it
    var string  EMTRJREPEAT_S;
    var string  EMTRJEASING_S;
    var float   EMTRJEASESPEED;
    var float   EMTRJREAIMDELAY;
    var int     EMTRJREAIMTARGETONLY;
    // child and invest effects
    var string  EMFXSPAWN_S;
    var string  EMFXCHARGEORIGIN_S;
    var string  EMFXCHARGETARGET_S;
    var float   EMFXSTARTDELAY;
    var int     EMFXSPAWNOWNTRJ;
    // collisions
    var string  EMCOLLDYNACTION_S;
    var string  EMCOLLSTATACTION_S;
    var string  EMCOLLSTATFX;
    var string  EMCOLLDYNFX;
    var string  EMCOLLDYNTARGETFX;
    var string  EMCOLLSTATALIGN_S;
    var string  EMCOLLDYNALIGN_S;
    var float   EMFXLIFETIME;
    var int     EMCHECKCOLLISION;
    var int     EMFITSHAPETOORIGIN;
    var float   EMCHARGEKEYSTEP;
    var float   EMGRAVITY;
    var string  EMSPIN_S;
    // parameters of some visual kinds
    var string  USERTEXT[5];
    // light, sound, perception, damage over time
    var string  LIGHTPRESETNAME;
    var string  SFXID;
    var int     SFXAMBIENT;
    var int     SENDSASSESSMAGIC;
    var float   DAMAGEINTERVAL;
};

class C_PARTICLEFXEMITKEY {
    // the visual and the particle emitter
    var string  KEYVISUAL;
    var float   KEYVISSIZESCALE;
    var float   KEYSCALEDURATION;
    var float   KEYEMITRATE;
    var int     KEYTOGGLE28;
    var int     KEYTOGGLELOOP;
    var float   KEYPFXSCALE;
    var string  KEYGRAVITY_S;
    var string  KEYSHAPEDIM_S;
    var int     KEYTOGGLE144;
    var float   KEYEMITFLOAT220;
    var float   KEYEMITFLOAT140;
    var string  KEYSHAPEOFFSET_S;
    var string  KEYEMITSTRING120;
    var string  KEYDIRMODE_S;
    var string  KEYEMITSTRING244;
    var string  KEYDIRFLAG_S;
    var string  KEYDIRTARGET_S;
    var float   KEYEMITFLOAT320;
    var float   KEYEMITFLOAT328;
    var float   KEYEMITFLOAT496;
    // light, sound and a further effect
    var string  KEYLIGHTPRESET;
    var float   KEYLIGHTRANGE;
    var string  SFXID;
    var int     KEYSFXAMBIENT;
    var string  KEYCASTFX;
    // the effect's motion, collision and lifetime
    var float   KEYGRAVITY;
    var string  KEYSPIN_S;
    var string  KEYTRJMODE_S;
    var float   KEYEASESPEED;
    var int     KEYCHECKCOLLISION;
    var float   KEYLIFETIME;
};
