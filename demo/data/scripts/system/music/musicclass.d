// The music script's classes, laid over the engine's music configuration, themes and jingles.
// The order and the types of the fields are fixed by the engine.

// The music system: its volume (0 .. 1) first; the others are kept for the configuration.
class C_MUSICSYS_CFG {
    var float volume;
    var int bitResolution;
    var int globalReverbEnabled;
    var int sampleRate;
    var int numChannels;
    var int reverbBufferSize;
};

// A theme: a segment file of the music directory, looping in the background.
class C_MUSICTHEME {
    var string file;
    var float vol;
    var int loop;
    var float reverbMix;     // dB
    var float reverbTime;    // ms
    var int transType;       // 1 none, 2 groove, 3 fill, 4 break, 5 intro, 6 end, 7 end and intro
    var int transSubType;    // 1 immediately, 2 on the beat, 3 on the measure
};

// A jingle: a motif of the running theme's style, played once over it.
class C_MUSICJINGLE {
    var string name;         // the motif
    var int loop;
    var float vol;
    var int transSubType;
};

prototype C_MUSICTHEME_DEF (C_MUSICTHEME) {
    file            = "default.sgt";
    vol             = 1.0;
    loop            = 1;
    reverbMix       = -12.0;
    reverbTime      = 2500.0;
    transType       = 2;
    transSubType    = 3;
};
