// The world built-ins: the clock, triggers and timed object states, inserting and removing
// characters, items and objects, summoning around a character, effects, and the guild table.

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "game/externals/oExternals.h"
#include "game/externals/oExternals_Builtins.h"
#include "game/items/oItem.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oMob.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/session/oGame.h"
#include "game/session/oWorld.h"
#include "game/session/life/oGuilds.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"

using oExtArg::Par;

namespace {

// The most creatures one Wld_SpawnNpcRange call makes. With up to 20 tries for each, a call asks
// the spawn manager at most 2000 times.
constexpr int kMaxSummoned = 100;

oCWorld* GameWorld() {
    return ogame ? ogame->GetGameWorld() : nullptr;
}

// Used for the texts of reports, where the index may come from a bad script argument and have no
// symbol; a placeholder then stands in for the name.
zSTRING SymbolName(int index) {
    zCPar_Symbol* sym = parser.GetSymbol(index);
    return sym ? sym->name : zSTRING("[UNKNOWN]");
}

// A waypoint of the world's network by that name, else a vob of that name.
bool PlaceByName(zCWorld* world, const zSTRING& name, zVEC3& pos) {
    // A null world is allowed, so callers can pass GameWorld() straight in without a session check
    // of their own.
    if (!world) return false;
    if (zCWayNet* net = world->GetWayNet())
        if (zCWaypoint* wp = net->GetWaypoint(name)) {
            // The waypoint wins when an object has the same name. The position is written only
            // when a place is found; on false it keeps what the caller put in.
            pos = wp->GetPositionWorld();
            return true;
        }
    if (zCVob* vob = world->SearchVobByName(name)) {
        pos = vob->GetPositionWorld();
        return true;
    }
    return false;
}

// The two insert built-ins: the character spawned, or null after the warning.
oCNpc* InsertNpc(int instance, const zSTRING& spawnPoint) {
    // No session, no spawn manager and a failed spawn all come back as the same null, so the
    // callers' reports cannot tell them apart.
    oCSpawnManager* spawn = ogame ? ogame->GetSpawnManager() : nullptr;
    return spawn ? spawn->SpawnNpc(instance, spawnPoint, 0) : nullptr;
}

// Brings a newly inserted character into its daily routine at once. It does nothing while the
// startup scripts run, or for a character that has no routine. Both insert built-ins call it last,
// when the respawn fields are already set.
void PutIntoRoutine(oCNpc* npc) {
    if (ogame && !ogame->inScriptStartup && npc->state.hasRoutine) rtnMan.UpdateSingleRoutine(npc);
}

// Does the work of Wld_SendTrigger and Wld_SendUntrigger; the flag picks both the event and the
// wording of the report.
int Trigger(bool on) {
    const zSTRING name = PopStringParam(Par());
    zCWorld* world = ogame ? ogame->GetWorld() : nullptr;
    zCVob* vob = world ? world->SearchVobByName(name) : nullptr;
    if (!vob) {
        ReportParamError(zSTRING(on ? "Script tries to send trigger to " : "Script tries to send untrigger to ") +
                             name + ". Failure : vob not found.",
                         1);
        return 0;
    }
    // The object is passed as both arguments, so it also stands as the sender of its own trigger.
    // One without an event manager is skipped quietly; only a name that finds no object is
    // reported.
    if (zCEventManager* em = vob->GetEM()) {
        if (on)
            em->OnTrigger(vob, vob);
        else
            em->OnUntrigger(vob, vob);
    }
    return 0;
}

// Shared by the object and mob routines, which differ in the type number and in the name shown in
// the report. The script passes hour, minute, object and state, and they are popped in reverse.
int ObjectRoutine(int type, const char* builtin) {
    zCParser* par = Par();
    const int state = PopIntParam(par);
    const zSTRING object = PopStringParam(par);
    const int minute = PopIntParam(par);
    const int hour = PopIntParam(par);
    oCWorld* world = GameWorld();
    // A missing object is reported but does not end the call: the entry is still made, under the
    // name alone.
    if (!world || !world->SearchVobByName(object))
        ReportParamError(zSTRING(builtin) + "(): could not find a vob with name: " + object, 1);
    if (ogame) ogame->InsertObjectRoutine(type, object, hour, minute, state);
    return 0;
}

} // namespace

