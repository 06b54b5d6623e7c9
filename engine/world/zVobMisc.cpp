/*
 * Passes triggers, untriggers and messages on to vobs found by name in the home world. The base
 * class collects the targets, holds them during delivery and reaches them through their event
 * managers; the derived classes decide whether, when and to whom something is sent. In zCTrigger
 * an event passes its filter bit to ActivateTrigger, which fires at once or stores the instigator
 * and waits for OnTimer. zCTriggerList replaces the firing step with a walk over several targets,
 * and actTarget and sendOnTrigger carry its state across the waits.
 */
#include "engine/world/zVobMisc.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zTimer.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/spatial/zCollisionObject.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVobMover.h"
#include "engine/world/zWorld.h"

#include <algorithm>
#include <cstdio>
#include <limits>

zCLASS_DEFINITION(zCEventCommon, zCEventMessage, 0, 0);
zCLASS_DEFINITION_ABSTRACT(zCTriggerBase, zCVob, 0, 0);
zCLASS_DEFINITION(zCTrigger, zCTriggerBase, 0, 2);
zCLASS_DEFINITION(zCTriggerList, zCTrigger, 0, 0);
zCLASS_DEFINITION(zCTriggerTeleport, zCTrigger, 0, 0);
zCLASS_DEFINITION(zCTriggerUntouch, zCTriggerBase, 0, 1);
zCLASS_DEFINITION(zCTriggerWorldStart, zCTriggerBase, 0, 0);
zCLASS_DEFINITION(zCMessageFilter, zCTriggerBase, 0, 0);
zCLASS_DEFINITION(zCCodeMaster, zCTriggerBase, 0, 0);
zCLASS_DEFINITION(zCMoverControler, zCTriggerBase, 0, 0);

namespace {

zSTRING Upper(const zSTRING& s) {
    zSTRING u(s);
    u.Upper();
    return u;
}

// Archive and Unarchive both build their entry names here, so the two stay in step: base
// "fireDelay" with index 3 gives "fireDelay3".
zSTRING Indexed(const char* base, int i) {
    char buf[48];
    std::snprintf(buf, sizeof(buf), "%s%d", base, i);
    return zSTRING(buf);
}

// A count read from a file, kept inside [lo, hi].
int Bounded(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}

} // namespace

// ---- zCEventCommon ----------------------------------------------------------------------

zSTRING zCEventCommon::MD_GetSubTypeString(int index) {
    switch (index) {
    case zEVENT_ENABLE:
        return "ENABLE";
    case zEVENT_DISABLE:
        return "DISBLE";
    case zEVENT_TOGGLE_ENABLED:
        return "TOGGLE_ENABLED";
    default:
        return zSTRING();
    }
}

// The comparison ignores case by upper-casing copies of both names. An empty wanted name matches
// nothing, so an unset name filter lets no vob in and an unused code master entry never claims a
// nameless vob.
bool zVobNameMatches(const zSTRING& wanted, const zCVob* vob) {
    if (!vob || wanted.IsEmpty()) return false;
    return Upper(wanted) == Upper(vob->GetObjectName());
}

// ---- zCTriggerBase ----------------------------------------------------------------------

zCTriggerBase::zCTriggerBase() {
    SetCollisionClass(&zCCollObjectBoxPassThrough::s_oCollObjClass);
    SetCollDetStat(0);
    SetCollDetDyn(1);
    SetShowVisual(1);
    traceRayIgnored = 1;
}

void zCTriggerBase::SetTriggerTarget(const zSTRING& name) {
    triggerTarget = Upper(name);
}

void zCTriggerBase::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteString("triggerTarget", triggerTarget);
}

void zCTriggerBase::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    arc.ReadString("triggerTarget", triggerTarget);
    // Archived text does not pass through SetTriggerTarget, so the upper-casing is repeated here.
    triggerTarget.Upper();
}

void zCTriggerBase::CollectTargets(const zSTRING& name, zCArray<zCVob*>& out) const {
    if (name.IsEmpty() || !GetHomeWorld()) return;
    // Entries already in out belong to the caller; references are taken just for those added from
    // here on. Each call needs a matching ReleaseTargets, or the targets stay alive.
    const int first = out.GetNum();
    GetHomeWorld()->SearchVobListByName(Upper(name), out);
    // A target's reaction may take other targets out of the world: hold them meanwhile.
    for (int i = first; i < out.GetNum(); ++i)
        out[i]->AddRef();
}

// Releases every entry, so the list may hold nothing but what CollectTargets put there.
void zCTriggerBase::ReleaseTargets(zCArray<zCVob*>& list) {
    for (zCVob* v : list)
        v->Release();
    list.EmptyList();
}

void zCTriggerBase::SendTriggerTo(const zSTRING& name, zCVob* other, zCVob* instigator,
                                  bool untrigger) const {
    zCArray<zCVob*> targets;
    CollectTargets(name, targets);
    for (zCVob* t : targets) {
        // The event manager is asked for when the target's turn comes, not during the collecting.
        // A target without one is passed over and the others still get their event.
        zCEventManager* em = t->GetEM();
        if (!em) continue;
        if (untrigger)
            em->OnUntrigger(other, instigator);
        else
            em->OnTrigger(other, instigator);
    }
    ReleaseTargets(targets);
}

