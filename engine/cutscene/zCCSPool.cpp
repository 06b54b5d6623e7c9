/*
 * Holds the run count of one cutscene and judges from it whether another run fits. The constructor
 * takes only the name; the limit comes from SetRunBehaviour or Unarchive. IsAllowedToPlay compares
 * numPlayed with that limit to permit a run, and TestedDeactivation compares the two again to
 * close the entry.
 */
#include "engine/cutscene/zCCSPool.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/cutscene/zCCSContext.h"

zCLASS_DEFINITION(zCCSPoolItem, zCObject, 0, 0);

zCCSPoolItem::zCCSPoolItem(zCCSCutsceneContext* context) {
    if (!context) return;
    zSTRING name = context->GetCSName();
    static_cast<zSTRING&>(*this) = name.Upper();
}

// The name, the run behaviour and its value stay, so the entry counts afresh against the same
// limit.
void zCCSPoolItem::Init() {
    deactivated = 0;
    numPlayed = 0;
    totalPlayed = 0;
    flags = 0;
}

int zCCSPoolItem::IsAllowedToPlay() const {
    // With a value of 2, numPlayed 0 and 1 leave room and 2 does not. The deactivated field plays
    // no part in this result.
    return runBehaviour == zCCSProps::RUN_ALWAYS || runBehaviourValue > numPlayed ? 1 : 0;
}

void zCCSPoolItem::TestedDeactivation() {
    // n runs in all: deactivated once the n-th has been counted
    if (runBehaviour == zCCSProps::RUN_TIMES && numPlayed >= runBehaviourValue) deactivated = 1;
}

void zCCSPoolItem::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    // Unarchive reads in this same order, which an encoding that stores values without names
    // depends on.
    arc.WriteString("itemName", *this);
    arc.WriteEnum("runBehaviour", zCS_RUN_BEHAVIOUR_CHOICES, runBehaviour);
    arc.WriteInt("runBehaviourValue", runBehaviourValue);
    arc.WriteInt("numPlayed", numPlayed);
    arc.WriteInt("deactivated", deactivated);
    arc.WriteInt("flags", flags);
}

void zCCSPoolItem::Unarchive(zCArchiver& arc) {
    zCObject::Unarchive(arc);
    zSTRING name = static_cast<const zSTRING&>(*this);
    arc.ReadString("itemName", name);
    static_cast<zSTRING&>(*this) = name.Upper();
    arc.ReadEnum("runBehaviour", runBehaviour);
    arc.ReadInt("runBehaviourValue", runBehaviourValue);
    arc.ReadInt("numPlayed", numPlayed);
    arc.ReadInt("deactivated", deactivated);
    arc.ReadInt("flags", flags);
}

void zCCSPoolItem::PrintDebugInfo() {
    zERR_MESSAGE(1, zERR_BEGIN,
                 "B: CS: Cutscene \"" + static_cast<const zSTRING&>(*this) + "\" in history-pool");
    if (deactivated) zERR_MESSAGE(1, 0, "B: CS: *** deactivated ***");
    zERR_MESSAGE(1, 0, "B: CS: num of runs: " + zSTRING(numPlayed));
    zERR_MESSAGE(1, zERR_END, "");
}
