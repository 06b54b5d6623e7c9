/*
 * Adds locks to usable objects, and builds chests and doors on them. A lock opens by key or by
 * entering a combination of left and right turns, whose progress is kept together with the locked
 * flag in one word. Reaching state 1 or 0 calls Open or Close, which a chest uses to show and
 * remove its item screen. The chest owns a list of counted items that are out of the world's lists
 * while inside, and each way in or out must keep those references in balance. Reading a chest
 * fills the list from text in a level and from stored objects in a saved game.
 */
#include "game/npc/oMobLockable.h"

#include <string>

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/base/zoption.h"
#include "engine/model/zModel.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/npc/oItemContainer.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"
#include "game/services/oSessionService.h"

zCLASS_DEFINITION_ABSTRACT(oCMobLockable, oCMobInter, 0, 0);
zCLASS_DEFINITION(oCMobContainer, oCMobLockable, 0, 1);
zCLASS_DEFINITION(oCMobDoor, oCMobLockable, 0, 1);

// Below zero means the setting has not been read yet, 0 means off, and a larger value is the
// longest combination that gets scrambled.
int oCMobLockable::s_pickLockScramble = -1;

namespace {

const zSTRING kLockpick("ITKE_LOCKPICK");
// Longest combination a lock takes: the progress shares the lock word with two flags.
constexpr int kMaxPickLock = 1 << 20;

bool IsPlayer(oCNpc* npc) {
    return npc && npc == oCNpc::player;
}

bool Carries(oCNpc* npc, const zSTRING& instance) {
    // An empty instance name is never carried, so a lock without a key cannot be opened by the key
    // test.
    return npc && !instance.IsEmpty() && npc->IsInInv(instance, 1);
}

void StartNamed(zCModel* model, const zSTRING& name) {
    const int id = oCMobInter::AniID(model, name);
    if (id >= 0) model->StartAni(id);
}

// The pair of values tells the script what happened: 1, 0 a right turn; 1, 1 the lock opened; 0, 1
// the pick broke; 0, 0 a wrong turn with the pick still whole. SELF is set first so that the
// script sees the lock.
void CallPickScript(zCVob* self, int right, int broke) {
    parser.SetInstance(zSTRING("SELF"), self);
    parser.CallFunc(zSTRING("G_PICKLOCK"), right, broke);
}

} // namespace

// Whatever does not carry "FRONT" counts as the back: "ZS_POS0_FRONT" gives FRONT, a plain
// "ZS_POS1" gives BACK. The place must not be null.
zSTRING oMob_SideOfPlace(const TMobOptPos* pos) {
    const zSTRING& node = pos->nodeName;
    return node.Search("FRONT") > 0 ? zSTRING("FRONT") : zSTRING("BACK");
}

// ---- lockable --------------------------------------------------------------------------------

int oCMobLockable::CanOpen(oCNpc* npc) {
    // An open lock accepts anyone, even a null character; a closed one refuses null.
    if (!IsLocked()) return 1;
    if (!npc) return 0;
    const bool hasKey = Carries(npc, keyInstance);
    const bool hasPick = !pickLockStr.IsEmpty() && Carries(npc, kLockpick);
    const bool talent = npc->HasTalent(5, 1);
    // The key alone is enough, while a pick also needs the talent and a lock that has a
    // combination.
    if (hasKey || (hasPick && talent)) return 1;
    // only the player is told; others are refused silently, as CanInteractWith refuses them
    if (!IsPlayer(npc)) return 0;
    // Picks the script function by what the lock accepts. For a lock with key and combination, a
    // player who has a pick but no talent is told only of the key, because another pick would not
    // help.
    const zSTRING* function = &PLAYER_MOB_NEVER_OPEN;
    if (!keyInstance.IsEmpty() && !pickLockStr.IsEmpty())
        function = hasPick && !talent ? &PLAYER_MOB_MISSING_KEY : &PLAYER_MOB_MISSING_KEY_OR_LOCKPICK;
    else if (!keyInstance.IsEmpty())
        function = &PLAYER_MOB_MISSING_KEY;
    else if (!pickLockStr.IsEmpty())
        function = &PLAYER_MOB_MISSING_LOCKPICK;
    // If the scripts lack the function, the player gets a gesture animation instead. Either way
    // the refusal is visible, so this method is more than a plain query.
    const int index = parser.GetIndex(*function);
    if (index >= 0)
        npc->GetEM()->OnMessage(new oCMsgManipulate(oCMsgManipulate::EV_CALLSCRIPT, *function, index), this);
    else
        npc->GetEM()->OnMessage(new oCMsgConversation(oCMsgConversation::EV_PLAYANI, zSTRING("T_DONTKNOW")), npc);
    return 0;
}