namespace oExt {

int Wld_SetGuildAttitude() {
    zCParser* par = Par();
    const int guild2 = PopIntParam(par);
    // The attitude sits between the two guilds in the script's call, unlike in SetAttitude, where
    // it comes last. Only its low eight bits are passed on: 3 stays 3, while 256 would become 0.
    const int attitude = PopIntParam(par);
    const int guild1 = PopIntParam(par);
    if (ogame && ogame->GetGuilds())
        ogame->GetGuilds()->SetAttitude(guild1, guild2, static_cast<unsigned char>(attitude));
    return 0;
}

int Wld_GetGuildAttitude() {
    zCParser* par = Par();
    const int guild2 = PopIntParam(par);
    const int guild1 = PopIntParam(par);
    // Without a session or a guild table the answer is 0.
    par->SetReturn(ogame && ogame->GetGuilds() ? ogame->GetGuilds()->GetAttitude(guild1, guild2) : 0);
    return 0;
}

int Wld_SetTime() {
    zCParser* par = Par();
    const int minute = PopIntParam(par);
    const int hour = PopIntParam(par);
    if (!ogame) return 0;
    // a negative hour or minute would set a time of day before midnight that the clock shows
    // and the routines compare as negative
    if (hour < 0 || minute < 0) {
        ReportParamError("Wld_SetTime(): illegal param: time " + zSTRING(hour) + ":" + zSTRING(minute), 1);
        return 0;
    }
    int day = 0, h = 0, m = 0;
    // Read only for the day; h and m are there because GetTime fills all three. The day is passed
    // back unchanged, so going from day 3, 23:00 to 6:00 asks for 6:00 on day 3, not on day 4.
    ogame->GetTime(day, h, m);
    ogame->SetTime(day, hour, minute);
    return 0;
}

int Wld_InsertNpc() {
    zCParser* par = Par();
    const zSTRING spawnPoint = PopStringParam(par);
    const int instance = PopIntParam(par);
    oCNpc* npc = InsertNpc(instance, spawnPoint);
    if (!npc) {
        ReportParamError("Wld_InsertNpc(): called with illegal index. instance: " + SymbolName(instance) +
                             ", position: " + spawnPoint,
                         1);
        return 0;
    }
    // Marks the character as one that does not come back. Wld_InsertNpcAndRespawn sets this field
    // to 1 and adds the time.
    npc->respawn = 0;
    PutIntoRoutine(npc);
    return 0;
}

int Wld_InsertNpcAndRespawn() {
    zCParser* par = Par();
    const int respawnTime = PopIntParam(par);
    const zSTRING spawnPoint = PopStringParam(par);
    const int instance = PopIntParam(par);
    oCNpc* npc = InsertNpc(instance, spawnPoint);
    if (!npc) {
        ReportParamError("Wld_InsertNpcAndRespawn(): npc could not be spawned (illegal nsc ? not enough place ?): "
                         "spawnpoint: " +
                             spawnPoint + ", npcName: " + SymbolName(instance),
                         1);
        return 0;
    }
    npc->respawnTime = respawnTime;
    npc->respawn = 1;
    PutIntoRoutine(npc);
    return 0;
}

int Wld_SpawnNpcRange() {
    zCParser* par = Par();
    const float range = PopFloatParam(par);
    const int count = PopIntParam(par);
    const int instance = PopIntParam(par);
    oCNpc* npc = PopNpcParam("Wld_SpawnNpcRange", 1);
    oCSpawnManager* spawn = ogame ? ogame->GetSpawnManager() : nullptr;
    // A count of zero or less ends here without a report. A missing character has already been
    // reported, because PopNpcParam was passed 1.
    if (!npc || count <= 0 || !spawn) return 0;
    // the tries below are for a free place: an instance that makes no character would fail every
    // one of them for every count
    zCPar_Symbol* sym = parser.GetSymbol(instance);
    // The index must belong to an instance, and that instance's class must be C_NPC. An item
    // instance passes the first test and fails the second, and nothing is summoned.
    zCPar_Symbol* cls = sym && sym->GetType() == zPAR_TYPE_INSTANCE ? sym->GetClass() : nullptr;
    if (!cls || cls->name != "C_NPC") {
        ReportParamError("Wld_SpawnNpcRange(): illegal param: instance " + SymbolName(instance) +
                             " makes no character",
                         1);
        return 0;
    }
    // each creature is a character searched a free place among the others: a mod's count by the
    // million would hang the game
    int creatures = count;
    if (count > kMaxSummoned) {
        ReportParamError("Wld_SpawnNpcRange(): illegal param: count " + zSTRING(count) + " is cut to " +
                             zSTRING(kMaxSummoned),
                         1);
        creatures = kMaxSummoned;
    }
    const zVEC3 centre = npc->GetPositionWorld();
    for (int made = 0; made < creatures; ++made) {
        // A copy made afresh for each creature, so the search can turn without turning the
        // character, and each one starts from the direction it faces.
        zMAT4 search = npc->trafoObjToWorld;
        float turned = 0;
        float step = 18.0f;
        zVEC3 point = centre + search.GetAtVector() * 150.0f;
        // The first try is 150 units ahead. The next four go 0, 18, 36 and 54 degrees round at
        // random distances. The sixth is at the character's own position, and the other fourteen
        // run from -18 down to -252 degrees. A creature that finds no place in 20 tries is left
        // out without a report, and the loop goes on to the next.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (oCNpc* creature = spawn->SummonNpc(instance, point, 0)) {
                if (zCModel* model = creature->GetModel()) model->StartAni(zSTRING("T_SPAWN"), 0);
                break;
            }
            // the next point: along the turned search direction, at a random distance
            const float distance = 100.0f + range * static_cast<float>(zRand()) / 32767.0f;
            // The point is worked out before the search turns, so the angle used is the one from
            // before this step.
            point = centre + search.GetAtVector() * distance;
            search.PostRotateY(step);
            turned += step;
            // Can happen only once per creature: the fifth failure brings the sum to 90, and after
            // the restart it falls from -18 with every step.
            if (turned >= 90.0f) {
                // the search starts again on the other side; the try right after stands on npc
                search = npc->trafoObjToWorld;
                search.PostRotateY(-18.0f);
                step = -18.0f;
                turned = -18.0f;
                point = centre;
            }
        }
    }
    return 0;
}

