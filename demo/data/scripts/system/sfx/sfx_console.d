// The key-help panel's sounds; the waves are made by data/sound/make_console_sounds.py.
instance HELP_ON (C_SFX_DEF)  { file = "help_on.wav";  vol = 100; reverbLevel = 0.0; };
instance HELP_OFF (C_SFX_DEF) { file = "help_off.wav"; vol = 100; reverbLevel = 0.0; };