int oCMobLockable::CanInteractWith(oCNpc* npc) {
    // The general test goes first, so an object that cannot be used anyway sends no message about
    // its lock.
    if (!oCMobInter::CanInteractWith(npc)) return 0;
    return CanOpen(npc) ? 1 : 0;
}

int oCMobLockable::CanChangeState(oCNpc* npc, int from, int to) {
    if (!oCMobInter::CanChangeState(npc, from, to)) return 0;
    // Only opening is blocked; a locked object that stands open can still go from 1 to 0.
    if (from == 0 && to == 1 && IsLocked()) return 0;
    return 1;
}

void oCMobLockable::OpenLock(oCNpc* npc) {
    // The flag has to be cleared before the change from 0 to 1 is requested, since CanChangeState
    // refuses it while locked.
    lockWord &= ~LOCK_LOCKED;
    GetEM()->OnMessage(new oCMobMsg(oCMobMsg::EV_STARTSTATECHANGE, npc, 0, 1), npc);
}

void oCMobLockable::WrongPick(oCNpc* npc, bool stopAlways) {
    // The roll is 1 to 100 and the pick breaks when it is above attribute 5: at 30, the rolls 31
    // to 100 break it, which is 70 in 100. At 100 it never breaks.
    const int roll = zRand() % 100 + 1;
    if (roll > npc->GetAttribute(5)) {
        CallPickScript(this, 0, 1);
        // the broken pick leaves the inventory into the game world's lists, which hold it: taken
        // from there it is gone, with no reference of ours to let go
        if (oCItem* one = npc->RemoveFromInv(kLockpick, 1)) oCItemContainer::TakeFromGameWorld(one);
        // Unlock ends the use at each break; Interact goes on as long as another pick is left.
        if (stopAlways || !npc->IsInInv(kLockpick, 1)) StopInteraction(npc);
        SetPickProgress(0);
    } else {
        CallPickScript(this, 0, 0);
    }
}

// Tests one turn against the next letter. With "LRL", the turns L and R bring the progress to 2,
// and another R sets it back to 0. The wrong turn is not counted as the first letter of a new try.
// Without a combination, or past its end, the result is 0 and no animation plays.
int oCMobLockable::PickLock(oCNpc* npc, char c) {
    const std::string combo = pickLockStr.ToStdString();
    const int progress = GetPickProgress();
    if (combo.empty() || progress >= static_cast<int>(combo.size())) return 0;
    const bool ok = combo[static_cast<std::size_t>(progress)] == c;
    SetPickProgress(ok ? progress + 1 : 0);
    if (zCModel* model = NpcModel(npc))
        StartNamed(model, "T_" + GetScemeName() + (c == 'L' ? "_S0_PICKLEFT" : "_S0_PICKRIGHT"));
    return ok ? 1 : 0;
}

void oCMobLockable::Interact(oCNpc* npc, int action, int up, int down, int left, int right) {
    // The lock takes the input only in the closed state; down is passed to the base class even
    // while locked.
    if (npc && IsInState(npc, 0) && IsLocked() && !down) {
        if (Carries(npc, keyInstance)) {
            OpenLock(npc);
            return;
        }
        // A key must have just changed, otherwise one held key would enter a turn on each call.
        const bool toggled = zinput && (zinput->GetToggled(GAME_LEFT) || zinput->GetToggled(GAME_RIGHT) ||
                                        zinput->GetToggled(GAME_STRAFELEFT) || zinput->GetToggled(GAME_STRAFERIGHT));
        if ((left || right) && toggled) {
            const int ok = PickLock(npc, left ? 'L' : 'R');
            // Progress equal to the length means that the last letter was right.
            if (ok && GetPickProgress() >= pickLockStr.Length()) {
                OpenLock(npc);
                return;
            }
            if (ok) {
                CallPickScript(this, 1, 0);
                return;
            }
            WrongPick(npc, false);
        }
    }
    oCMobInter::Interact(npc, action, up, down, left, right);
}

