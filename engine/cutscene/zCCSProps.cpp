/*
 * Answers what a cutscene asks of its settings and carries those settings through archives. The
 * distance and range checks compare against a limit that a negative value switches off. The role
 * checks are virtual hooks that accept every vob until a derived class overrides them. Archive and
 * Unarchive mirror each other entry by entry.
 */
#include "engine/cutscene/zCCSProps.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"

zCLASS_DEFINITION(zCCSProps, zCObject, 0, 3);

// The place of a word in this list is its enum value, from RUN_ALWAYS 0 to RUN_PERDAY 3, so list
// and enum must keep the same order.
const char* const zCS_RUN_BEHAVIOUR_CHOICES = "RUN_ALWAYS;RUN_TIMES;RUN_PERHOUR;RUN_PERDAY";

void zCCSProps::Archive(zCArchiver& arc) {
    zCObject::Archive(arc);
    if (arc.InSaveGame()) arc.WriteString("name", name);
    arc.WriteBool("globalCutscene", globalCutscene);
    arc.WriteBool("csLoop", csLoop);
    arc.WriteBool("hasToBeTriggerd", hasToBeTriggerd);
    arc.WriteFloat("distance", distance);
    arc.WriteFloat("range", range);
    arc.WriteInt("numLockedBlocks", numLockedBlocks);
    arc.WriteEnum("runBehaviour", zCS_RUN_BEHAVIOUR_CHOICES, runBehaviour);
    arc.WriteInt("runBehaviourValue", runBehaviourValue);
    arc.WriteString("StageName", StageName);
    arc.WriteString("scriptFuncOnStop", scriptFuncOnStop);
}

void zCCSProps::Unarchive(zCArchiver& arc) {
    zCObject::Unarchive(arc);
    // Read under the same condition as it is written; otherwise every later value would shift in
    // an encoding without names.
    if (arc.InSaveGame()) arc.ReadString("name", name);
    arc.ReadBool("globalCutscene", globalCutscene);
    arc.ReadBool("csLoop", csLoop);
    arc.ReadBool("hasToBeTriggerd", hasToBeTriggerd);
    arc.ReadFloat("distance", distance);
    arc.ReadFloat("range", range);
    arc.ReadInt("numLockedBlocks", numLockedBlocks);
    arc.ReadEnum("runBehaviour", runBehaviour);
    arc.ReadInt("runBehaviourValue", runBehaviourValue);
    arc.ReadString("StageName", StageName);
    arc.ReadString("scriptFuncOnStop", scriptFuncOnStop);
}

int zCCSProps::AcceptRole(zCCSRole* role, zCVob* vob) {
    // Goes through the virtual CheckRole, so one override there decides both taking and keeping a
    // role.
    return CheckRole(role, vob);
}

int zCCSProps::CheckRole(zCCSRole*, zCVob*) {
    return 1;
}

int zCCSProps::GetCheckRoleResult() {
    return 2;
}

int zCCSProps::CheckDistance(float dist) {
    // The limit itself still passes: with the default of 500, a distance of 500 gives 1 and 501
    // gives 0.
    return playToEnd || distance < 0 || dist <= distance ? 1 : 0;
}

int zCCSProps::CheckRange(float dist) {
    // Unlike in CheckDistance, playToEnd does not lift this limit.
    return range < 0 || dist <= range ? 1 : 0;
}

void zCCSProps::PrintDebugInfo() {
    if (globalCutscene)
        zERR_MESSAGE(1, 0, "B: CS: - is a global cutscene.");
    else
        zERR_MESSAGE(5, 0, "B: CS: - is an ambient cutscene.");
    if (csLoop)
        zERR_MESSAGE(1, 0, "B: CS: - loops.");
    else
        zERR_MESSAGE(5, 0, "B: CS: - doesn't loop.");
    if (hasToBeTriggerd) zERR_MESSAGE(1, 0, "B: CS: - has to be triggered.");
    zERR_MESSAGE(1, 0, "B: CS: - distance: " + zSTRING(distance));
    zERR_MESSAGE(1, 0, "B: CS: - range: " + zSTRING(range));
    zSTRING behaviour;
    switch (runBehaviour) {
    case RUN_ALWAYS:
        behaviour = "RUN_ALWAYS";
        break;
    case RUN_TIMES:
        behaviour = zSTRING(runBehaviourValue) + " times";
        break;
    case RUN_PERHOUR:
        behaviour = zSTRING(runBehaviourValue) + " times per hour";
        break;
    case RUN_PERDAY:
        behaviour = zSTRING(runBehaviourValue) + " times per day";
        break;
    // runBehaviour is a plain int that archives can fill, so it may lie outside the enum.
    default:
        behaviour = "unknown";
        break;
    }
    zERR_MESSAGE(1, 0, "B: CS: - runBehaviour: " + behaviour);
}