void zCTriggerBase::SendMessageTo(const zSTRING& name, zCEventMessage* (*make)(void* ctx), void* ctx) const {
    zCArray<zCVob*> targets;
    CollectTargets(name, targets);
    for (zCVob* t : targets) {
        // make is called once per target, so no two targets share a message. It is handed over to
        // OnMessage and not touched afterwards; without an event manager nobody takes it, and it
        // is released here.
        zCEventMessage* msg = make(ctx);
        zCEventManager* em = t->GetEM();
        if (em)
            em->OnMessage(msg, const_cast<zCTriggerBase*>(this));
        else
            msg->Release();
    }
    ReleaseTargets(targets);
}

void zCTriggerBase::OnTrigger(zCVob*, zCVob* instigator) {
    SendTriggerTo(triggerTarget, this, instigator, false);
}

void zCTriggerBase::OnUntrigger(zCVob*, zCVob* instigator) {
    SendTriggerTo(triggerTarget, this, instigator, true);
}

void zCTriggerBase::OnTouch(zCVob* other) {
    // The touching vob is passed in both roles, unlike OnTrigger, which names this trigger as the
    // sender. The target therefore learns who touched, not which volume was touched.
    SendTriggerTo(triggerTarget, other, other, false);
}

void zCTriggerBase::OnUntouch(zCVob* other) {
    SendTriggerTo(triggerTarget, other, other, true);
}

// ---- zCTrigger --------------------------------------------------------------------------

zCTrigger::zCTrigger() {
    triggerTarget.Clear();
    SetFlag(IS_ENABLED, Flag(START_ENABLED));
}

zCTrigger::~zCTrigger() {
    if (savedOtherVob) savedOtherVob->Release();
    savedOtherVob = nullptr;
}