// The message-driven way to open the lock. Unlike Interact it clears the flag without asking for a
// state change, so the object stays shut until it is used.
void oCMobLockable::Unlock(oCNpc* npc, int left) {
    if (!IsLocked() || !npc) return;
    if (Carries(npc, keyInstance)) {
        StartNamed(GetModel(), "T_S0_UNLOCK");
        StartNamed(NpcModel(npc), "T_" + GetScemeName() + "_S0_UNLOCK");
        lockWord &= ~LOCK_LOCKED;
        return;
    }
    if (npc->HasTalent(5, 1) && Carries(npc, kLockpick) && !pickLockStr.IsEmpty()) {
        const int ok = PickLock(npc, left ? 'L' : 'R');
        if (ok && GetPickProgress() < pickLockStr.Length()) {
            CallPickScript(this, 1, 0);
        } else if (ok) {
            // a completed pick opens the lock, as it does through the keys
            lockWord |= LOCK_PICKED;
            lockWord &= ~LOCK_LOCKED;
            CallPickScript(this, 1, 1);
        } else {
            WrongPick(npc, true);
        }
        return;
    }
    parser.CallFunc(zSTRING("G_NOKEY"));
    StartNamed(GetModel(), "T_S0_TRY");
    if (zCModel* model = NpcModel(npc)) {
        const int id = AniID(model, "T_" + GetScemeName() + "_S0_TRY");
        if (id >= 0) {
            model->StartAni(id);
            if (oCAniCtrl_Human* ctrl = npc->GetAnictrl()) ctrl->SetNextAni(id, ctrl->_s_walk);
        }
    }
}

void oCMobLockable::Lock(oCNpc* npc) {
    // Locking needs the key; a pick only opens.
    if (IsLocked() || !Carries(npc, keyInstance)) return;
    StartNamed(GetModel(), "T_S0_LOCK");
    StartNamed(NpcModel(npc), "T_" + GetScemeName() + "_S0_LOCK");
    lockWord |= LOCK_LOCKED;
}

// This is where a finished movement turns into opening or closing, whichever state it came from.
void oCMobLockable::OnEndStateChange(oCNpc* npc, int from, int to) {
    oCMobInter::OnEndStateChange(npc, from, to);
    if (to == 1) {
        zERR_MESSAGE(5, 0, zSTRING("U:MI:Offen."));
        Open(npc);
    } else if (to == 0) {
        zERR_MESSAGE(5, 0, zSTRING("U:MI:Geschlossen."));
        Close(npc);
    }
}

void oCMobLockable::OnMessage(zCEventMessage* msg, zCVob* sender) {
    oCMobInter::OnMessage(msg, sender);
}

// Draws the letters one at a time without putting them back, so the counts of L and R stay the
// same and only the order changes. With a limit of 6, "LRLRL" is shuffled while a combination of 8
// letters is returned as it is.
zSTRING oCMobLockable::Scramble(const zSTRING& str, int limit) {
    std::string left = str.ToStdString();
    const int n = static_cast<int>(left.size());
    if (limit <= 1 || n < 2 || n > limit) return str;
    std::string out;
    while (left.size() > 1) {
        const std::size_t at = static_cast<std::size_t>(zRand()) % left.size();
        out += left[at];
        left.erase(at, 1);
    }
    out += left;
    return zSTRING(out);
}

void oCMobLockable::ArchiveLockable(zCArchiver& arc) {
    oCMobInter::Archive(arc);
    arc.WriteGroupBegin("Lockable");
    arc.WriteBool("locked", IsLocked() ? -1 : 0);
    arc.WriteString("keyInstance", keyInstance);
    arc.WriteString("pickLockStr", pickLockStr);
    arc.WriteGroupEnd("Lockable");
}

