// The handlers of the damage messages: a one-time hit goes through the damage road at once; damage
// over time counts down in game time and sends its descriptor through the road once per interval
// until its time or its effect has run out.

#include "engine/base/zTimer.h"
#include "game/npc/oDamageDescriptor.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

int oCNpc::EV_DamageOnce(oCMsgDamage* msg) {
    DamageTrace("EV_DamageOnce()", "", "", zSTRING());
    OnDamage(msg->damage_descriptor);
    return 1;
}

int oCNpc::EV_DamagePerFrame(oCMsgDamage* msg) {
    static const char* const F = "EV_DamagePerFrame()";
    oSDamageDescriptor& d = msg->damage_descriptor;
    if (!msg->IsInUse()) {
        d.validFields |= oSDamageDescriptor::kFieldDamageOverTime;
        d.totalDamage = d.damagePerInterval;
        d.tickCountdown = d.interval;
        msg->SetInUse(1);
        DamageTrace(F, "First Run", "Current Time", zSTRING(ztimer.GetTotalTimeF()));
        DamageTrace(F, "First Run", "Total Damage", zSTRING(d.totalDamage));
        DamageTrace(F, "First Run", "Valid Fields", zSTRING(d.validFields));
    } else {
        DamageTrace(F, "Subsequent Run", "Current Time", zSTRING(ztimer.GetTotalTimeF()));
        DamageTrace(F, "Subsequent Run", "Total Damage", zSTRING(d.totalDamage));
    }
    // nothing advances while the game is paused, whatever the interval
    const float frame = ztimer.GetFrameTimeF();
    if (frame <= 0) return 0;
    d.tickCountdown -= frame;
    d.duration -= frame;
    if (d.tickCountdown > 0) return 0;
    OnDamage(d);
    d.tickCountdown = d.interval;
    return (d.stateFlags & oSDamageDescriptor::kStateFinished) ? 1 : 0;
}
