// Characters in archives: a level file keeps only the script instance, a save game the whole
// state, in a fixed order (docs/formats/savegame-state.md). Before a save game is written the
// items that hang in a slot only for an interaction go into the inventory, and come back after.

#include "game/npc/oNpc.h"

#include "engine/base/zArchiver.h"
#include "engine/base/zError.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/control/oAniCtrl_Human.h"
#include "game/services/oSessionService.h"

#include <cstdint>

namespace {

// an inventory slot's least entries in any encoding: its flag and an empty name
constexpr int kMinSlotBytes = 8;

// Little-endian 32-bit words, written one by one (the archive's raw blocks are bytes).
template <int N> void PackInts(const int* values, std::uint8_t (&out)[N * 4]) {
    for (int i = 0; i < N; ++i) {
        const auto v = static_cast<std::uint32_t>(values[i]);
        out[i * 4 + 0] = static_cast<std::uint8_t>(v);
        out[i * 4 + 1] = static_cast<std::uint8_t>(v >> 8);
        out[i * 4 + 2] = static_cast<std::uint8_t>(v >> 16);
        out[i * 4 + 3] = static_cast<std::uint8_t>(v >> 24);
    }
}

template <int N> void UnpackInts(const std::uint8_t (&in)[N * 4], int* values) {
    for (int i = 0; i < N; ++i)
        values[i] = static_cast<int>(static_cast<std::uint32_t>(in[i * 4]) |
                                     static_cast<std::uint32_t>(in[i * 4 + 1]) << 8 |
                                     static_cast<std::uint32_t>(in[i * 4 + 2]) << 16 |
                                     static_cast<std::uint32_t>(in[i * 4 + 3]) << 24);
}

// The symbol's name, empty for an index without a symbol.
zSTRING SymbolName(int index) {
    zCPar_Symbol* sym = index > 0 ? parser.GetSymbol(index) : nullptr;
    return sym ? sym->name : zSTRING();
}

bool IsBurningTorch(zCVob* vob) {
    return vob && vob->GetVobName() == NPC_BURNTORCH_INSTANCE;
}

} // namespace

// ---- writing ----