void oCMobLockable::UnarchiveLockable(zCArchiver& arc) {
    oCMobInter::Unarchive(arc);
    int locked = IsLocked();
    arc.ReadBool("locked", locked);
    // The value was written as -1 or 0; the mask brings it to 1 or 0.
    SetLocked(locked & 1);
    arc.ReadString("keyInstance", keyInstance);
    arc.ReadString("pickLockStr", pickLockStr);
    // every lock's combination is upper-cased, a door's as a chest's
    pickLockStr.Upper();
    const std::string combo = pickLockStr.ToStdString();
    // PickLock is only ever given L or R, so any other letter could never be matched, and the
    // length must fit the bits left for the progress.
    const bool fits = combo.size() <= static_cast<std::size_t>(kMaxPickLock) &&
                      combo.find_first_not_of("LR") == std::string::npos;
    if (!fits) {
        zERR_WARNING("B: MOBLOCKABLE: combination of " + GetObjectName() +
                     " is no string of L and R; the lock cannot be picked");
        pickLockStr.Clear();
    }
    // A half-finished try is not carried over; after scrambling, its progress would refer to
    // another order.
    SetPickProgress(0);
    // Only combinations read from a saved game are shuffled; a level's own stay as written.
    if (!pickLockStr.IsEmpty() && oServices::Session().InLoadSaveGame()) {
        if (s_pickLockScramble < 0) {
            const int limit = zoptions ? zoptions->ReadInt("GAME", "pickLockScramble", 0) : 0;
            // The setting is read once and kept for later locks; 1 is treated as off because one
            // letter has no other order.
            s_pickLockScramble = limit <= 1 ? 0 : limit;
        }
        pickLockStr = Scramble(pickLockStr, s_pickLockScramble);
    }
}

void oCMobLockable::Archive(zCArchiver& arc) {
    ArchiveLockable(arc);
}

void oCMobLockable::Unarchive(zCArchiver& arc) {
    UnarchiveLockable(arc);
}

// ---- container -------------------------------------------------------------------------------

oCMobContainer::oCMobContainer() {
    sceme = "CHEST";
    stateNum = 1;
}

oCMobContainer::~oCMobContainer() {
    // The screen shows containList, so it goes before the list does. The items are then taken out
    // of the world before their list entries are dropped.
    delete items;
    items = nullptr;
    for (auto* c = containList.GetFirstNode(); c; c = c->next)
        if (zCWorld* world = oServices::Session().GetWorld()) world->RemoveVob(c->data);
    containList.DeleteListDatas();
}

void oCMobContainer::ReleaseContents() {
    containList.DeleteListDatas();
}

void oCMobContainer::Insert(oCItem* item) {
    if (!item) return;
    containList.Insert(item);
    // The list gets its own reference before the item leaves the world's lists, which may have
    // held the only other one.
    item->AddRef();
    if (zCWorld* world = oServices::Session().GetWorld()) world->RemoveVobFromLists(item);
}

void oCMobContainer::Remove(oCItem* item) {
    if (!item || !containList.IsInList(item)) return;
    containList.Remove(item);
    // The game world takes the item over before the chest releases its reference, so the item
    // survives the change of owner.
    oCItemContainer::HandToGameWorld(item);
    item->Release();
}

// Asking for the whole stack or more moves the item itself. Otherwise the stack is split: 3 out of
// 10 leaves 7 in the chest and gives a new item of 3. If that item cannot be created, the stack
// keeps its amount. The caller gets no reference of its own.
oCItem* oCMobContainer::Remove(oCItem* item, int count) {
    if (!item || !containList.IsInList(item)) return nullptr;
    if (count >= item->amount) {
        Remove(item);
        return item;
    }
    oCItem* part = oServices::Session().CreateItem(item->GetInstance());
    if (!part) return nullptr;
    item->amount -= count;
    part->amount = count;
    oCItemContainer::HandToGameWorld(part);
    part->Release();
    return part;
}

int oCMobContainer::IsIn(int instance) {
    long long sum = 0;
    for (auto* c = containList.GetFirstNode(); c; c = c->next)
        if (c->data->GetInstance() == instance) sum += c->data->amount;
    // Added up in a wider type and capped at the largest int, so that many large stacks cannot
    // turn negative.
    return sum > 0x7fffffff ? 0x7fffffff : static_cast<int>(sum);
}

