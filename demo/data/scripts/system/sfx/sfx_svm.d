// The characters' cries by voice, as the damage road names them: SVM_<voice>_AARGH with its
// variants _1, _2, ... for pain, SVM_<voice>_DEAD for a killing hit. The waves are made by
// data/sound/make_demo_cries.py.

// voice 3 (the farmer)
instance SVM_3_AARGH (C_SFX_DEF)    { file = "svm_3_aargh.wav";   vol = 110; };
instance SVM_3_AARGH_1 (C_SFX_DEF)  { file = "svm_3_aargh_1.wav"; vol = 110; };
instance SVM_3_AARGH_2 (C_SFX_DEF)  { file = "svm_3_aargh_2.wav"; vol = 110; };
instance SVM_3_AARGH_3 (C_SFX_DEF)  { file = "svm_3_aargh_3.wav"; vol = 110; };
instance SVM_3_DEAD (C_SFX_DEF)     { file = "svm_3_dead.wav";    vol = 120; };