void oCNpc::Archive(zCArchiver& arc) {
    if (dontArchiveThisNpc && this == dontArchiveThisNpc)
        zERR_FAULT(
            "U: NPC: Object tries to save reference of player during levelchange. This is not allowed.");

    // the vob part never stores the character's visual: the model comes back from mdsName and
    // the overlay list
    zCVisual* held = visual;
    visual = nullptr;
    oCVob::Archive(arc);
    visual = held;

    zCPar_Symbol* sym = instanceIndex >= 0 ? parser.GetSymbol(instanceIndex) : nullptr;
    if (!sym) zERR_WARNING("U: NPC:Save:Instance not found : " + unboundInstance);
    arc.WriteString("npcInstance", sym ? sym->name : unboundInstance);
    if (!arc.InSaveGame()) return;

    arc.WriteVec3("modelScale", modelScale);
    arc.WriteFloat("modelFatness", modelFatness);
    const int numOverlays = activeOverlays.GetNum();
    arc.WriteInt("numOverlays", numOverlays);
    for (int i = numOverlays - 1; i >= 0; --i)
        arc.WriteString("overlay", activeOverlays[i]);

    const int props = arc.InProperties();
    if (props) arc.WriteGroupBegin("scripted");
    arc.WriteInt("flags", flags);
    arc.WriteInt("guild", guild);
    arc.WriteInt("guildTrue", trueGuild);
    arc.WriteInt("level", level);
    arc.WriteInt("xp", xp);
    arc.WriteInt("xpnl", xpnl);
    arc.WriteInt("lp", lp);
    arc.WriteInt("numTalents", NPC_TAL_MAX);
    for (int i = 0; i < NPC_TAL_MAX; ++i)
        arc.WriteObject(i < talents.GetNum() ? talents[i] : nullptr);
    arc.WriteInt("fightTactic", fightTactic);
    arc.WriteInt("fightMode", fightMode);
    arc.WriteBool("wounded", wounded);
    arc.WriteBool("mad", mad);
    arc.WriteInt("madTime", madTime);
    if (props) {
        arc.WriteGroupEnd("scripted");
        return;
    }

    arc.WriteBool("player", this == player ? 1 : 0);
    for (int i = 0; i < NPC_ATR_MAX; ++i)
        arc.WriteInt("atr" + zSTRING(i), attribute[i]);
    for (int i = 1; i <= 4; ++i)
        arc.WriteInt("hc" + zSTRING(i), hitChance[i]);
    for (int i = 0; i < 5; ++i)
        arc.WriteInt("mission" + zSTRING(i), mission[i]);
    arc.WriteString("startAIState", startAIState > 0 ? SymbolName(startAIState) : zSTRING());
    std::uint8_t vars[70 * 4];
    PackInts<70>(scriptVars, vars);
    arc.WriteRaw("scriptVars", vars, sizeof(vars));
    arc.WriteString("scriptWp", scriptWp);
    arc.WriteInt("attitude", attitude);
    arc.WriteInt("tmpAttitude", tmpAttitude);
    arc.WriteInt("nameNr", nameNr);
    const int spellsWide = spells;
    std::uint8_t spellBytes[4];
    PackInts<1>(&spellsWide, spellBytes);
    arc.WriteRaw("spells", spellBytes, sizeof(spellBytes));
    knownNews.Archive(arc);
    arc.WriteObject("carryVob", carryVob);
    // the hero's enemy is never stored; during a level change nothing refers to the hero
    if (this == player && enemy) SetEnemy(nullptr);
    if (enemy && enemy == dontArchiveThisNpc) {
        // a character that fought the hero, as the loft's crawler does, keeps no reference to him:
        // the hero travels with the level change, not in the level's state
        zERR_WARNING("U: NPC: " + GetVobName() + " refers to the player during levelchange; stored as none");
        arc.WriteObject("enemy", nullptr);
    } else {
        arc.WriteObject("enemy", enemy);
    }
    arc.WriteBool("moveLock", moveLock);
    inventory.Archive(arc);

    arc.WriteInt("numInvSlots", invSlots.GetNum());
    for (TNpcSlot* slot : invSlots) {
        bool used = slot->vob != nullptr;
        if (used && (slot->vob == interactItem || slot->tempState > 0 || IsBurningTorch(slot->vob))) {
            zERR_WARNING("U: NPC: InteractItem " + slot->vob->GetVobName() + " not saved.");
            used = false;
        }
        arc.WriteBool("used", used ? 1 : 0);
        arc.WriteString("name", slot->name);
        if (!used) continue;
        if (slot->vob == dontArchiveThisNpc && dontArchiveThisNpc)
            arc.WriteObject("vob", nullptr);
        else
            arc.WriteObject("vob", slot->vob);
        arc.WriteBool("inInv", slot->inInv);
    }
    state.Archive(arc);
    arc.WriteString("curRoutine", SymbolName(dailyRoutine));
    arc.WriteBool("respawn", respawn);
    arc.WriteInt("respawnTime", respawnTime);
    std::uint8_t prot[oEDamageIndex_MAX * 4];
    PackInts<oEDamageIndex_MAX>(protection, prot);
    arc.WriteRaw("protection", prot, sizeof(prot));
    arc.WriteInt("bsInterruptableOverride", bsInterruptableOverride);
    arc.WriteInt("npcType", npcType);
    arc.WriteInt("spellMana", spellMana);
}

// ---- reading ----

namespace {
// The human AI read with the vob becomes the character's controller unless it has one.
void TakeReadHumanAI(oCNpc& npc, oCAIHuman* ai) {
    if (npc.anictrl) return;
    npc.anictrl = ai;
    ai->AddRef();
    npc.humanAI = ai;
}
} // namespace

