#pragma once
// zCEvMsgCutscene: what a cutscene tells each of its role objects (start, stop, interrupt,
// resume), with the cutscene's name and the three flags the sender sets per role. High
// priority; archives keep only the sub-type. Reference counted; main thread only.

#include "engine/base/zstring.h"
#include "engine/world/zEventMessage.h"

class zCEvMsgCutscene : public zCEventMessage {
    zCLASS_DECLARATION(zCEvMsgCutscene)
public:
    enum TCutsceneSubType : std::uint16_t {
        EV_CS_STARTPLAY,
        EV_CS_STOP,
        EV_CS_INTERRUPT,
        EV_CS_RESUME,
        EV_CS_MAX
    };

    zCEvMsgCutscene() = default;
    explicit zCEvMsgCutscene(TCutsceneSubType sub) : zCEventMessage(sub) {}

    int IsHighPriority() override { return 1; }
    void Delete() override { deleted = 1; }
    int IsDeleted() override { return deleted; }
    int MD_GetNumOfSubTypes() override { return EV_CS_MAX; }
    // "EV_CS_STARTPLAY" .. "EV_CS_RESUME"; empty for any other index.
    zSTRING MD_GetSubTypeString(int index) override;

    // Stored upper case.
    void SetCutsceneName(zSTRING name);
    zSTRING GetCutsceneName() const { return csName; }
    // Whether the message tells a camera path to stop: a cutscene's stop or interrupt.
    static int IsCutsceneStopMessage(zCEventMessage* msg);

    zSTRING csName;
    int isOutputUnit = 0;     // the sender plays one spoken line, not a real cutscene
    int isGlobalCutscene = 0; // the sender's properties mark a global cutscene
    int isMainRole = 0;       // the receiver is the sender's main role object
    int deleted = 0;
};
