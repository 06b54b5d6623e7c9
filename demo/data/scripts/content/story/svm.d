// The standard voice lines: one module per voice the characters use ("SVM_" and the voice).
// Voice 3 (Aldo) has recorded its lines; the other voices have none yet, but each voice up to
// SVM_MODULES has its module.
const int SVM_MODULES = 16;

instance SVM_0 (C_SVM) {};
instance SVM_1 (C_SVM) {};

instance SVM_2 (C_SVM) {
};

instance SVM_3 (C_SVM) {
    GREETINGS       = "SVM_3_GREETINGS";
    SMALLTALK01     = "SVM_3_SMALLTALK01";
    SMALLTALK02     = "SVM_3_SMALLTALK02";
    WHATDOYOUWANT   = "SVM_3_WHATDOYOUWANT";
    HELP            = "SVM_3_HELP";
    THANKS          = "SVM_3_THANKS";
    GOODBYE         = "SVM_3_GOODBYE";
};

instance SVM_4 (C_SVM) {
};

instance SVM_5 (C_SVM) {};
instance SVM_6 (C_SVM) {};
instance SVM_7 (C_SVM) {};
instance SVM_8 (C_SVM) {};
instance SVM_9 (C_SVM) {};
instance SVM_10 (C_SVM) {};
instance SVM_11 (C_SVM) {};
instance SVM_12 (C_SVM) {};
instance SVM_13 (C_SVM) {};
instance SVM_14 (C_SVM) {};

instance SVM_15 (C_SVM) {
};