void oCNpc::Unarchive(zCArchiver& arc) {
    oCVob::Unarchive(arc);
    const zSTRING instName = arc.ReadString("npcInstance");
    const int saveGame = arc.InSaveGame();
    const int index = instName.IsEmpty() ? -1 : parser.GetIndex(instName);
    unboundInstance.Clear();
    if (index >= 0) {
        InitByScript(index, saveGame);
        if (instanceIndex < 0) unboundInstance = instName;
    } else {
        unboundInstance = instName;
        SetAI(nullptr);
        instanceIndex = -1;
        zERR_FAULT("U: NPC:Load:Instance not found : Vobname :" + GetVobName() +
                   "/ Scriptinstance:" + instName + ". Correct instancename or remove Npc !");
    }
    if (!saveGame) return;

    arc.ReadVec3("modelScale", modelScale);
    arc.ReadFloat("modelFatness", modelFatness);
    const int numOverlays = arc.ReadInt("numOverlays");
    for (int i = 0; i < numOverlays; ++i) {
        zSTRING name;
        arc.ReadString("overlay", name);
        // a count beyond the entries ends at the first one missing: a save writes no empty name,
        // and every missing entry would be searched for through the whole archive
        if (name.IsEmpty()) break;
        name.Upper();
        // the torch logic sets the torch overlay again
        if (name.Length() > 7 && name.ToChar()[7] == 'T' && name.Search("HUMANS_TORCH") >= 0) continue;
        if (activeOverlays.Search(name) < 0) activeOverlays.InsertEnd(name);
    }
    // The controller read with the vob holds the saved walk and action modes and water heights: it
    // has to be the character's before the model is made present, or that makes a fresh one.
    if (auto* ai = dynamic_cast<oCAIHuman*>(GetAI())) TakeReadHumanAI(*this, ai);
    if (GetAI()) GetModel();

    arc.ReadInt("flags", flags);
    arc.ReadInt("guild", guild);
    int tg = trueGuild;
    arc.ReadInt("guildTrue", tg);
    trueGuild = static_cast<std::int8_t>(tg);
    arc.ReadInt("level", level);
    arc.ReadInt("xp", xp);
    arc.ReadInt("xpnl", xpnl);
    arc.ReadInt("lp", lp);
    const int numTalents = arc.ReadInt("numTalents");
    if (numTalents > NPC_TAL_MAX) zERR_WARNING("U: NPC: Found more talents in archive than used in game!");
    if (numTalents < NPC_TAL_MAX) zERR_WARNING("U: NPC: Found less talents in archive than used in game!");
    for (int i = 0; i < numTalents && i < NPC_TAL_MAX; ++i) {
        if (i < talents.GetNum() && talents[i]) {
            talents[i]->Release();
            talents[i] = nullptr;
        }
        auto* talent = arc.ReadObjectNextAs<oCNpcTalent>();
        if (talent) {
            int skill = talent->GetTalentSkill();
            if (skill > 100) {
                zERR_WARNING("C: corrupt archive found: npc " + GetName(0) +
                             " has an illegal talent skill for index: " + zSTRING(i));
                skill = 1;
            }
            SetTalentSkill(i, skill);
            SetTalentValue(i, talent->GetTalentValue());
            talent->Release();
        }
    }
    arc.ReadInt("fightTactic", fightTactic);
    arc.ReadInt("fightMode", fightMode);
    int bit = wounded;
    arc.ReadBool("wounded", bit);
    wounded = bit ? 1 : 0;
    bit = mad;
    arc.ReadBool("mad", bit);
    mad = bit ? 1 : 0;
    int mt = madTime;
    arc.ReadInt("madTime", mt);
    madTime = static_cast<std::int8_t>(mt);
    if (arc.InProperties()) return;

    const int wasPlayer = arc.ReadBool("player");
    for (int i = 0; i < NPC_ATR_MAX; ++i)
        arc.ReadInt("atr" + zSTRING(i), attribute[i]);
    for (int i = 1; i <= 4; ++i)
        arc.ReadInt("hc" + zSTRING(i), hitChance[i]);
    for (int i = 0; i < 5; ++i)
        arc.ReadInt("mission" + zSTRING(i), mission[i]);
    const zSTRING startState = arc.ReadString("startAIState");
    if (!startState.IsEmpty()) {
        startAIState = parser.GetIndex(startState);
        if (startAIState < 0)
            zERR_FAULT("U: NPC: Cannot reinitialize AI-State :" + startState + " / " + instName);
    }
    std::uint8_t vars[70 * 4];
    if (arc.ReadRaw("scriptVars", vars, sizeof(vars)) == static_cast<int>(sizeof(vars)))
        UnpackInts<70>(vars, scriptVars);
    arc.ReadString("scriptWp", scriptWp);
    arc.ReadInt("attitude", attitude);
    arc.ReadInt("tmpAttitude", tmpAttitude);
    arc.ReadInt("nameNr", nameNr);
    std::uint8_t spellBytes[4];
    if (arc.ReadRaw("spells", spellBytes, sizeof(spellBytes)) == 4)
        spells = static_cast<std::int8_t>(spellBytes[0]);
    knownNews.Unarchive(arc);

    zCVob* carried = arc.ReadObjectAs<zCVob>("carryVob");
    carryVob = carried;
    oCNpc* readEnemy = arc.ReadObjectAs<oCNpc>("enemy");
    SetEnemy(readEnemy);
    if (readEnemy) readEnemy->Release();
    bit = moveLock;
    arc.ReadBool("moveLock", bit);
    moveLock = bit ? 1 : 0;
    inventory.ClearInventory();
    inventory.Unarchive(arc);

    for (TNpcSlot* slot : invSlots)
        delete slot;
    invSlots.EmptyList();
    // The count sizes nothing: a count beyond what the archive holds is damage, and the slots end
    // at the first one missing (a search by name that wraps round finds an earlier slot's entry:
    // the place in the archive goes back).
    const int numSlots = arc.ReadInt("numInvSlots");
    arc.CheckCount(numSlots, kMinSlotBytes, "U: NPC: " + GetName(0) + ": the count of inventory slots");
    for (int i = 0; i < numSlots && !arc.EndOfArchive() && !arc.ReadFailed(); ++i) {
        const std::int64_t at = arc.GetReadPos();
        int used = -1;
        arc.ReadBool("used", used);
        if (used == -1 || arc.GetReadPos() <= at) break;
        auto* slot = new TNpcSlot;
        arc.ReadString("name", slot->name);
        invSlots.InsertEnd(slot);
        if (!used) continue;
        if (auto* vob = arc.ReadObjectAs<oCVob>("vob")) {
            slot->SetVob(vob);
            vob->Release();
        }
        arc.ReadBool("inInv", slot->inInv);
        auto* item = dynamic_cast<oCItem*>(slot->vob);
        if (slot->inInv && item && !item->HasFlag(ITM_FLAG_ACTIVE)) {
            item->SetFlag(ITM_FLAG_ACTIVE);
            item->CreateVisual();
            if (zCModel* model = GetModel())
                if (zCModelNodeInst* node = model->SearchNode(slot->name))
                    model->SetNodeVisual(node, item->GetVisual(), 0);
        }
    }
    // carryVob stays a plain pointer
    if (carried) carried->Release();

    state.Unarchive(arc);
    if (auto* ai = dynamic_cast<oCAIHuman*>(GetAI())) {
        GetModel();
        TakeReadHumanAI(*this, ai);
        anictrl->SetActionMode(anictrl->GetActionMode());
        if (fightMode < NPC_WEAPON_NONE || fightMode >= NPC_WEAPON_MAX) fightMode = NPC_WEAPON_NONE;
        anictrl->SetFightAnis(fightMode);
        anictrl->SetWalkMode(anictrl->walkMode);
        anictrl->SearchStandAni(1);
    }
    if (wasPlayer && !player) player = this;

    const zSTRING routine = arc.ReadString("curRoutine");
    if (!routine.IsEmpty()) {
        const int routineIndex = parser.GetIndex(routine);
        if (routineIndex >= 0 && routineIndex != dailyRoutine) state.ChangeRoutine(routine);
    }
    bit = respawn;
    arc.ReadBool("respawn", bit);
    respawn = bit ? 1 : 0;
    arc.ReadInt("respawnTime", respawnTime);
    std::uint8_t prot[oEDamageIndex_MAX * 4];
    if (arc.ReadRaw("protection", prot, sizeof(prot)) == static_cast<int>(sizeof(prot)))
        UnpackInts<oEDamageIndex_MAX>(prot, protection);
    arc.ReadInt("bsInterruptableOverride", bsInterruptableOverride);
    arc.ReadInt("npcType", npcType);
    arc.ReadInt("spellMana", spellMana);

    if (GetVisual()) InitModel();
    if (anictrl) anictrl->Init(this);
}