int Wld_PlayEffect() {
    zCParser* par = Par();
    const int isProjectile = PopIntParam(par);
    const int damageType = PopIntParam(par);
    const int damage = PopIntParam(par);
    const int level = PopIntParam(par);
    int index = 0;
    zCPar_Symbol* sym = nullptr;
    // The script passes the origin before the target, so the target is popped first. Both pops
    // write the same index and sym, which is fine because neither is read afterwards. Only the
    // origin is required; a null target is passed on.
    zCVob* target = oPopVobParam(index, sym);
    zCVob* origin = oPopVobParam(index, sym);
    const zSTRING effect = PopStringParam(par);
    if (!origin) {
        zERR_WARNING("C: Wld_PlayEffect: Origin Script Instance is NULL!");
        return 0;
    }
    // The reference that comes back is dropped at once, as nothing here needs the effect after it
    // has started. A null result means there is nothing to release.
    if (oCVisualFX* fx = oCVisualFX::CreateAndPlay(effect, origin, target, level, static_cast<float>(damage),
                                                  damageType, isProjectile))
        fx->Release();
    return 0;
}

int AI_PlayFX() {
    zCParser* par = Par();
    const zSTRING effect = PopStringParam(par);
    int index = 0;
    zCPar_Symbol* sym = nullptr;
    zCVob* target = oPopVobParam(index, sym);
    // The argument can be any kind of object, but only a character will do here; the cast turns
    // anything else into null.
    auto* npc = dynamic_cast<oCNpc*>(oPopVobParam(index, sym));
    if (!npc) {
        zERR_WARNING("C: Wld_PlayEffect: Origin Script NPC Instance is unknown!");
        return 0;
    }
    // The event manager takes over the message, so it is not released after OnMessage. Without a
    // manager nobody would own it, and the else branch has to release it.
    auto* msg = new oCMsgConversation(oCMsgConversation::EV_STARTFX, effect);
    if (zCEventManager* em = npc->GetEM())
        em->OnMessage(msg, target);
    else
        msg->Release();
    return 0;
}

