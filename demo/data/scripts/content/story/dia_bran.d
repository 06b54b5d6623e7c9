// Bran's dialogue: who he is, what the village says of Aldo's errand (the news of it reaches him
// from Aldo, ai/b_news.d) and the farewell. SELF is Bran, OTHER the hero.

instance DIA_Bran_Hello (C_INFO) {
    npc         = SHEPHERD_BRAN;
    nr          = 1;
    condition   = DIA_Bran_Hello_Condition;
    information = DIA_Bran_Hello_Info;
    description = "Who are you?";
};
func int DIA_Bran_Hello_Condition() {
    return 1;
};
func void DIA_Bran_Hello_Info() {
    AI_Output(other, self, "DIA_BRAN_HELLO_15_00"); // Who are you?
    AI_Output(self, other, "DIA_BRAN_HELLO_02_01"); // Bran. I keep the sheep and an eye on Aldo's hut.
};

// Whether the news that the hero took on Aldo's errand has reached him.
func int B_BranHeardOfErrand() {
    if (Npc_HasNews(self, NEWS_ALDO_ERRAND, other, FARMER_ALDO) > 0) { return 1; };
    return 0;
};

// While the errand runs.
instance DIA_Bran_Errand (C_INFO) {
    npc         = SHEPHERD_BRAN;
    nr          = 2;
    condition   = DIA_Bran_Errand_Condition;
    information = DIA_Bran_Errand_Info;
    description = "What do people say?";
};
func int DIA_Bran_Errand_Condition() {
    if (B_BranHeardOfErrand() && aldoToolsReturned == 0) { return 1; };
    return 0;
};
func void DIA_Bran_Errand_Info() {
    AI_Output(other, self, "DIA_BRAN_ERRAND_15_00"); // What do people say?
    AI_Output(self, other, "DIA_BRAN_ERRAND_02_01"); // Aldo says you went for his tools in the barn. Mind the crawler up in the loft.
};

// Once the tools are back with Aldo.
instance DIA_Bran_Tools (C_INFO) {
    npc         = SHEPHERD_BRAN;
    nr          = 3;
    condition   = DIA_Bran_Tools_Condition;
    information = DIA_Bran_Tools_Info;
    description = "What do people say?";
};
func int DIA_Bran_Tools_Condition() {
    if (B_BranHeardOfErrand() && aldoToolsReturned == 1) { return 1; };
    return 0;
};
func void DIA_Bran_Tools_Info() {
    AI_Output(other, self, "DIA_BRAN_TOOLS_15_00"); // What do people say?
    AI_Output(self, other, "DIA_BRAN_TOOLS_02_01"); // Word is you brought Aldo his tools back from the barn. Good work, stranger.
};

instance DIA_Bran_Bye (C_INFO) {
    npc         = SHEPHERD_BRAN;
    nr          = 999;
    condition   = DIA_Bran_Bye_Condition;
    information = DIA_Bran_Bye_Info;
    description = "Farewell.";
    permanent   = 1;
};
func int DIA_Bran_Bye_Condition() {
    return 1;
};
func void DIA_Bran_Bye_Info() {
    AI_Output(other, self, "DIA_BRAN_BYE_15_00"); // Farewell.
    AI_Output(self, other, "DIA_BRAN_BYE_02_01"); // Keep to the path.
    AI_StopProcessInfos(self);
};
