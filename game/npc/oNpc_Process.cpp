// The character's per-frame bookkeeping besides its AI: voices, regeneration and burning,
// talking and diving timers, torch animations and timed overlays; the world hooks that wake or
// retire its slot vobs; the refresh after a level change or a day; the spell book glue.

#include "game/npc/oNpc.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/services/oLifeService.h"
#include "game/services/oSessionService.h"

namespace {

// Runs a character's timed upkeep each frame and keeps the vobs in its slots in step with the
// world it enters or leaves. ProcessNpc drives the frame part, and the countdowns it reaches
// subtract the frame time, so rates follow elapsed time and not the number of frames. The two
// world hooks mirror each other: leaving takes slot vobs out of the world but leaves them in their
// slots, and entering brings them back from there. RefreshNpc stands apart from the frame step and
// refits armour, munition, hit points and mana.
constexpr float kUnlimitedDive = -1000000.0f;
// Action mode of the controller while diving (body state "BS_DIVE").
constexpr int kActionDive = 6;
// Used when the scripts lack "NPC_DAM_DIVE_TIME".
constexpr int kDefaultDiveDamageTime = 1000;

float FrameMs() {
    return ztimer.GetFrameTimeF();
}

// A world of a class derived from oCWorld passes as well; a null world, or a class name that is
// not registered, gives false.
bool IsGameWorld(zCWorld* world) {
    const zCClassDef* game = zCClassDef::GetClassDef("oCWorld");
    return world && game && zCObject::CheckInheritance(game, world->_GetClassDef());
}

} // namespace

// Shared by all characters, so the missing script constant is reported once and not on every frame
// of every dive.
int oCNpc::s_warnedDiveTime = 0;

// ---- voices ----

int oCNpc::IsVoiceActive() {
    // Counts the handles still held. A sound that has ended counts until UpdateNextVoice reaches
    // its handle and drops it.
    return voiceHandles.GetNum() > 0 ? 1 : 0;
}

void oCNpc::StopAllVoices() {
    if (zsound)
        for (int handle : voiceHandles)
            zsound->StopSound(handle);
    voiceCursor = 0;
    // one check per handle is not a pass when a dropped handle leaves the cursor at 0: check
    // until every stopped one is gone (bounded, in case a sound keeps playing)
    for (int i = 0, n = 2 * voiceHandles.GetNum() + 1; i < n && voiceHandles.GetNum() > 0; ++i)
        UpdateNextVoice();
}

// Checks one handle per call, so the cost per frame stays flat however many voices there are. The
// result is 1 when the cursor is back at the start: two playing sounds give 0, then 1. An empty
// list also gives 1.
int oCNpc::UpdateNextVoice() {
    if (voiceHandles.GetNum() == 0) return 1;
    if (voiceCursor >= voiceHandles.GetNum()) voiceCursor = 0;
    const int handle = voiceHandles[voiceCursor];
    if (zsound && zsound->IsSoundActive(handle)) {
        zsound->UpdateSound3D(handle);
        ++voiceCursor;
    } else {
        // the last one takes its place: order does not matter
        voiceHandles.RemoveIndex(voiceCursor);
    }
    // After a removal the cursor stays put, so the handle moved into the gap is checked next; it
    // wraps only when the gap was at the end.
    if (voiceCursor >= voiceHandles.GetNum()) voiceCursor = 0;
    return voiceCursor == 0 ? 1 : 0;
}

// ---- regeneration and burning ----