// Takes entries separated by commas, each a name with an optional count after a colon. "A:3, B"
// gives three of A and one of B. Entries that cannot be used are reported and skipped, and the
// rest is still created.
void oCMobContainer::CreateContents(const zSTRING& text) {
    const std::string all = text.ToStdString();
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find(',', at);
        if (end == std::string::npos) end = all.size();
        std::string entry = all.substr(at, end - at);
        at = end + 1;
        std::string name = entry, countText;
        if (const auto colon = entry.find(':'); colon != std::string::npos) {
            name = entry.substr(0, colon);
            countText = entry.substr(colon + 1);
        }
        auto trim = [](std::string& s) {
            const auto a = s.find_first_not_of(" \t");
            const auto b = s.find_last_not_of(" \t");
            s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        trim(name);
        trim(countText);
        if (name.empty()) continue;
        // the count's leading digits; one that does not fit an int is a damaged entry
        long long count = 0;
        bool negative = false, tooLarge = false;
        std::size_t i = 0;
        if (i < countText.size() && (countText[i] == '-' || countText[i] == '+')) negative = countText[i++] == '-';
        for (; i < countText.size() && countText[i] >= '0' && countText[i] <= '9'; ++i) {
            count = count * 10 + (countText[i] - '0');
            // Tested after every digit, so the wider count cannot overflow however long the number
            // is.
            if (count > 0x7fffffff) {
                tooLarge = true;
                break;
            }
        }
        if (tooLarge) {
            zERR_WARNING("B: MOBCONTAINER: Item count out of range: " + zSTRING(entry));
            continue;
        }
        // A missing, zero or negative count still gives one item: "A", "A:0" and "A:-5" all mean
        // one.
        if (negative || count <= 0) count = 1;
        zSTRING instName(name);
        instName.Upper();
        const int index = parser.GetIndex(instName);
        // The name has to belong to an item class; another script symbol of that name is refused.
        if (index < 0 || !parser.MatchClass(index, zSTRING("C_ITEM"))) {
            zERR_WARNING("B: MOBCONTAINER: Item-Instance not found: " + zSTRING(name));
            continue;
        }
        auto* item = new oCItem(index, static_cast<int>(count));
        Insert(item);
        // Insert took a reference for the list, so the one from creation is given up.
        item->Release();
    }
}

void oCMobContainer::Open(oCNpc* npc) {
    // Only the player gets a screen; for others the chest opens without one.
    if (IsLocked() || !IsPlayer(npc)) return;
    npc->ModifyBodyState(0x8000, 0);
    if (!items) {
        items = new oCItemContainer;
        items->SetName(GetName());
        // the screen's own empty list goes first; the chest's is not the screen's to delete
        items->SetContents(&containList);
        // Close deletes the screen while the items have to stay in the chest.
        items->ownsContents = 0;
        items->Open(0, 0, 1);
    }
    npc->OpenInventory(0);
    items->Activate();
}

void oCMobContainer::Close(oCNpc* npc) {
    // Without a character only the screen is removed.
    if (npc) {
        npc->SetMovLock(0);
        npc->CloseInventory();
    }
    delete items;
    items = nullptr;
}

// Shuts the chest by setting the state directly, so neither Open nor Close runs. Only the closing
// animation is played, after the higher layers are stopped.
void oCMobContainer::Reset() {
    if (state == 1) {
        if (zCModel* model = GetModel()) {
            const int id = AniID(model, "T_S1_2_S0");
            if (id >= 0) {
                if (model->numActiveAnis > 1) model->StopAnisLayerRange(2, 256);
                model->StartAni(id);
            }
        }
    }
    state = stateTarget = 0;
    direction = MOBINTER_DIRECTION_NONE;
}

