// The game's triggers and object generators.

#include "game/items/oTrigger.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/items/oAIVobMove.h"
#include "game/items/oItem.h"
#include "game/services/oHeroService.h"
#include "game/services/oSessionService.h"

// Reacts to trigger events by changing the level, calling a script function or putting a new
// object into the world. The two triggers run the engine's firing first and then act through the
// hero and session services or the global parser. The two generators override OnTrigger directly
// and place what they make by their own transform. Where a class archives fields, it handles the
// base's data first and then its own under the same names and in the same order for writing and
// reading, so both sides must change together.
zCLASS_DEFINITION(oCTriggerChangeLevel, zCTrigger, 0, 0);
zCLASS_DEFINITION(oCTriggerScript, zCTrigger, 0, 0);
zCLASS_DEFINITION(oCObjectGenerator, zCVob, 0, 0);
zCLASS_DEFINITION(oCDummyVobGenerator, zCVob, 0, 0);


namespace {

void LogTrigger(zCVob* vob, const char* what, const zSTRING& target) {
    // Leaves before the message text is put together, so a low filter level costs no string work.
    if (zerr.GetFilterLevel() < 8) return;
    zERR_MESSAGE(8, 0,
                 "B: TRIGGER: " + vob->_GetClassDef()->GetClassName() + " " + vob->GetObjectName() + what +
                     target);
}

} // namespace

// ---- level change -------------------------------------------------------------------------------

void oCTriggerChangeLevel::TriggerTarget(zCVob* other) {
    // The base firing happens for whatever vob fired the trigger; only what follows is limited to
    // the hero.
    zCTrigger::TriggerTarget(other);
    oCHeroService& hero = oServices::Hero();
    if (!hero.IsHero(other)) return;
    // a transformed hero first gets his own shape back; the level stays this time
    if (hero.EndTransformation()) return;
    LogTrigger(this, " triggered -> ", levelName);
    // The hero is prepared before the session is asked for the change, while the present level is
    // still his.
    hero.PrepareForLevelChange();
    oServices::Session().TriggerChangeLevel(levelName, startVobName);
}

void oCTriggerChangeLevel::UntriggerTarget(zCVob* other) {
    // This override does not call the base; it passes the untrigger on itself. Several vobs may
    // bear the target name, and each one found is told.
    if (triggerTarget.IsEmpty() || !GetHomeWorld()) return;
    zCArray<zCVob*> targets;
    GetHomeWorld()->SearchVobListByName(triggerTarget, targets);
    for (zCVob* vob : targets)
        vob->GetEM()->OnUntrigger(this, other);
}

void oCTriggerChangeLevel::Archive(zCArchiver& arc) {
    zCTrigger::Archive(arc);
    arc.WriteString("levelName", levelName);
    arc.WriteString("startVobName", startVobName);
}

void oCTriggerChangeLevel::Unarchive(zCArchiver& arc) {
    zCTrigger::Unarchive(arc);
    arc.ReadString("levelName", levelName);
    arc.ReadString("startVobName", startVobName);
}

// ---- script call ---------------------------------------------------------------------------------

void oCTriggerScript::SetScriptFunc(const zSTRING& func, int count) {
    scriptFunc = func;
    SetNumCanBeActivated(count);
    // This count has 16 bits, so count must not exceed 32767 if both counts are to agree.
    countCanBeActivated = static_cast<std::int16_t>(count);
}

void oCTriggerScript::TriggerTarget(zCVob* other) {
    zCTrigger::TriggerTarget(other);
    LogTrigger(this, " triggered -> ", scriptFunc);
    parser.SetInstance(zSTRING("SELF"), oCVob::IsNpc(other) ? static_cast<void*>(other) : nullptr);
    // OTHER and ITEM are cleared because bindings outlive a call: the trade manager's lookup, for
    // one, leaves them set, and the function would see those old objects.
    parser.SetInstance(zSTRING("OTHER"), nullptr);
    parser.SetInstance(zSTRING("ITEM"), nullptr);
    // The call gets an upper-case copy, so scriptFunc keeps its spelling for the archive and the
    // log.
    zSTRING func = scriptFunc;
    func.Upper();
    parser.CallFunc(func);
}

void oCTriggerScript::UntriggerTarget(zCVob* other) {
    LogTrigger(this, " untriggered -> ", scriptFunc);
    zCTrigger::UntriggerTarget(other);
}

void oCTriggerScript::Archive(zCArchiver& arc) {
    zCTrigger::Archive(arc);
    arc.WriteString("scriptFunc", scriptFunc);
}

void oCTriggerScript::Unarchive(zCArchiver& arc) {
    zCTrigger::Unarchive(arc);
    arc.ReadString("scriptFunc", scriptFunc);
}

// ---- generators ------------------------------------------------------------------------------------

void oCObjectGenerator::OnTrigger(zCVob*, zCVob*) {
    zCWorld* world = GetHomeWorld();
    if (!world || objectName.IsEmpty()) return;
    if (zerr.GetFilterLevel() >= 8)
        zERR_MESSAGE(8, 0,
                     "B: TRIGGER: " + _GetClassDef()->GetClassName() + " " + GetObjectName() + " triggered");
    zSTRING upper = objectName;
    upper.Upper();
    // Tested on the upper-case copy, so the letter case of the extension does not matter. Such a
    // name creates nothing.
    if (upper.Search(".YRV") > 0) return;
    zCVob* made = nullptr;
    const int index = parser.GetIndex(upper);
    // A positive symbol index makes an item. Any other result takes the name as a visual, in its
    // original spelling.
    if (index > 0) {
        made = oServices::Session().CreateItem(index);
    } else {
        made = new zCVob;
        made->SetVisual(objectName);
    }
    if (!made) return;
    made->SetPhysicsEnabled(1);
    // Set before AddVob, so the object enters the world at the generator's place and not at its
    // default one.
    made->SetTrafoObjToWorld(GetTrafoObjToWorld());
    world->AddVob(made);
    // Gives up the reference held since creation; from here on the world keeps the object.
    made->Release();
}

void oCObjectGenerator::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteString("objectName", objectName);
    arc.WriteFloat("objectSpeed", objectSpeed);
}

void oCObjectGenerator::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    arc.ReadString("objectName", objectName);
    arc.ReadFloat("objectSpeed", objectSpeed);
}

oCDummyVobGenerator::oCDummyVobGenerator() {
    SetShowVisual(0);
    SetCollDetStat(0);
    SetCollDetDyn(0);
    SetSleeping(0);
}

void oCDummyVobGenerator::OnTrigger(zCVob*, zCVob*) {
    zCWorld* world = GetHomeWorld();
    if (!world) return;
    auto* arrow = new oCItem(zSTRING("Arrow"), 1);
    auto* ai = new oCAIArrow;
    arrow->SetAI(ai);
    // The arrow holds the AI after SetAI, so the creator's reference can go.
    ai->Release();
    arrow->SetSleeping(0);
    arrow->SetVobName("Pfeil von Dummy-Generator");
    world->AddVob(arrow);
    zMAT4 trafo = GetTrafoObjToWorld();
    // The turn is applied in the generator's own frame: the direction changes by 90 degrees about
    // its Y axis while the position stays.
    trafo.PostRotateY(90);
    arrow->SetTrafoObjToWorld(trafo);
    arrow->Release();
}
