// The sound-effect script's classes, laid over the engine's sound frame and its driver
// configuration. The order and the types of the fields are fixed by the engine.

// One recording: a wave file of the sound directory and how it plays.
class C_SFX {
    var string file;            // wave file name
    var float pitchOff;         // semitones up (or down, negative)
    var float pitchVar;         // random spread in semitones per play
    var int vol;                // 0 .. 127
    var int loop;               // 1: loops
    var int loopStartOffset;    // the looping part, in bytes of sample data
    var int loopEndOffset;      // -1: to the end
    var float reverbLevel;      // share of the room's reverb
    var string pfxName;         // a particle effect that goes with the sound
};

prototype C_SFX_DEF (C_SFX) {
    vol             = 127;
    loopEndOffset   = -1;
    reverbLevel     = 0.5;
};

// The sound driver: master volume, the first format tried and the number of sound channels.
class C_SNDSYS_CFG {
    var float volume;
    var int bitResolution;
    var int sampleRate;
    var int useStereo;
    var int numSFXChannels;
    var string used3DProviderName;
};
