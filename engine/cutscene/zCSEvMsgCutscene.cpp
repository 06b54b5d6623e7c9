/*
 * Gives cutscene messages their sub-type names, stores the cutscene's name in upper case and
 * recognises stop and interrupt. The name table must keep the enum's order; null or a message of
 * another class counts as no stop.
 */
#include "engine/cutscene/zCSEvMsgCutscene.h"

zCLASS_DEFINITION(zCEvMsgCutscene, zCEventMessage, 0, 0);

zSTRING zCEvMsgCutscene::MD_GetSubTypeString(int index) {
    static const char* const names[EV_CS_MAX] = {"EV_CS_STARTPLAY", "EV_CS_STOP", "EV_CS_INTERRUPT",
                                                 "EV_CS_RESUME"};
    if (index < 0 || index >= EV_CS_MAX) return zSTRING();
    return zSTRING(names[index]);
}

void zCEvMsgCutscene::SetCutsceneName(zSTRING name) {
    name.Upper();
    csName = name;
}

int zCEvMsgCutscene::IsCutsceneStopMessage(zCEventMessage* msg) {
    auto* cs = dynamic_cast<zCEvMsgCutscene*>(msg);
    return cs && (cs->GetSubType() == EV_CS_STOP || cs->GetSubType() == EV_CS_INTERRUPT) ? 1 : 0;
}