// ---- around a save game ----

void oCNpc::PreSaveGameProcessing() {
    for (TNpcSlot* slot : invSlots) {
        auto* item = dynamic_cast<oCItem*>(slot->vob);
        if (!item || !item->GetHomeWorld()) continue;
        if (item != interactItem && slot->tempState <= 0) continue;
        zERR_WARNING("U: NPC: InteractItem " + item->GetVobName() + " not saved.");
        if (!oServices::Session().DisableVob(item))
            zERR_WARNING("U: NPC: Problem with removing Interact-Item !!!");
        auto* backup = new TNpcSlot;
        backup->name = slot->name;
        backup->inInv = slot->inInv;
        backup->tempState = slot->tempState;
        backup->vob = item;
        item->AddRef();
        interactItemBackup.InsertEnd(backup);
        if (slot->tempState == 0) PutInInv(item);
    }
}

void oCNpc::PostSaveGameProcessing() {
    for (TNpcSlot* backup : interactItemBackup) {
        auto* item = static_cast<oCItem*>(backup->vob);
        if (oCItem* out = RemoveFromInv(item->GetInstance(), 1); out && out != item)
            oCItemContainer::TakeFromGameWorld(out);
        oCVob* was = nullptr;
        if (TNpcSlot* slot = GetInvSlot(backup->name)) was = RemoveFromSlot(slot, 0);
        if (was != item) zERR_WARNING("U:NPC: SaveGameProcess : Interact-Item changed !");
        PutInSlot(backup->name, item, backup->inInv);
        if (TNpcSlot* slot = GetInvSlot(backup->name)) slot->tempState = backup->tempState;
        item->Release();
        backup->vob = nullptr;
        delete backup;
    }
    interactItemBackup.EmptyList();
}