void oCNpc::Regenerate() {
    const float t = FrameMs();
    // Both timers run on at full health and go below zero, so a character hurt after a long rest
    // gets its first point back at once.
    if (attribute[NPC_ATR_HITPOINTS] > 0) {
        hpHealTimer -= t;
        manaHealTimer -= t;
        if (attribute[NPC_ATR_REGENERATEHP] > 0 && hpHealTimer <= 0 &&
            attribute[NPC_ATR_HITPOINTS] < attribute[NPC_ATR_HITPOINTSMAX]) {
            ChangeAttribute(NPC_ATR_HITPOINTS, 1);
            // The attribute is the number of seconds per point, so a larger value heals more
            // slowly: 5 means one point every 5000 ms. The timer is set, not added to, so a long
            // frame gives one point at most.
            hpHealTimer = attribute[NPC_ATR_REGENERATEHP] * 1000.0f;
        }
        if (attribute[NPC_ATR_REGENERATEMANA] > 0 && manaHealTimer <= 0 &&
            attribute[NPC_ATR_MANA] < attribute[NPC_ATR_MANAMAX]) {
            ChangeAttribute(NPC_ATR_MANA, 1);
            manaHealTimer = attribute[NPC_ATR_REGENERATEMANA] * 1000.0f;
        }
    }
    // Burning is handled outside the hit point test, so the fire on a dead character runs down
    // too.
    if (fireDamage <= 0) return;
    if (anictrl && anictrl->GetWaterLevel() >= 1) {
        StopBurn();
        return;
    }
    fireDamageTimer -= t;
    // fireDamage is a count of steps here. With 3 left and the timer at 0, the next frame makes it
    // 2, two more steps follow after just over 2000 ms each, and the last one ends the fire.
    if (fireDamageTimer < 0) {
        --fireDamage;
        if (fireDamage <= 0) {
            StopBurn();
            fireDamageTimer = 0;
        } else {
            fireDamageTimer = 2000;
        }
    }
}

// ---- the per-frame step ----

void oCNpc::ProcessNpc() {
    // Three frames out of four update one voice each. Without a home world the voices are not
    // updated at all.
    if (voiceHandles.GetNum() > 0)
        if (zCWorld* world = GetHomeWorld(); world && world->renderFrameCtr % 4 != 0) UpdateNextVoice();
    Regenerate();
    knownNews.CheckSpreadNews();
    if (canTalkTimer > 0) canTalkTimer -= FrameMs();
    if (IsSelfPlayer()) oServices::Life().PlayerChangedPortalRoom();
    // Floats of this size lie 0.0625 apart, so the small margin singles out the marker value
    // itself; such a character neither loses nor regains air.
    if (diveTime < kUnlimitedDive - 0.0001f || diveTime > kUnlimitedDive + 0.0001f) ProcessDiving();
    magFrontier.DoCheck();
    if (showNews) knownNews.ShowDebugInfos();
    CheckSetTorchAni();
    ProcessTimedOverlays();
}

void oCNpc::ProcessDiving() {
    const float t = FrameMs();
    if (anictrl && anictrl->GetActionMode() == kActionDive) {
        int limit = kDefaultDiveDamageTime;
        if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING("NPC_DAM_DIVE_TIME")))
            sym->GetValue(limit, 0);
        else if (!s_warnedDiveTime) {
            s_warnedDiveTime = 1;
            zERR_WARNING("U: NPC: the scripts lack NPC_DAM_DIVE_TIME; a diver loses a hit point every " +
                         zSTRING(kDefaultDiveDamageTime) + " ms");
        }
        diveCounter -= t;
        // The counter must fall a whole limit below zero before it hurts. With 30000 ms of air and
        // a limit of 1000, the first point goes after about 31 seconds, and later ones about every
        // second because the counter restarts at 0.
        if (diveCounter < -static_cast<float>(limit)) {
            diveCounter = 0;
            ChangeAttribute(NPC_ATR_HITPOINTS, -1);
            if (attribute[NPC_ATR_HITPOINTS] <= 0) {
                if (zCModel* model = GetModel()) model->StartAni(zSTRING("T_DIVE_2_DROWNED"));
                DoDie(nullptr);
            }
        }
    } else if (diveCounter < diveTime) {
        // air comes back at double speed
        diveCounter += 2 * t;
        // The cap keeps the doubled step from storing more air than diveTime; refilling from 10000
        // to 30000 takes 10 seconds.
        if (diveCounter > diveTime) diveCounter = diveTime;
    }
}

void oCNpc::GetSwimDiveTime(float& swim, float& dive, float& counter) const {
    swim = swimTime;
    dive = diveTime;
    counter = diveCounter;
}

// ---- the refresh ----

