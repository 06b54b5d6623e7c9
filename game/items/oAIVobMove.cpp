// The movement AIs of game objects.

#include "game/items/oAIVobMove.h"

#include "engine/base/zError.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

zCLASS_DEFINITION(oCAIVobMove, zCAIBase, 0, 0);
zCLASS_DEFINITION(oCAIVobMoveTorch, oCAIVobMove, 0, 0);
zCLASS_DEFINITION(oCAIArrow, oCAIVobMove, 0, 0);

oCAIVobMove::~oCAIVobMove() {
    for (zCVob* vob : ignoreVobList)
        vob->Release();
}

void oCAIVobMove::AddIgnoreCDVob(zCVob* vob) {
    if (!vob || ignoreVobList.Search(vob) >= 0) return;
    vob->AddRef();
    ignoreVobList.InsertEnd(vob);
}

void oCAIVobMove::Init(zCVob* vob, zCVob* who, const zVEC3& start, float angle, float speed,
                       const zMAT4* trafo) {
    owner = who;
    if (vob && vob->GetAI() != this) vob->SetAI(this);
    startPos = start;
    launchAngle = angle;
    launchSpeed = speed;
    if (!vob) return;
    if (!vob->GetHomeWorld() && who && who->GetHomeWorld()) who->GetHomeWorld()->AddVob(vob);
    if (!vob->GetHomeWorld()) {
        zERR_WARNING("U:VOBAI:No homeworld found.");
        return;
    }
    vob->SetPositionWorld(start);
    vob->SetSleeping(0);
    launched = trafo ? 1 : 0;
    vob->SetPhysicsEnabled(trafo ? 1 : 0);
}
