// Aldo's dialogue: he greets the hero unasked, answers about his field, trades (a torch, a
// lockpick and apples), asks the hero to fetch his tools (with a choice; he pays ahead for the lockpick) and
// says goodbye. The lines are output units of ou.csl.

// SELF is Aldo, OTHER the hero, in every condition and information function below.

instance DIA_Aldo_Hello (C_INFO) {
    npc         = FARMER_ALDO;
    nr          = 1;
    important   = 1;
    condition   = DIA_Aldo_Hello_Condition;
    information = DIA_Aldo_Hello_Info;
};
func int DIA_Aldo_Hello_Condition() {
    return 1;
};
func void DIA_Aldo_Hello_Info() {
    AI_Output(self, other, "DIA_ALDO_HELLO_03_01"); // Good day, stranger. Mind the furrows.
    AI_Output(other, self, "DIA_ALDO_HELLO_15_00"); // Hello.
};

instance DIA_Aldo_Field (C_INFO) {
    npc         = FARMER_ALDO;
    nr          = 2;
    condition   = DIA_Aldo_Field_Condition;
    information = DIA_Aldo_Field_Info;
    description = "What do you grow here?";
};
func int DIA_Aldo_Field_Condition() {
    return 1;
};
func void DIA_Aldo_Field_Info() {
    AI_Output(other, self, "DIA_ALDO_FIELD_15_00"); // What do you grow here?
    AI_Output(self, other, "DIA_ALDO_FIELD_03_01"); // Turnips, mostly. Ten rows, then a rest.
    AI_Output(self, other, "DIA_ALDO_FIELD_03_02"); // The watch takes half of them anyway.
};

instance DIA_Aldo_Trade (C_INFO) {
    npc         = FARMER_ALDO;
    nr          = 3;
    condition   = DIA_Aldo_Trade_Condition;
    information = DIA_Aldo_Trade_Info;
    description = "Show me your wares.";
    trade       = 1;
    permanent   = 1;
};
func int DIA_Aldo_Trade_Condition() {
    return 1;
};
// His goods come with him (his instance).
func void DIA_Aldo_Trade_Info() {
    AI_Output(other, self, "DIA_ALDO_TRADE_15_00"); // Show me your wares.
    AI_Output(self, other, "DIA_ALDO_TRADE_03_01"); // Take a look. I pay fair for what I can use.
};

// aldoToolsPromised: see his mission in npc/farmer.d. The quest log's topic of the errand:
const string TOPIC_AldoTools = "Aldo's Tools";

instance DIA_Aldo_Tools (C_INFO) {
    npc         = FARMER_ALDO;
    nr          = 4;
    condition   = DIA_Aldo_Tools_Condition;
    information = DIA_Aldo_Tools_Info;
    description = "Can I help you with anything?";
    // offered again after "Not now." until the hero takes the errand on
    permanent   = 1;
};
func int DIA_Aldo_Tools_Condition() {
    if (aldoToolsPromised == 0) { return 1; };
    return 0;
};
func void DIA_Aldo_Tools_Info() {
    AI_Output(other, self, "DIA_ALDO_TOOLS_15_00"); // Can I help you with anything?
    AI_Output(self, other, "DIA_ALDO_TOOLS_03_01"); // My tools are in the barn beyond the track. Will you fetch them?
    Info_ClearChoices(DIA_Aldo_Tools);
    Info_AddChoice(DIA_Aldo_Tools, "Not now.", DIA_Aldo_Tools_No);
    Info_AddChoice(DIA_Aldo_Tools, "I will fetch them.", DIA_Aldo_Tools_Yes);
};
func void DIA_Aldo_Tools_Yes() {
    AI_Output(other, self, "DIA_ALDO_TOOLS_YES_15_00"); // I will fetch them.
    AI_Output(self, other, "DIA_ALDO_TOOLS_YES_03_01"); // Good. The barn is locked: take this coin for a lockpick. And mind the crawler in the loft.
    AI_Output(self, other, "DIA_ALDO_TOOLS_YES_03_02"); // Its old lock turns left, right, right, left.
    CreateInvItems(other, ItMi_Gold, 10);
    aldoToolsPromised = 1;
    // the village hears of it from him
    Npc_MemoryEntry(self, 0, other, NEWS_ALDO_ERRAND, self);
    Log_CreateTopic(TOPIC_AldoTools, LOG_MISSION);
    Log_SetTopicStatus(TOPIC_AldoTools, LOG_RUNNING);
    Log_AddEntry(TOPIC_AldoTools, "Aldo, the farmer by the field, asked me to fetch his tools from the barn beyond the track. He paid me ten gold ahead for a lockpick: the barn is locked. Its old lock turns left, right, right, left.");
    Info_ClearChoices(DIA_Aldo_Tools);
};
func void DIA_Aldo_Tools_No() {
    AI_Output(other, self, "DIA_ALDO_TOOLS_NO_15_00"); // Not now.
    AI_Output(self, other, "DIA_ALDO_TOOLS_NO_03_01"); // Suit yourself. The barn will not move.
    Info_ClearChoices(DIA_Aldo_Tools);
};

// Back with the tools: he takes them, pays and the errand is done.
const int   ALDO_TOOLS_PAY          = 20;
instance DIA_Aldo_ToolsBack (C_INFO) {
    npc         = FARMER_ALDO;
    nr          = 5;
    condition   = DIA_Aldo_ToolsBack_Condition;
    information = DIA_Aldo_ToolsBack_Info;
    description = "Here are your tools.";
};
func int DIA_Aldo_ToolsBack_Condition() {
    if (aldoToolsPromised == 1 && Npc_HasItems(other, ItMi_AldosTools) >= 1) {
        return 1;
    };
    return 0;
};
func void DIA_Aldo_ToolsBack_Info() {
    AI_Output(other, self, "DIA_ALDO_TOOLSBACK_15_00"); // Here are your tools.
    AI_Output(self, other, "DIA_ALDO_TOOLSBACK_03_01"); // My tools, at last! Thank you. Here, twenty gold pieces for your trouble.
    Npc_RemoveInvItems(other, ItMi_AldosTools, 1);
    CreateInvItems(self, ItMi_AldosTools, 1);
    CreateInvItems(other, ItMi_Gold, ALDO_TOOLS_PAY);
    aldoToolsReturned = 1;
    Log_AddEntry(TOPIC_AldoTools, "I brought Aldo his tools from the barn. He paid me twenty gold pieces.");
    Log_SetTopicStatus(TOPIC_AldoTools, LOG_SUCCESS);
};

instance DIA_Aldo_Bye (C_INFO) {
    npc         = FARMER_ALDO;
    nr          = 999;
    condition   = DIA_Aldo_Bye_Condition;
    information = DIA_Aldo_Bye_Info;
    description = "Farewell.";
    permanent   = 1;
};
func int DIA_Aldo_Bye_Condition() {
    return 1;
};
func void DIA_Aldo_Bye_Info() {
    AI_Output(other, self, "DIA_ALDO_BYE_15_00"); // Farewell.
    AI_Output(self, other, "DIA_ALDO_BYE_03_01"); // Watch your step out there.
    AI_StopProcessInfos(self);
};

// The hero could not pay for a piece in the trade screen: he is told so above the grids.
var int tradeNotEnoughGold;
func void PLAYER_TRADE_NOT_ENOUGH_GOLD() {
    tradeNotEnoughGold += 1;
    PrintScreen("Not enough gold to buy that.", -1, 12, TEXT_FONT_DEFAULT, 2);
};