int AI_StopFX() {
    zCParser* par = Par();
    const zSTRING effect = PopStringParam(par);
    int index = 0;
    zCPar_Symbol* sym = nullptr;
    auto* npc = dynamic_cast<oCNpc*>(oPopVobParam(index, sym));
    if (!npc) return 0;
    auto* msg = new oCMsgConversation(oCMsgConversation::EV_STOPFX, effect);
    // The character itself is passed along with the message here, where AI_PlayFX passes the
    // target.
    if (zCEventManager* em = npc->GetEM())
        em->OnMessage(msg, npc);
    else
        msg->Release();
    return 0;
}

int Wld_RemoveNpc() {
    const int instance = PopIntParam(Par());
    zCPar_Symbol* sym = parser.GetSymbol(instance);
    // The symbol's name is what the world is searched for below, so the index must belong to an
    // instance. The test also guarantees that sym is set in the last report.
    if (!sym || sym->GetType() != zPAR_TYPE_INSTANCE) {
        ReportParamError("Wld_RemoveNpc(): npc could not be removed (illegal nsc ?)", 1);
        return 0;
    }
    oCWorld* world = GameWorld();
    auto* npc = world ? dynamic_cast<oCNpc*>(world->SearchVobByName(sym->name)) : nullptr;
    oCSpawnManager* spawn = ogame ? ogame->GetSpawnManager() : nullptr;
    if (npc && spawn) {
        // Characters are brought in by the spawn manager, so they are removed through it as well
        // and not directly from the world.
        spawn->DeleteNpc(npc);
        return 0;
    }
    // Reached when there is no session or spawn manager, when the world has no object of that
    // name, or when the object found is no character.
    ReportParamError("Wld_RemoveNpc(): npc could not be removed, no spawnmanager or instance is not an npc (name:" +
                         sym->name + ")",
                     1);
    return 0;
}

int Wld_InsertItem() {
    zCParser* par = Par();
    const zSTRING spawnPoint = PopStringParam(par);
    const int instance = PopIntParam(par);
    oCWorld* world = GameWorld();
    auto* item = world ? dynamic_cast<oCItem*>(world->CreateVob(zVOB_TYPE_ITEM, instance)) : nullptr;
    if (!item) {
        ReportParamError("Wld_InsertItem(): item could not be inserted (illegal item ? not enough place ?): itemname: " +
                             SymbolName(instance) + " ,position: " + spawnPoint,
                         1);
        return 0;
    }
    zVEC3 pos(0, 0, 0);
    // An unknown place does not cost the script its item: it is put at the world's origin with a
    // warning. Wld_InsertObject refuses in the same case.
    if (!PlaceByName(world, spawnPoint, pos)) {
        zERR_WARNING("U:WLD: Position-Vob " + spawnPoint + " not found.");
        pos = zVEC3(0, 0, 0);
    }
    // The position is set before the item joins the world, so it is entered at its final place.
    item->SetPositionWorld(pos);
    world->AddVob(item);
    // Gives up the reference from creation; from here on the world keeps the item alive.
    item->Release();
    return 0;
}

int Wld_InsertObject() {
    zCParser* par = Par();
    const zSTRING spawnPoint = PopStringParam(par);
    const zSTRING visual = PopStringParam(par);
    // Left without a value on purpose of the next test: PlaceByName fills it on success, and on
    // failure the call returns before it is read.
    zVEC3 pos;
    if (!PlaceByName(GameWorld(), spawnPoint, pos)) {
        ReportParamError("Wld_InsertObject(): Spawnpoint " + spawnPoint + " not found. Object " + visual +
                             " cannot be spawned.",
                         1);
        return 0;
    }
    zCWorld* heroWorld = oCNpc::player ? oCNpc::player->GetHomeWorld() : nullptr;
    // without a hero in a world the object goes to the session's world
    if (!heroWorld) heroWorld = GameWorld();
    if (!heroWorld) return 0;
    auto* mob = new oCMOB;
    mob->SetVisual(visual);
    mob->takeable = 0;
    // Collision stays off while the object is added and set down, so that neither step is hindered
    // by what stands around it. It is switched on again once the object is in place.
    mob->SetCollDetStat(0);
    mob->SetCollDetDyn(0);
    heroWorld->AddVob(mob);
    // Needs the object to be in the world already, since the floor beneath it belongs to that
    // world.
    mob->SetOnFloor(pos);
    mob->SetCollDetStat(1);
    mob->SetCollDetDyn(1);
    mob->SetPhysicsEnabled(1);
    // Comes last: the object has physics but starts asleep, so it rests where it was put until
    // something wakes it.
    mob->SetSleeping(1);
    mob->Release();
    return 0;
}