// Spills the contents at the chest's position. Each item enters the world without collision first,
// and gets collision, physics and a push only where there is room for it.
void oCMobContainer::Destroy() {
    oCMOB::Destroy();
    const zVEC3 at = GetPositionWorld();
    for (auto* c = containList.GetFirstNode(); c; c = c->next) {
        oCItem* item = c->data;
        item->SetCollDetStat(0);
        item->SetCollDetDyn(0);
        item->SetPositionWorld(at);
        oServices::Session().EnableVob(item, nullptr, nullptr);
        if (item->HasEnoughSpace(at)) {
            item->SetPositionWorld(at);
            item->SetCollDetStat(1);
            item->SetCollDetDyn(1);
            item->SetPhysicsEnabled(1);
            item->SetSleeping(0);
            if (zCRigidBody* body = item->GetRigidBody()) {
                body->SetGravityEnabled(1);
                // Each component lies between 0 and 299, so the push never points downwards.
                body->SetVelocity(zVEC3(static_cast<float>(zRand() % 300), static_cast<float>(zRand() % 300),
                                        static_cast<float>(zRand() % 300)));
            }
        }
        // Drops the chest's reference. DeleteList afterwards removes just the nodes, as the items
        // now belong to the world.
        item->Release();
    }
    containList.DeleteList();
}

void oCMobContainer::OnMessage(zCEventMessage* msg, zCVob* sender) {
    if (auto* m = dynamic_cast<oCMobMsg*>(msg)) {
        if (m->GetSubType() == oCMobMsg::EV_UNLOCK) {
            // The flag of the message becomes the turn: nonzero means left, zero right.
            Unlock(m->npc, m->flag);
            return;
        }
        if (m->GetSubType() == oCMobMsg::EV_LOCK) {
            Lock(m->npc);
            return;
        }
    }
    oCMobLockable::OnMessage(msg, sender);
}

void oCMobContainer::Archive(zCArchiver& arc) {
    ArchiveLockable(arc);
    arc.WriteGroupBegin("Container");
    arc.WriteString("contains", contains);
    arc.WriteGroupEnd("Container");
    // A level stores only the text in contains; the actual items are written just for a saved
    // game, where they may differ from it.
    if (!arc.InSaveGame()) return;
    arc.WriteInt("NumOfEntries", containList.GetNumInList());
    for (auto* c = containList.GetFirstNode(); c; c = c->next) arc.WriteObject(c->data);
}

void oCMobContainer::Unarchive(zCArchiver& arc) {
    UnarchiveLockable(arc);
    // a chest is read shut: its screen is not open in a loaded game
    if (state != 0) {
        state = stateTarget = 0;
        direction = MOBINTER_DIRECTION_NONE;
        if (zCModel* model = GetModel()) {
            const int id = AniID(model, "S_S0");
            if (id >= 0) model->StartAni(id);
        }
    }
    arc.ReadString("contains", contains);
    if (!arc.InSaveGame()) {
        // The old contents go first, so reading twice does not double them.
        ReleaseContents();
        CreateContents(contains);
        return;
    }
    ReleaseContents();
    int n = 0;
    arc.ReadInt("NumOfEntries", n);
    // A count out of range leaves the chest empty instead of driving the loop below.
    if (n < 0 || n > 100000) {
        zERR_WARNING("B: MOBCONTAINER: entry count " + zSTRING(n) + " out of range in " + GetObjectName());
        return;
    }
    // items are read onto the tail so the list keeps its stored order
    zCArray<oCItem*> read;
    for (int i = 0; i < n; ++i) {
        auto* item = arc.ReadObjectNextAs<oCItem>();
        if (!item) {
            // An entry whose class was refused costs only itself; any other null ends the reading,
            // and the items read so far are kept.
            if (arc.RefusedClass()) continue;
            break;
        }
        read.InsertEnd(item);
    }
    for (int i = read.GetNum() - 1; i >= 0; --i) {
        // The reference from reading passes to the list, so there is no AddRef here as there is in
        // Insert.
        containList.Insert(read[i]);
        if (oServices::Session().GetWorld()) oServices::Session().InsertVobInWorld(read[i]);
    }
}

// ---- door ------------------------------------------------------------------------------------

oCMobDoor::oCMobDoor() {
    sceme = "DOOR";
    stateNum = 1;
}

TMobOptPos* oCMobDoor::SearchFreePosition(oCNpc* npc, float maxDist) {
    TMobOptPos* pos = oCMobInter::SearchFreePosition(npc, maxDist);
    // Remembers from which side the door is used; if no place is found, the earlier side stays.
    if (pos) addName = oMob_SideOfPlace(pos);
    return pos;
}
