#pragma once
// zCCSProps: how and when a cutscene may run: global or ambient, looping, waiting for a
// trigger, the camera distance at which it plays, the range of its role search, how often it
// may run, its stage's vob subtree and the script function its stop calls. Every cutscene owns
// one and archives it; the game derives oCCSProps. Distances in centimetres. Reference
// counted; main thread only.

#include "engine/base/zObject.h"
#include "engine/base/zstring.h"

class zCCSRole;
class zCVob;

class zCCSProps : public zCObject {
    zCLASS_DECLARATION(zCCSProps)
public:
    enum zTCSRunBehaviour : int { RUN_ALWAYS = 0, RUN_TIMES = 1, RUN_PERHOUR = 2, RUN_PERDAY = 3 };

    zCCSProps() = default;

    // "name" only in save games; playToEnd is never archived.
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    // Whether the vob may take the role: this object's CheckRole.
    virtual int AcceptRole(zCCSRole* role, zCVob* vob);
    // Whether the vob may keep the role (every vob here).
    virtual int CheckRole(zCCSRole* role, zCVob* vob);
    // The reason the role check gives when CheckRole refused (2: interrupt, not stop).
    virtual int GetCheckRoleResult();
    // The camera may be that far from the main role (always while playToEnd is set).
    virtual int CheckDistance(float dist);
    // A role candidate may be that far from the stage.
    virtual int CheckRange(float dist);
    // The flags, distances and run behaviour as Info lines.
    virtual void PrintDebugInfo();

    zSTRING GetName() const { return name; }
    zSTRING GetScriptFuncOnStop() const { return scriptFuncOnStop; }

    zSTRING name;
    int csLoop = 0;
    int globalCutscene = 0;
    float distance = 500.0f; // negative: no limit
    int hasToBeTriggerd = 0;
    float range = 2000.0f; // negative: no limit
    int playToEnd = 0;
    int numLockedBlocks = 0;
    zSTRING StageName;
    zSTRING scriptFuncOnStop;
    int runBehaviour = RUN_ALWAYS;
    int runBehaviourValue = 0;
};

// The choices of a run behaviour in archives.
extern const char* const zCS_RUN_BEHAVIOUR_CHOICES; // "RUN_ALWAYS;RUN_TIMES;RUN_PERHOUR;RUN_PERDAY"