int Wld_RemoveItem() {
    zCParser* par = Par();
    int index = 0;
    zCPar_Symbol* sym = nullptr;
    auto* item = dynamic_cast<oCItem*>(oPopVobParam(index, sym));
    oCWorld* world = GameWorld();
    // Only an item in the world's own list is removed. Something that is no item, or an item the
    // world does not list, for instance because it was removed before, answers 0 and changes
    // nothing.
    if (item && world && world->GetItemList().IsInList(item)) {
        world->RemoveVob(item);
        par->SetReturn(1);
    } else {
        par->SetReturn(0);
    }
    return 0;
}

int Wld_ExchangeGuildAttitudes() {
    const zSTRING table = PopStringParam(Par());
    if (!ogame || !ogame->GetGuilds()) return 0;
    ogame->GetGuilds()->InitGuildTable(table);
    // Has to follow the new table: the characters' attitudes are set up again from it, and in the
    // other order they would still reflect the old one.
    ogame->InitNpcAttitudes();
    return 0;
}

// Type 1 marks an object routine, and type 0 in Wld_SetMobRoutine a mob routine. The name passed
// along appears only in the report.
int Wld_SetObjectRoutine() {
    return ObjectRoutine(1, "Wld_SetObjectRoutine");
}

int Wld_SetMobRoutine() {
    return ObjectRoutine(0, "Wld_SetMobRoutine");
}

int Wld_SendTrigger() {
    return Trigger(true);
}

int Wld_SendUntrigger() {
    return Trigger(false);
}

} // namespace oExt

// ---- registration ------------------------------------------------------------------------------

namespace {
using namespace oExtType;
// clang-format off
const oTBuiltinRow kRows[] = {
    {"Wld_SetGuildAttitude",       &oExt::Wld_SetGuildAttitude,       V, {I, I, I, 0}},
    {"Wld_GetGuildAttitude",       &oExt::Wld_GetGuildAttitude,       I, {I, I, 0}},
    {"Wld_SetTime",                &oExt::Wld_SetTime,                V, {I, I, 0}},
    {"Wld_InsertNpc",              &oExt::Wld_InsertNpc,              V, {I, S, 0}},
    {"Wld_SpawnNpcRange",          &oExt::Wld_SpawnNpcRange,          V, {N, I, I, F, 0}},
    {"Wld_PlayEffect",             &oExt::Wld_PlayEffect,             V, {S, N, N, I, I, I, I, 0}},
    {"AI_PlayFX",                  &oExt::AI_PlayFX,                  V, {N, N, S, 0}},
    {"AI_StopFX",                  &oExt::AI_StopFX,                  V, {N, S, 0}},
    {"Wld_RemoveNpc",              &oExt::Wld_RemoveNpc,              V, {I, 0}},
    {"Wld_InsertNpcAndRespawn",    &oExt::Wld_InsertNpcAndRespawn,    V, {I, S, I, 0}},
    {"Wld_InsertItem",             &oExt::Wld_InsertItem,             V, {I, S, 0}},
    {"Wld_InsertObject",           &oExt::Wld_InsertObject,           V, {S, S, 0}},
    {"Wld_RemoveItem",             &oExt::Wld_RemoveItem,             I, {N, 0}},
    {"Wld_ExchangeGuildAttitudes", &oExt::Wld_ExchangeGuildAttitudes, V, {S, 0}},
    {"Wld_SetObjectRoutine",       &oExt::Wld_SetObjectRoutine,       V, {I, I, S, I, 0}},
    {"Wld_SetMobRoutine",          &oExt::Wld_SetMobRoutine,          V, {I, I, S, I, 0}},
    {"Wld_SendTrigger",            &oExt::Wld_SendTrigger,            V, {S, 0}},
    {"Wld_SendUntrigger",          &oExt::Wld_SendUntrigger,          V, {S, 0}},
};
// clang-format on
} // namespace

// Hands out this file's rows. The table shares the name kRows with the one for the sound and model
// built-ins; the unnamed namespace keeps the two apart. The argument types stand in the script's
// order and must match the pops read backwards: Wld_InsertNpc has I, S here and pops the string
// first, then the int.
std::span<const oTBuiltinRow> oExtRows_World() {
    return kRows;
}
