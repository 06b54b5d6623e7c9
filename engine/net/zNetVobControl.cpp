/*
 * Tracks the player who controls a vob and passes that role on over the network. Process measures
 * distances and picks a nearer player, HandOverToPlayer sets the new controller here and sends the
 * message, and HandleNetMessage finds the vob by its number on the receiving side and sets the
 * controller there. Living controls stand in one shared array, through which ForgetPlayer clears
 * an ending player record. Init gives a control its host vob and has to run before Process can do
 * anything.
 */
#include "engine/net/zNetVobControl.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zContainer.h"
#include "engine/base/zError.h"
#include "engine/net/zNetEventMan.h"
#include "engine/net/zNetManager.h"
#include "engine/net/zNetMessage.h"
#include "engine/net/zPlayerGroup.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

zCLASS_DEFINITION(zCNetVobControl, zCObject, 0, 0);

namespace {

// Indexed by the NETID values, so a new type needs its name here at the same position; a missing
// one would be a null pointer for GetMessageName.
const char* const kMessageNames[zCNetVobControl::NETID_NUM] = {"NETID_HANDOVER"};

// Every living control (no references); made once and kept past the statics' end, since
// controls may end with their vobs after it.
zCArray<zCNetVobControl*>& Controls() {
    static auto* list = new zCArray<zCNetVobControl*>;
    return *list;
}

zSTRING PlayerName(const zCPlayerInfo* player) {
    return player ? player->GetName() : zSTRING();
}

// The object factory's maker, from the moment this library is in the program.
const bool s_makerInstalled = [] {
    // Runs during static initialisation and leaves a maker that is already installed in place.
    if (!zCObjectFactory::s_createNetVobControl)
        zCObjectFactory::s_createNetVobControl = &zCNetVobControl::CreateForVob;
    return true;
}();

} // namespace

// ---- shared by the network event manager ---------------------------------------------------------

zSTRING zNetVobDescription(const zCVob* vob) {
    if (!vob) return zSTRING("NULL");
    return vob->_GetClassDef()->GetClassName() + "(" + vob->GetObjectName() + "&" +
           zSTRING(static_cast<unsigned int>(zNetVobID(vob))) + ")";
}

std::uint32_t zNetVobID(const zCVob* vob) {
    return vob ? vob->GetVobRefID() : 0;
}

zCVob* zNetSearchVob(zCWorld* world, std::uint32_t id) {
    // 0 is refused because zNetVobID uses it for "no vob".
    if (!world || id == 0) return nullptr;
    zCVob* found = nullptr;
    world->GetGlobalVobTree().ForEachNode([&](zCTree<zCVob>* n) {
        // The walk goes on after a hit, but found then blocks further matches, so the first node
        // with the number wins.
        if (!found && n->GetData() && n->GetData()->GetVobRefID() == id) found = n->GetData();
    });
    return found;
}

void zNetAddU32(zCNetMessage& message, std::uint32_t value) {
    std::uint8_t bytes[4];
    // Lowest byte first: 300 (0x12C) goes out as 2C 01 00 00, which zNetGetU32 puts together
    // again.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    message.Add(bytes, 4);
}

bool zNetGetU32(zCNetMessage& message, std::uint32_t& value) {
    std::uint8_t bytes[4] = {};
    const std::uint32_t want = 4;
    const std::uint32_t got = message.Get(bytes, want);
    // value is written even when the read falls short, so it counts only when the result is true.
    value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
            std::uint32_t(bytes[3]) << 24;
    return got == 4;
}

// ---- the control -------------------------------------------------------------------------------

zCNetVobControl::zCNetVobControl() {
    Controls().InsertEnd(this);
}

zCNetVobControl::~zCNetVobControl() {
    // Without this, ForgetPlayer would write through a pointer to a destroyed control.
    Controls().Remove(this);
    hostVob = nullptr;
    ctrlPlayer = nullptr;
}

void zCNetVobControl::ForgetPlayer(zCPlayerInfo* player) {
    zCArray<zCNetVobControl*>& all = Controls();
    for (int i = 0; i < all.GetNum(); ++i)
        if (all[i]->ctrlPlayer == player) all[i]->ctrlPlayer = nullptr;
}

zCNetVobControl* zCNetVobControl::CreateForVob(zCVob* vob) {
    auto* control = new zCNetVobControl;
    control->Init(vob);
    return control;
}

zSTRING zCNetVobControl::GetMessageName(std::uint16_t type) {
    if (type < NETID_NUM) return zSTRING(kMessageNames[type]);
    return zSTRING(int(type));
}

void zCNetVobControl::Archive(zCArchiver&) {
    if (!hostVob) zERR_WARNING("B: VOBCTRL: You must call zCNetVobControl::Init(zCVob* vob) first.");
}

void zCNetVobControl::Unarchive(zCArchiver&) {}

void zCNetVobControl::Init(zCVob* vob) {
    hostVob = vob;
    ctrlPlayer = nullptr;
    localChained = 0;
}

int zCNetVobControl::IsLocalControlled() {
    return ctrlPlayer && ctrlPlayer->IsActive() ? 1 : 0;
}

void zCNetVobControl::SetCtrlPlayer(zCPlayerInfo* player) {
    zERR_MESSAGE(9, 0, "B: VOBCTRL: Setting controlling player of vob " + zNetVobDescription(hostVob) +
                           " to player " + PlayerName(player));
    ctrlPlayer = player;
}

