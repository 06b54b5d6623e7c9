// Aldo's errand as his mission: he can give it once the hero has promised to fetch the tools, it
// has succeeded when the hero has handed them over, and its success closes the quest log's topic.

// Set when the hero has handed Aldo his tools.
var int aldoToolsReturned;

instance MIS_Aldo_Tools (C_MISSION) {
    name                = "Aldo's Tools";
    description         = "Fetch Aldo's tools from the barn beyond the track.";
    offerConditions     = MIS_Aldo_Tools_OfferConditions;
    successConditions   = MIS_Aldo_Tools_SuccessConditions;
    success             = MIS_Aldo_Tools_Success;
};
func int MIS_Aldo_Tools_OfferConditions() {
    return aldoToolsPromised;
};
func int MIS_Aldo_Tools_SuccessConditions() {
    return aldoToolsReturned;
};
func void MIS_Aldo_Tools_Success() {
    Log_SetTopicStatus(TOPIC_AldoTools, LOG_SUCCESS);
    Log_AddEntry(TOPIC_AldoTools, "I brought Aldo his tools.");
};