void oCNpc::RefreshNpc() {
    if (attribute[NPC_ATR_HITPOINTS] < 1 || IsMonster()) return;
    const zSTRING torso(NPC_NODE_TORSO);
    if (!GetSlotItem(torso)) {
        inventory.UnpackCategory();
        for (int i = 0; i < inventory.GetNumItemsInCategory(); ++i) {
            oCItem* item = inventory.GetItem(i);
            if (!item || !item->HasFlag(ITM_CAT_ARMOR) || !CanUse(item)) continue;
            if (!item->HasFlag(ITM_FLAG_ACTIVE)) EquipArmor(item);
            // The search ends at the first usable armour, whether or not it had to be put on.
            break;
        }
    }
    // The slot is tested again because the inventory may have held no usable armour; only then do
    // the scripts get their turn, with SELF set to this character.
    if (!GetSlotItem(torso)) {
        const int func = parser.GetIndex(zSTRING("B_REFRESHARMOR"));
        if (func > 0) {
            parser.SetInstance(zSTRING("SELF"), this);
            parser.CallFunc(func);
        }
    }
    // Equipping or the script call may have changed the inventory, so it is unpacked again before
    // the second walk.
    inventory.UnpackCategory();
    for (int i = 0; i < inventory.GetNumItemsInCategory(); ++i) {
        oCItem* item = inventory.GetItem(i);
        if (!item || !item->HasFlag(ITM_CAT_FF) || !CanUse(item)) continue;
        if (!IsMunitionAvailable(item) && item->munition > 0) CreateItems(item->munition, 50);
        break;
    }
    SetAttribute(NPC_ATR_HITPOINTS, attribute[NPC_ATR_HITPOINTSMAX]);
    CheckModelOverlays();
    SetAttribute(NPC_ATR_MANA, attribute[NPC_ATR_MANAMAX]);
    CheckModelOverlays();
}

// ---- entering and leaving a world ----

void oCNpc::ThisVobAddedToWorld(zCWorld* world) {
    oCVob::ThisVobAddedToWorld(world);
    SetSleeping(0);
    SetCollDetDyn(1);
    SetCollDetStat(1);
    // physics stay as the vob had them: the character controller moves characters
    const bool game = IsGameWorld(world);
    for (int i = 0; i < invSlots.GetNum(); ++i) {
        TNpcSlot* slot = invSlots[i];
        oCVob* vob = slot->vob;
        if (!vob || slot->inInv) continue;
        // A ground polygon belongs to the world the vob stood in before, so it must not be carried
        // into this one.
        vob->groundPoly = nullptr;
        if (!game) {
            world->AddVob(vob);
            continue;
        }
        oServices::Session().InsertVobInWorld(vob);
        if (auto* item = dynamic_cast<oCItem*>(vob)) {
            item->AddRef();
            const int inInv = slot->inInv;
            // Taking the item out and putting it back repeats the whole set-up of PutInSlot. The
            // extra reference carries it through the moment when no slot holds it.
            RemoveFromSlot(slot, 0);
            PutInSlot(slot, item, inInv);
            item->Release();
        }
        // Reached with no home world when neither the session nor PutInSlot placed the vob.
        if (!vob->GetHomeWorld()) {
            if (!oServices::Session().EnableVob(vob, nullptr, world)) world->AddVob(vob);
        }
    }
}

void oCNpc::ThisVobRemovedFromWorld(zCWorld* world) {
    oCVob::ThisVobRemovedFromWorld(world);
    if (focusVob) focusVob->Release();
    focusVob = nullptr;
    for (zCVob* v : vobList)
        v->Release();
    vobList.EmptyList();
    SetEnemy(nullptr);
    state.CloseCutscenes();
    // This can delete temporary slots, so it comes before the loop over invSlots.
    if (interactItem) SetInteractItem(nullptr);
    const bool game = IsGameWorld(world);
    for (TNpcSlot* slot : invSlots) {
        oCVob* vob = slot->vob;
        if (!vob || slot->inInv || !vob->GetHomeWorld()) continue;
        // Only the world lets go here. The slot keeps its vob, which is how ThisVobAddedToWorld
        // finds it again.
        if (!game || !oServices::Session().DisableVob(vob)) vob->GetHomeWorld()->RemoveVobSubtree(vob);
    }
}

// ---- the spell book ----

void oCNpc::DoSpellBook() {
    if (spellBook) spellBook->DoPerFrame();
}

void oCNpc::OpenSpellBook(int mode) {
    if (!spellBook) return;
    spellBook->SetOwner(this);
    const bool moving = IsInMovement() != 0;
    // A movement in progress is ended before the book opens and begun again afterwards, so the two
    // calls must stay paired.
    if (moving) EndMovement();
    spellBook->Open(mode);
    if (moving) BeginMovement();
}

void oCNpc::CloseSpellBook(int mode) {
    if (spellBook) spellBook->Close(mode);
}