void zCNetVobControl::CopyCtrlState(zCVob* vob) {
    if (!vob) return;
    zCEventManager* em = vob->GetEM();
    auto* control = em ? dynamic_cast<zCNetVobControl*>(em->GetNetVobControl(0)) : nullptr;
    if (control) SetCtrlPlayer(control->GetCtrlPlayer());
}

int zCNetVobControl::Process() {
    if (localChained || !hostVob || !hostVob->GetHomeWorld()) return 0;
    if (!ctrlPlayer || !ctrlPlayer->GetPlayerVob()) return 0;
    const float ctrlDistance = ctrlPlayer->GetPlayerVob()->GetDistanceToVob2(*hostVob);
    // Controllers within 200 units keep the vob, however near another player is. The negated form
    // also ends here for a distance that is not a number.
    if (!(ctrlDistance > kHandOverDistance2)) return 0;
    zCPlayerInfo* best = ctrlPlayer;
    // The margin comes off the squares, not the lengths. With the controller 500 units away,
    // 250000 - 40000 = 210000, so another player must be nearer than about 458 units. Players at
    // nearly equal distances therefore do not pass the vob back and forth.
    float bestDistance = ctrlDistance - kHandOverDistance2;
    if (zCPlayerGroup* group = hostVob->GetHomeWorld()->GetPlayerGroup()) {
        int pos = 0;
        for (zCPlayerInfo* p = group->GetFirstPlayer(pos); p; p = group->GetNextPlayer(pos)) {
            // best starts as the controller, who is skipped. Once another player leads, the
            // controller is measured as well but cannot win, since its distance lies above the
            // starting bound.
            if (p == best || !p->GetPlayerVob()) continue;
            const float d = p->GetPlayerVob()->GetDistanceToVob2(*hostVob);
            if (d < bestDistance) {
                best = p;
                bestDistance = d;
            }
        }
    }
    if (best == ctrlPlayer) return 0;
    HandOverToPlayer(best);
    return 1;
}

int zCNetVobControl::HandOverToPlayer(zCPlayerInfo* player) {
    zERR_MESSAGE(9, 0, "B: VOBCTRL: Send HANDOVER for " + zNetVobDescription(hostVob) + " to " + PlayerName(player));
    // Set before the message is made, so the change holds here even when CreateNetMessage gives
    // null.
    SetCtrlPlayer(player);
    std::uint16_t type = NETID_HANDOVER;
    if (zCNetMessage* message = CreateNetMessage(type)) {
        const std::uint8_t id = player ? player->GetID() : 0;
        message->Add(&id, 1);
        message->Send();
    }
    return 1;
}

zCNetMessage* zCNetVobControl::CreateNetMessage(const std::uint16_t& type) {
    zERR_MESSAGE(7, 0, "B: VOBCTRL: " + zNetVobDescription(hostVob) + " creates network-message " +
                           GetMessageName(type));
    if (!znetman) return nullptr;
    zCNetMessage* message = znetman->CreateNetMessage(type, this);
    if (!message) return nullptr;
    message->SetTarget(&zCPlayerGroup::allPlayerGroup);
    // The vob number goes in first, because HandleNetMessage reads it before it looks at the type;
    // further fields are added behind it by the caller.
    zNetAddU32(*message, zNetVobID(hostVob));
    return message;
}

int zCNetVobControl::HandleNetMessage(zCNetMessage* message, const std::uint16_t& type, zCWorld* world) {
    if (!message) return 0;
    std::uint32_t vobID = 0;
    zCVob* vob = zNetGetU32(*message, vobID) ? zNetSearchVob(world, vobID) : nullptr;
    if (!vob) {
        zERR_WARNING("B: VOBCTRL: Could not find vob for network-message " + GetMessageName(type));
        return 0;
    }
    if (type != NETID_HANDOVER) return 0;
    zCPlayerInfo* sender = zCPlayerGroup::allPlayerGroup.GetPlayerByID(message->GetSenderID());
    if (!sender) {
        zERR_WARNING("B: VOBCTRL: Dropped network-message " + GetMessageName(type) + " from unknown player " +
                     zSTRING(int(message->GetSenderID())));
        return 0;
    }
    zERR_MESSAGE(9, 0, "B: VOBCTRL: Recv HANDOVER for " + zNetVobDescription(vob) + " from " + sender->GetName());
    std::uint8_t ctrlID = 0;
    const std::uint32_t one = 1;
    if (message->Get(&ctrlID, one) != 1) {
        zERR_WARNING("B: VOBCTRL: network-message NETID_HANDOVER ends before its controller");
        return 0;
    }
    zCEventManager* em = vob->GetEM();
    auto* netEM = dynamic_cast<zCNetEventManager*>(em);
    // A null event manager also comes out of the cast as null, so this one test covers both cases.
    if (!netEM) {
        zERR_WARNING("B: VOBCTRL: Dropped network-message NETID_HANDOVER for " + zNetVobDescription(vob) +
                     ": its event manager is no network event manager");
        return 0;
    }
    zCPlayerInfo* controller = ctrlID ? zCPlayerGroup::allPlayerGroup.GetPlayerByID(ctrlID) : nullptr;
    // Uses SetCtrlPlayer and not HandOverToPlayer, which would send the message on again from each
    // receiver.
    if (zCNetVobControl* control = netEM->GetNetVobControl(0)) control->SetCtrlPlayer(controller);
    return 0;
}