void zCTrigger::SetNumCanBeActivated(int n) {
    // Without the clamp a large count would wrap in the 16-bit fields: 40000 becomes 32767 instead
    // of a negative number. Setting the count also refills what is left. A negative count means no
    // limit, since CanBeActivatedNow refuses just 0 and TriggerTargetPost lowers just positive
    // values.
    n = Bounded(n, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
    numCanBeActivated = countCanBeActivated = static_cast<std::int16_t>(n);
}

void zCTrigger::SetSavedOtherVob(zCVob* vob) {
    // The new reference is taken before the old one is dropped, so storing the same vob again
    // cannot free it in between.
    if (vob) vob->AddRef();
    if (savedOtherVob) savedOtherVob->Release();
    savedOtherVob = vob;
}

// Puts the run-time state back: enabled as at the start, no retrigger wait and no held instigator.
// The remaining activation count is not touched here; SetNumCanBeActivated refills it.
void zCTrigger::ClearStateInternals() {
    SetFlag(IS_ENABLED, Flag(START_ENABLED));
    nextTimeTriggerable = 0;
    SetSavedOtherVob(nullptr);
}

int zCTrigger::CanBeActivatedNow(zCVob* other) {
    if (!IsEnabled()) return 0;
    if (countCanBeActivated == 0) return 0;
    if (IsOnTimer()) return 0;
    if (ztimer.GetTotalTimeF() < nextTimeTriggerable) return 0;
    // A missing vob passes once the state checks above are met, so callers that need one must test
    // for it themselves. For a given vob a single match is enough: with just the PC bit set, an
    // NPC still passes if its name equals respondToVobName.
    if (!other) return 1;
    const zTVobCharClass cls = other->GetCharacterClass();
    if ((Filter(RESPOND_TO_OBJECT) && cls == zVOB_CHAR_CLASS_NONE) ||
        (Filter(RESPOND_TO_PC) && cls == zVOB_CHAR_CLASS_PC) ||
        (Filter(RESPOND_TO_NPC) && cls == zVOB_CHAR_CLASS_NPC))
        return 1;
    return zVobNameMatches(respondToVobName, other) ? 1 : 0;
}

void zCTrigger::ActivateTrigger(zCVob* vob) {
    // An activation that arrives while a delayed one is waiting is dropped, not queued, so the
    // stored instigator stays that of the first.
    if (IsOnTimer() || !CanBeActivatedNow(vob) || !IsEnabled()) return;
    // With a delay nothing is sent or counted yet. OnTimer does both later, so the retrigger wait
    // runs from the actual firing. A delay of 1.5 seconds sets the timer to 1500 ms.
    if (fireDelaySec > 0) {
        SetSavedOtherVob(vob);
        SetOnTimer(fireDelaySec * 1000.0f);
        return;
    }
    TriggerTarget(vob);
    TriggerTargetPost();
}

void zCTrigger::TriggerTargetPost() {
    // A count of 0 or below stays as it is, which keeps unlimited triggers unlimited. With a total
    // time of 10000 ms and a wait of 3 seconds, the next activation is possible from 13000 ms.
    if (countCanBeActivated > 0) --countCanBeActivated;
    nextTimeTriggerable = ztimer.GetTotalTimeF() + retriggerWaitSec * 1000.0f;
}

void zCTrigger::DeactivateTrigger(zCVob* vob) {
    // Neither the activation count nor the retrigger wait is asked here, so the untrigger that
    // belongs to the last permitted activation still goes out. One that comes during a fire delay
    // is dropped.
    if (!IsOnTimer() && IsEnabled() && Flag(SEND_UNTRIGGER)) UntriggerTarget(vob);
}

void zCTrigger::TriggerTarget(zCVob* instigator) {
    SendTriggerTo(triggerTarget, this, instigator, false);
}

void zCTrigger::UntriggerTarget(zCVob* instigator) {
    SendTriggerTo(triggerTarget, this, instigator, true);
}

void zCTrigger::OnTrigger(zCVob*, zCVob* instigator) {
    if (Filter(REACT_TO_ON_TRIGGER)) ActivateTrigger(instigator);
}

void zCTrigger::OnUntrigger(zCVob*, zCVob* instigator) {
    if (Filter(REACT_TO_ON_TRIGGER)) DeactivateTrigger(instigator);
}

void zCTrigger::OnTouch(zCVob* other) {
    if (Filter(REACT_TO_ON_TOUCH)) ActivateTrigger(other);
}

void zCTrigger::OnUntouch(zCVob* other) {
    if (Filter(REACT_TO_ON_TOUCH)) DeactivateTrigger(other);
}

void zCTrigger::OnDamage(zCVob*, zCVob* instigator, float damage, int, const zVEC3&) {
    // The damage has to exceed the threshold: 25 points against a threshold of 25 do not fire. The
    // separate test against 0 keeps harmless hits out even if the threshold is negative.
    if (Filter(REACT_TO_ON_DAMAGE) && damage > 0 && damage > damageThreshold) ActivateTrigger(instigator);
}

int zCTrigger::HandleEnableMessage(zCEventMessage* msg) {
    // The class is checked before the subtype is read, because subtype numbers have a meaning just
    // within their own message class. The result tells a caller whether the message was one of the
    // three handled here.
    if (!msg || !zCObject::CheckInheritance(&zCEventCommon::classDef, msg->_GetClassDef())) return 0;
    switch (msg->GetSubType()) {
    case zCEventCommon::zEVENT_ENABLE:
        SetFlag(IS_ENABLED, true);
        return 1;
    case zCEventCommon::zEVENT_DISABLE:
        SetFlag(IS_ENABLED, false);
        return 1;
    case zCEventCommon::zEVENT_TOGGLE_ENABLED:
        SetFlag(IS_ENABLED, !IsEnabled());
        return 1;
    default:
        return 0;
    }
}

void zCTrigger::OnMessage(zCEventMessage* msg, zCVob*) {
    HandleEnableMessage(msg);
}

void zCTrigger::OnTimer() {
    SetSleeping(1);
    if (fireDelaySec > 0) {
        zCVob* vob = savedOtherVob;
        // The member is emptied before anything is sent, so a target's reaction may store a new
        // instigator here without it being lost or this one being freed. The local reference keeps
        // the vob alive until the sending is over.
        savedOtherVob = nullptr; // the reference moves here
        TriggerTarget(vob);
        TriggerTargetPost();
        if (vob) vob->Release();
    }
}

void zCTrigger::Archive(zCArchiver& arc) {
    zCTriggerBase::Archive(arc);
    const int props = arc.InProperties();
    arc.WriteGroupBegin("Trigger");
    arc.WriteGroupBegin("ActivationFilter");
    // Files carry the two flag bytes whole, while the properties mode lists each bit under its own
    // name. That is why sendUntrigger has a separate entry further down in the properties mode
    // alone.
    if (!props) {
        arc.WriteRaw("flags", &flags, 1);
    } else {
        arc.WriteBool("reactToOnTrigger", Filter(REACT_TO_ON_TRIGGER));
        arc.WriteBool("reactToOnTouch", Filter(REACT_TO_ON_TOUCH));
        arc.WriteBool("reactToOnDamage", Filter(REACT_TO_ON_DAMAGE));
        arc.WriteBool("respondToObject", Filter(RESPOND_TO_OBJECT));
        arc.WriteBool("respondToPC", Filter(RESPOND_TO_PC));
        arc.WriteBool("respondToNPC", Filter(RESPOND_TO_NPC));
        arc.WriteBool("startEnabled", Flag(START_ENABLED));
    }
    if (!props) arc.WriteRaw("filterFlags", &filterFlags, 1);
    arc.WriteString("respondToVobName", respondToVobName);
    arc.WriteInt("numCanBeActivated", numCanBeActivated);
    arc.WriteFloat("retriggerWaitSec", retriggerWaitSec);
    arc.WriteFloat("damageThreshold", damageThreshold);
    arc.WriteGroupEnd("ActivationFilter");
    arc.WriteGroupBegin("FireBehavior");
    arc.WriteFloat("fireDelaySec", fireDelaySec);
    if (props) arc.WriteBool("sendUntrigger", Flag(SEND_UNTRIGGER));
    arc.WriteGroupEnd("FireBehavior");
    if (arc.InSaveGame()) {
        // The remaining wait is stored instead of the time itself, since the timer may stand
        // elsewhere after loading. A trigger due at 13000 ms and saved at 11000 ms stores 2000;
        // loaded at 500 ms it is due at 2500.
        arc.WriteFloat("nextTimeTriggerable", std::max(0.0f, nextTimeTriggerable - ztimer.GetTotalTimeF()));
        arc.WriteObject("savedOtherVob", savedOtherVob);
        arc.WriteInt("countCanBeActivated", countCanBeActivated);
        arc.WriteBool("isEnabled", IsEnabled());
    }
    arc.WriteGroupEnd("Trigger");
}

void zCTrigger::Unarchive(zCArchiver& arc) {
    ClearStateInternals();
    zCTriggerBase::Unarchive(arc);
    const int props = arc.InProperties();
    if (!props) {
        arc.ReadRaw("flags", &flags, 1);
    } else {
        auto readFilter = [&](const char* name, std::uint8_t bit) {
            int v = Filter(bit);
            arc.ReadBool(name, v);
            SetFilter(bit, v != 0);
        };
        readFilter("reactToOnTrigger", REACT_TO_ON_TRIGGER);
        readFilter("reactToOnTouch", REACT_TO_ON_TOUCH);
        readFilter("reactToOnDamage", REACT_TO_ON_DAMAGE);
        readFilter("respondToObject", RESPOND_TO_OBJECT);
        readFilter("respondToPC", RESPOND_TO_PC);
        readFilter("respondToNPC", RESPOND_TO_NPC);
        int start = Flag(START_ENABLED);
        arc.ReadBool("startEnabled", start);
        SetFlag(START_ENABLED, start != 0);
    }
    if (!props) arc.ReadRaw("filterFlags", &filterFlags, 1);
    // Just the six filter bits and three flag bits in use are kept, so stray bits in a file's raw
    // bytes do not enter the state.
    filterFlags &= 0x3f;
    flags &= 0x07;
    arc.ReadString("respondToVobName", respondToVobName);
    int num = numCanBeActivated;
    arc.ReadInt("numCanBeActivated", num);
    // This sets the remaining count to the full one as well. The remaining count of a saved game
    // must therefore be read after this call, as happens below, or it would be overwritten.
    SetNumCanBeActivated(num);
    arc.ReadFloat("retriggerWaitSec", retriggerWaitSec);
    arc.ReadFloat("damageThreshold", damageThreshold);
    arc.ReadFloat("fireDelaySec", fireDelaySec);
    if (props) {
        int send = Flag(SEND_UNTRIGGER);
        arc.ReadBool("sendUntrigger", send);
        SetFlag(SEND_UNTRIGGER, send != 0);
    }
    if (arc.InSaveGame()) {
        float wait = 0;
        arc.ReadFloat("nextTimeTriggerable", wait);
        nextTimeTriggerable = wait > 0 ? wait + ztimer.GetTotalTimeF() : 0;
        auto* vob = arc.ReadObjectAs<zCVob>("savedOtherVob");
        if (savedOtherVob) savedOtherVob->Release();
        savedOtherVob = vob; // the reference of the read
        int count = countCanBeActivated;
        arc.ReadInt("countCanBeActivated", count);
        countCanBeActivated = static_cast<std::int16_t>(Bounded(
            count, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
        int enabled = IsEnabled();
        arc.ReadBool("isEnabled", enabled);
        SetFlag(IS_ENABLED, enabled != 0);
    } else {
        // The raw flags byte also holds the enabled bit as it was when written. Outside a saved
        // game that bit does not count, and the trigger begins as its start flag says.
        SetFlag(IS_ENABLED, Flag(START_ENABLED));
    }
}

// ---- zCTriggerList ----------------------------------------------------------------------

zCTriggerList::zCTriggerList() {
    Init();
}

// Unarchive calls this too, because a file holds entries just up to the last one filled; the rest
// would otherwise keep their former targets and delays.
void zCTriggerList::Init() {
    listProcess = LP_ALL;
    actTarget = 0;
    sendOnTrigger = 1;
    for (int i = 0; i < MAX_TARGETS; ++i) {
        triggerTargetList[i].Clear();
        fireDelayList[i] = 0;
    }
}

const zSTRING* zCTriggerList::GetTriggerTarget(int index) {
    return index >= 0 && index < MAX_TARGETS ? &triggerTargetList[index] : nullptr;
}

void zCTriggerList::TriggerTarget(zCVob* instigator) {
    // The direction is kept in a member because a delayed target is sent later from OnTimer, which
    // gets no argument to tell a trigger from an untrigger.
    sendOnTrigger = 1;
    DoTriggering(instigator);
}

void zCTriggerList::UntriggerTarget(zCVob* instigator) {
    if (!Flag(SEND_UNTRIGGER)) return;
    sendOnTrigger = 0;
    DoTriggering(instigator);
}

void zCTriggerList::TriggerActTarget(zCVob* vob) {
    SendTriggerTo(triggerTargetList[actTarget], this, vob, sendOnTrigger == 0);
}

void zCTriggerList::DelayActTarget(zCVob* vob) {
    SetSavedOtherVob(vob);
    SetOnTimer(fireDelayList[actTarget] * 1000.0f);
}

// Runs when a round is over, not after each target. The instigator's reference therefore lasts
// through the delays between the targets.
void zCTriggerList::FinishActivation() {
    SetSleeping(1);
    SetSavedOtherVob(nullptr);
    zCTrigger::TriggerTargetPost();
}

void zCTriggerList::DoTriggering(zCVob* vob) {
    if (!IsEnabled() || IsOnTimer()) return;
    actTarget = Bounded(actTarget, 0, MAX_TARGETS - 1);
    if (listProcess == LP_NEXT_ONE) {
        int met = 0;
        // Empty entries are stepped over, and the counter ends the search after one full lap if
        // there is no target at all. With entries 0 and 2 filled, successive activations send to
        // 0, then 2, then wrap round to 0.
        while (triggerTargetList[actTarget].IsEmpty()) {
            if (++met >= MAX_TARGETS) return;
            actTarget = (actTarget + 1) % MAX_TARGETS;
        }
        if (fireDelayList[actTarget] > 0) {
            DelayActTarget(vob);
            return;
        }
        TriggerActTarget(vob);
        actTarget = (actTarget + 1) % MAX_TARGETS;
        FinishActivation();
        return;
    }
    if (listProcess == LP_RAND_ONE) {
        bool met[MAX_TARGETS] = {};
        int numMet = 0;
        // Bounded draws: a generator stuck on the indices already met cannot hang the level.
        int draws = 0;
        do {
            if (!met[actTarget]) {
                met[actTarget] = true;
                if (++numMet >= MAX_TARGETS) return;
            }
            const int before = actTarget;
            do {
                if (++draws > 10000) return;
                // The inner loop draws until the index differs from the one before it. The target
                // sent last can therefore come up again just after an empty entry was drawn in
                // between. The remainder keeps the index inside the list.
                actTarget = zRand() % MAX_TARGETS;
            } while (actTarget == before);
        } while (triggerTargetList[actTarget].IsEmpty());
        if (fireDelayList[actTarget] > 0) {
            DelayActTarget(vob);
            return;
        }
        TriggerActTarget(vob);
        FinishActivation();
        return;
    }
    // The walk begins at actTarget, not at 0, because it may be continuing after a delay. With
    // entry 0 undelayed and entry 1 delayed by 2 seconds, entry 0 is sent at once, then the
    // function returns and OnTimer sends entry 1 after 2000 ms.
    while (actTarget < MAX_TARGETS) {
        if (!triggerTargetList[actTarget].IsEmpty()) {
            if (fireDelayList[actTarget] > 0) {
                DelayActTarget(vob);
                return;
            }
            TriggerActTarget(vob);
        }
        ++actTarget;
    }
    actTarget = 0;
    FinishActivation();
}

void zCTriggerList::OnTimer() {
    zCVob* vob = savedOtherVob;
    // An own reference is needed because the steps below clear or replace savedOtherVob, which
    // could free the vob while it is still being passed on.
    if (vob) vob->AddRef();
    actTarget = Bounded(actTarget, 0, MAX_TARGETS - 1);
    TriggerActTarget(vob);
    if (listProcess != LP_NEXT_ONE && listProcess != LP_RAND_ONE) {
        ++actTarget;
        DoTriggering(vob);
    } else {
        if (listProcess == LP_NEXT_ONE) actTarget = (actTarget + 1) % MAX_TARGETS;
        FinishActivation();
    }
    if (vob) vob->Release();
}

void zCTriggerList::Archive(zCArchiver& arc) {
    zCTrigger::Archive(arc);
    const int props = arc.InProperties();
    arc.WriteGroupBegin("TriggerList");
    arc.WriteEnum("listProcess", "LP_ALL;LP_NEXT_ONE;LP_RAND_ONE", listProcess);
    // The number is the last filled index plus one, not how many entries are filled, so gaps keep
    // their places: with entries 0 and 3 filled, four are written. The properties mode shows all
    // entries and needs no number.
    int num = 0;
    for (int i = 0; i < MAX_TARGETS; ++i)
        if (!triggerTargetList[i].IsEmpty()) num = i + 1;
    if (props)
        num = MAX_TARGETS;
    else
        arc.WriteByte("numTarget", static_cast<std::uint8_t>(num));
    for (int i = 0; i < num; ++i) {
        arc.WriteString(Indexed("triggerTarget", i).ToChar(), triggerTargetList[i]);
        arc.WriteFloat(Indexed("fireDelay", i).ToChar(), fireDelayList[i]);
    }
    if (arc.InSaveGame()) {
        arc.WriteByte("actTarget", static_cast<std::uint8_t>(actTarget));
        arc.WriteBool("sendOnTrigger", sendOnTrigger);
    }
    arc.WriteGroupEnd("TriggerList");
}

void zCTriggerList::Unarchive(zCArchiver& arc) {
    zCTrigger::Unarchive(arc);
    Init();
    const int props = arc.InProperties();
    arc.ReadEnum("listProcess", listProcess);
    int num = MAX_TARGETS;
    // The number comes from the file and is bounded before it is used, as it drives writes into
    // fixed arrays.
    if (!props) num = Bounded(arc.ReadByte("numTarget"), 0, MAX_TARGETS);
    for (int i = 0; i < num; ++i) {
        arc.ReadString(Indexed("triggerTarget", i).ToChar(), triggerTargetList[i]);
        triggerTargetList[i].Upper();
        arc.ReadFloat(Indexed("fireDelay", i).ToChar(), fireDelayList[i]);
    }
    if (arc.InSaveGame()) {
        actTarget = Bounded(arc.ReadByte("actTarget"), 0, MAX_TARGETS - 1);
        arc.ReadBool("sendOnTrigger", sendOnTrigger);
    }
}

// ---- zCTriggerTeleport ------------------------------------------------------------------

zCTriggerTeleport::~zCTriggerTeleport() {
    if (teleportSound) teleportSound->Release();
    teleportSound = nullptr;
}

void zCTriggerTeleport::OnTrigger(zCVob* other, zCVob*) {
    DoTeleport(other);
}

void zCTriggerTeleport::OnUntrigger(zCVob* other, zCVob*) {
    DoTeleport(other);
}

void zCTriggerTeleport::OnTouch(zCVob* other) {
    DoTeleport(other);
}

void zCTriggerTeleport::DoTeleport(zCVob* vob) {
    // CanBeActivatedNow accepts a null vob, so the second test is what stops a teleport with
    // nobody to move.
    if (!CanBeActivatedNow(vob) || !vob) return;
    zCVob* dest = GetHomeWorld() ? GetHomeWorld()->SearchVobByName(Upper(triggerTarget)) : nullptr;
    if (!dest) {
        zERR_WARNING("D: (zCTriggerTeleport::DoTeleport): destination vob does not exist");
        return;
    }
    // The destination's collision stays off after this. The traveller's own flags, in contrast,
    // are saved, cleared while its transform is replaced and then put back, so the move itself
    // runs without collision detection for it.
    dest->SetCollDetStat(0);
    dest->SetCollDetDyn(0);
    if (zerr.GetFilterLevel() >= 5)
        zERR_MESSAGE(5, 0, "D: teleport from: " + GetObjectName() + ", to: " + triggerTarget);
    EndMovement();
    vob->EndMovement();
    const int stat = vob->GetCollDetStat(), dyn = vob->GetCollDetDyn();
    vob->SetCollDetStat(0);
    vob->SetCollDetDyn(0);
    vob->SetTrafoObjToWorld(dest->GetTrafoObjToWorld());
    if (zsound && teleportSound) zsound->PlaySound3D(teleportSound, vob, 0, nullptr);
    vob->SetCollDetStat(stat);
    vob->SetCollDetDyn(dyn);
}

void zCTriggerTeleport::Archive(zCArchiver& arc) {
    zCTrigger::Archive(arc);
    arc.WriteString("sfxTeleport", sfxTeleport);
}

void zCTriggerTeleport::Unarchive(zCArchiver& arc) {
    zCTrigger::Unarchive(arc);
    arc.ReadString("sfxTeleport", sfxTeleport);
    // The former sound is released before the member is overwritten, so repeated loading leaks
    // nothing. Without a sound system or a name the member becomes null, which DoTeleport checks
    // before playing.
    if (teleportSound) teleportSound->Release();
    teleportSound = zsound && !sfxTeleport.IsEmpty() ? zsound->LoadSoundFX(sfxTeleport) : nullptr;
    SetCollisionClass(&zCCollObjectBoxPassThrough::s_oCollObjClass);
}

// ---- zCTriggerUntouch -------------------------------------------------------------------

// Fires when a non-character vob leaves and no other non-character vob still touches: the
// volume has been cleared of objects (characters do not hold it down).
void zCTriggerUntouch::OnUntouch(zCVob* other) {
    if (!other || other->GetCharacterClass() != zVOB_CHAR_CLASS_NONE) return;
    // The leaving vob is left out of the check because it may still be in the touch list at this
    // moment.
    for (zCVob* v : GetTouchList())
        if (v != other && v->GetCharacterClass() == zVOB_CHAR_CLASS_NONE) return;
    SendTriggerTo(triggerTarget, this, other, false);
}

// ---- zCTriggerWorldStart ----------------------------------------------------------------

void zCTriggerWorldStart::PostLoad() {
    // hasFired is stored in saved games alone and is 0 after other loads. A fire-once trigger thus
    // fires on entering a fresh level but not again when a save made afterwards is loaded.
    if (!fireOnlyFirstTime || !hasFired) OnTrigger(this, this);
}

void zCTriggerWorldStart::OnTrigger(zCVob* other, zCVob* instigator) {
    zCTriggerBase::OnTrigger(other, instigator);
    // Set for every trigger, not just the one from PostLoad, so being triggered by another vob
    // also uses up the first time.
    hasFired = 1;
}

void zCTriggerWorldStart::Archive(zCArchiver& arc) {
    zCTriggerBase::Archive(arc);
    arc.WriteBool("fireOnlyFirstTime", fireOnlyFirstTime);
    if (arc.InSaveGame()) arc.WriteBool("hasFired", hasFired);
}

void zCTriggerWorldStart::Unarchive(zCArchiver& arc) {
    zCTriggerBase::Unarchive(arc);
    arc.ReadBool("fireOnlyFirstTime", fireOnlyFirstTime);
    hasFired = 0;
    if (arc.InSaveGame()) arc.ReadBool("hasFired", hasFired);
}

// ---- zCMessageFilter --------------------------------------------------------------------

namespace {
const char kMessageTypes[] = "MT_NONE;MT_TRIGGER;MT_UNTRIGGER;MT_ENABLE;MT_DISABLE;MT_TOGGLE_ENABLED";

zCEventMessage* MakeCommon(void* ctx) {
    return new zCEventCommon(static_cast<std::uint16_t>(*static_cast<int*>(ctx)));
}
} // namespace

void zCMessageFilter::OnTrigger(zCVob*, zCVob* instigator) {
    ProcessMessage(onTrigger, instigator);
}

void zCMessageFilter::OnUntrigger(zCVob*, zCVob* instigator) {
    ProcessMessage(onUntrigger, instigator);
}

void zCMessageFilter::ProcessMessage(int type, zCVob* instigator) {
    switch (type) {
    case MT_TRIGGER:
        SendTriggerTo(triggerTarget, this, instigator, false);
        return;
    case MT_UNTRIGGER:
        SendTriggerTo(triggerTarget, this, instigator, true);
        return;
    case MT_ENABLE:
    case MT_DISABLE:
    case MT_TOGGLE_ENABLED:
    case MT_RESET: {
        // The subtype is the distance from MT_ENABLE, so these values and the subtypes of
        // zCEventCommon must stay in the same order. Passing the address of a local works because
        // SendMessageTo makes all its messages before it returns.
        int sub = type - MT_ENABLE;
        SendMessageTo(triggerTarget, &MakeCommon, &sub);
        return;
    }
    default:
        return;
    }
}

void zCMessageFilter::Archive(zCArchiver& arc) {
    // zCVob is called directly, past zCTriggerBase, because triggerTarget is written here; going
    // through the base class would write it twice. Unarchive skips the same level to match.
    zCVob::Archive(arc);
    arc.WriteString("triggerTarget", triggerTarget);
    arc.WriteEnum("onTrigger", kMessageTypes, onTrigger);
    arc.WriteEnum("onUntrigger", kMessageTypes, onUntrigger);
}

void zCMessageFilter::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    arc.ReadString("triggerTarget", triggerTarget);
    triggerTarget.Upper();
    int v = onTrigger;
    arc.ReadEnum("onTrigger", v);
    onTrigger = static_cast<std::uint8_t>(v & 15);
    v = onUntrigger;
    arc.ReadEnum("onUntrigger", v);
    onUntrigger = static_cast<std::uint8_t>(v & 15);
}

// ---- zCCodeMaster -----------------------------------------------------------------------

zCCodeMaster::zCCodeMaster() {
    Init();
}

zCCodeMaster::~zCCodeMaster() {
    Reset();
}

void zCCodeMaster::Init() {
    for (zSTRING& s : slaveVobNameList)
        s.Clear();
    triggerTargetFailure.Clear();
    orderRelevant = untriggerCancels = firstFalseIsFailure = 0;
    Reset();
}

// The new vob is referenced before the old one is released, so a slave that triggers twice is not
// freed on the way. The index is not checked and must lie below MAX_SLAVES.
void zCCodeMaster::SetSlave(int index, zCVob* vob) {
    if (vob) vob->AddRef();
    if (slaveTriggeredList[index]) slaveTriggeredList[index]->Release();
    slaveTriggeredList[index] = vob;
}

void zCCodeMaster::Reset() {
    for (int i = 0; i < MAX_SLAVES; ++i)
        SetSlave(i, nullptr);
    numSlavesTriggered = 0;
}

const zSTRING* zCCodeMaster::GetTriggerTarget(int index) {
    if (index == 0) return &triggerTarget;
    if (index == 1) return &triggerTargetFailure;
    return nullptr;
}

int zCCodeMaster::GetSlaveNr(zCVob* vob) const {
    // Nameless vobs are turned away before the search. If a name is listed more than once, the
    // first entry is the one returned.
    if (!vob || vob->GetObjectName().IsEmpty()) return -1;
    for (int i = 0; i < MAX_SLAVES; ++i)
        if (zVobNameMatches(slaveVobNameList[i], vob)) return i;
    return -1;
}

void zCCodeMaster::FireTriggerSuccess(zCVob* instigator) {
    // The send comes before the reset, so the slaves stay referenced until the targets have
    // reacted. The reset then readies the code for another round.
    SendTriggerTo(triggerTarget, this, instigator, false);
    Reset();
}

void zCCodeMaster::FireTriggerFailure(zCVob* instigator) {
    SendTriggerTo(triggerTargetFailure, this, instigator, false);
    Reset();
}

void zCCodeMaster::OnTrigger(zCVob* slave, zCVob* instigator) {
    const int nr = GetSlaveNr(slave);
    if (nr < 0) return;
    if (orderRelevant) {
        numSlavesTriggered = Bounded(numSlavesTriggered, 0, MAX_SLAVES - 1);
        // When the order matters, the slots are filled by arrival and GetSlaveNr serves just to
        // turn strangers away. Without order, a slave goes into the slot of its own name instead.
        SetSlave(numSlavesTriggered, slave);
        // The order is that of the named entries: an empty entry between two slaves is no
        // position of its own (else such a code master could never succeed).
        const zSTRING* ordered[MAX_SLAVES];
        int numSlaves = 0;
        for (const zSTRING& s : slaveVobNameList)
            if (!s.IsEmpty()) ordered[numSlaves++] = &s;
        bool correct = true;
        // All arrivals so far are compared again from the first, so one wrong slave spoils the
        // attempt until a reset, even if the later ones are right.
        for (int j = 0; j <= numSlavesTriggered; ++j)
            if (j >= numSlaves || !slaveTriggeredList[j] ||
                !zVobNameMatches(*ordered[j], slaveTriggeredList[j])) {
                correct = false;
                break;
            }
        ++numSlavesTriggered;
        // With names A, B and C, the arrivals A, B, C succeed at the third. If B comes first,
        // failure is sent at once with firstFalseIsFailure set, otherwise after the third arrival,
        // so that nothing shows early which one was wrong.
        if (correct && numSlavesTriggered == numSlaves)
            FireTriggerSuccess(instigator);
        else if (!correct && (numSlavesTriggered == numSlaves || firstFalseIsFailure))
            FireTriggerFailure(instigator);
        if (numSlavesTriggered >= MAX_SLAVES) numSlavesTriggered = 0;
        return;
    }
    SetSlave(nr, slave);
    // Repeated triggers of one slave refill the same slot and count once. Success needs a vob in
    // each slot that has a name; unnamed slots are ignored.
    for (int i = 0; i < MAX_SLAVES; ++i)
        if (!slaveTriggeredList[i] && !slaveVobNameList[i].IsEmpty()) return;
    FireTriggerSuccess(instigator);
}

void zCCodeMaster::OnUntrigger(zCVob* slave, zCVob*) {
    // Taking a slave back is possible just when the order does not matter: there its slot is found
    // by name, while ordered slots hold arrivals.
    if (orderRelevant || !untriggerCancels) return;
    const int nr = GetSlaveNr(slave);
    if (nr >= 0) SetSlave(nr, nullptr);
}

void zCCodeMaster::OnMessage(zCEventMessage* msg, zCVob*) {
    if (msg && zCObject::CheckInheritance(&zCEventCommon::classDef, msg->_GetClassDef()) &&
        msg->GetSubType() == zCEventCommon::zEVENT_RESET)
        Reset();
}

void zCCodeMaster::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    const int props = arc.InProperties();
    arc.WriteString("triggerTarget", triggerTarget);
    arc.WriteGroupBegin("CodeMaster");
    arc.WriteBool("orderRelevant", orderRelevant);
    arc.WriteGroupBegin("OrderRelevant");
    arc.WriteBool("firstFalseIsFailure", firstFalseIsFailure);
    arc.WriteString("triggerTargetFailure", triggerTargetFailure);
    arc.WriteGroupEnd("OrderRelevant");
    arc.WriteGroupBegin("OrderNotRelevant");
    arc.WriteBool("untriggerCancels", untriggerCancels);
    arc.WriteGroupEnd("OrderNotRelevant");
    int num = 0;
    for (int i = 0; i < MAX_SLAVES; ++i)
        if (!slaveVobNameList[i].IsEmpty()) num = i + 1;
    if (props)
        num = MAX_SLAVES;
    else
        arc.WriteByte("numSlaves", static_cast<std::uint8_t>(num));
    for (int i = 0; i < num; ++i)
        arc.WriteString(Indexed("slaveVobName", i).ToChar(), slaveVobNameList[i]);
    if (arc.InSaveGame()) {
        arc.WriteByte("numSlavesTriggered", static_cast<std::uint8_t>(numSlavesTriggered));
        // Slots are written with their index even when empty, so each vob returns to the slot it
        // came from.
        for (int i = 0; i < num; ++i)
            arc.WriteObject(Indexed("slaveTriggered", i).ToChar(), slaveTriggeredList[i]);
    }
    arc.WriteGroupEnd("CodeMaster");
}

void zCCodeMaster::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    // Clears the names beyond those stored in the file and releases the vobs held from before,
    // ahead of the reads that fill the slots again.
    Init();
    const int props = arc.InProperties();
    arc.ReadString("triggerTarget", triggerTarget);
    triggerTarget.Upper();
    arc.ReadBool("orderRelevant", orderRelevant);
    arc.ReadBool("firstFalseIsFailure", firstFalseIsFailure);
    arc.ReadString("triggerTargetFailure", triggerTargetFailure);
    triggerTargetFailure.Upper();
    arc.ReadBool("untriggerCancels", untriggerCancels);
    int num = MAX_SLAVES;
    if (!props) num = Bounded(arc.ReadByte("numSlaves"), 0, MAX_SLAVES);
    for (int i = 0; i < num; ++i) {
        arc.ReadString(Indexed("slaveVobName", i).ToChar(), slaveVobNameList[i]);
        slaveVobNameList[i].Upper();
    }
    if (arc.InSaveGame()) {
        // The bound keeps the next arrival's slot inside the array even if the stored number is
        // too large.
        numSlavesTriggered = Bounded(arc.ReadByte("numSlavesTriggered"), 0, MAX_SLAVES - 1);
        for (int i = 0; i < num; ++i) {
            auto* vob = arc.ReadObjectAs<zCVob>(Indexed("slaveTriggered", i).ToChar());
            if (slaveTriggeredList[i]) slaveTriggeredList[i]->Release();
            slaveTriggeredList[i] = vob; // the reference of the read
        }
    }
}

// ---- zCMoverControler -------------------------------------------------------------------

namespace {
// Called once per target through SendMessageTo, so each gets its own message with the settings the
// controller has at that moment. ctx must point to a zCMoverControler, since the cast from void
// cannot check it.
zCEventMessage* MakeMoverMessage(void* ctx) {
    auto* ctl = static_cast<zCMoverControler*>(ctx);
    auto* msg = new zCEventMover(static_cast<std::uint16_t>(ctl->moverMessage));
    msg->gotoFixedKeyframe = ctl->gotoFixedKey;
    return msg;
}
} // namespace

void zCMoverControler::OnTrigger(zCVob*, zCVob*) {
    SendMessageTo(triggerTarget, &MakeMoverMessage, this);
}

void zCMoverControler::Archive(zCArchiver& arc) {
    zCVob::Archive(arc);
    arc.WriteString("triggerTarget", triggerTarget);
    zSTRING choices;
    // The choice text is needed just for the properties mode and is left empty otherwise. A
    // temporary message supplies the subtype names, joined by semicolons in index order, so the
    // choices follow the message class without a second list here.
    if (arc.InProperties()) {
        zCEventMover* tmp = new zCEventMover;
        for (int i = 0; i < tmp->MD_GetNumOfSubTypes(); ++i) {
            if (i > 0) choices += ";";
            choices += tmp->MD_GetSubTypeString(i);
        }
        tmp->Release();
    }
    arc.WriteEnum("moverMessage", choices.ToChar(), moverMessage);
    arc.WriteInt("gotoFixedKey", gotoFixedKey);
}

void zCMoverControler::Unarchive(zCArchiver& arc) {
    zCVob::Unarchive(arc);
    arc.ReadString("triggerTarget", triggerTarget);
    triggerTarget.Upper();
    arc.ReadEnum("moverMessage", moverMessage);
    arc.ReadInt("gotoFixedKey", gotoFixedKey);
}
