// Characters: construction, binding to the script instance, the human AI, clean-up and
// destruction; the inventory slots' reference rule.

#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Caches.h"

#include "engine/base/zError.h"
#include "engine/base/zRandom.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/sound/base/zSound.h"
#include "game/npc/control/oCollObjectCharacter.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWaynet.h"
#include "game/services/oLifeService.h"
#include "game/services/oRoutineService.h"
#include "game/services/oSessionService.h"

namespace {

// The nodes that get a slot at construction, in order.
const char* const kStandardSlots[] = {NPC_NODE_RIGHTHAND, NPC_NODE_LEFTHAND, NPC_NODE_SWORD,
                                      NPC_NODE_LONGSWORD, NPC_NODE_BOW,      NPC_NODE_CROSSBOW,
                                      NPC_NODE_HELMET,    NPC_NODE_TORSO};

// Symbol index of "C_NPC" in the game parser, checked against the native block once.
int s_classIndex = -1;

// The pointer is taken by reference and ends up null, so releasing the same field again does
// nothing. CleanUp can therefore run on a character whose fields are already empty.
template <class T> void ReleaseRef(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

} // namespace

// ---- inventory slots -------------------------------------------------------------------------

TNpcSlot::~TNpcSlot() {
    LetGo();
}

// Undoes what SetVob did, with treeReferenced telling which way the reference was taken. The field
// is emptied first, so code reached through the release finds the slot empty.
void TNpcSlot::LetGo() {
    if (!vob) return;
    oCVob* old = vob;
    vob = nullptr;
    // the subtree call reaches the vob's own count only while the vob sits in a tree; it may
    // delete the vob, so that is decided first
    const bool subtreeReleasesIt = treeReferenced && old->vobTreeNode;
    if (treeReferenced) old->ReleaseVobSubtree();
    // A vob taken through its tree may have left the tree since; the subtree call then misses its
    // count, and the direct Release gives the slot's reference back.
    if (!subtreeReleasesIt) old->Release();
    treeReferenced = 0;
}

void TNpcSlot::SetVob(oCVob* newVob) {
    // Setting the same vob again must not reach LetGo, which could drop its last reference.
    if (newVob == vob) return;
    LetGo();
    vob = newVob;
    if (!vob) return;
    // AddRefVobSubtree may leave the vob's own count unchanged, so the count is compared before
    // and after. If it did not move, the slot takes a direct reference, and treeReferenced records
    // the way for LetGo.
    const int before = vob->GetRefCtr();
    vob->AddRefVobSubtree(nullptr, 1);
    const bool changed = vob->GetRefCtr() != before;
    if (!changed) vob->AddRef();
    treeReferenced = changed ? 1 : 0;
    oServices::Session().InsertVobInWorld(vob);
}

void TNpcSlot::ClearVob() {
    LetGo();
}

TNpcSlot* oCNpc::GetInvSlot(const zSTRING& slotName) {
    for (TNpcSlot* s : invSlots)
        if (s->name == slotName) return s;
    return nullptr;
}

// Null matches the first empty slot, so a result does not by itself mean that a vob was found.
TNpcSlot* oCNpc::GetInvSlot(zCVob* vob) {
    for (TNpcSlot* s : invSlots)
        if (s->vob == vob) return s;
    return nullptr;
}

// A missing slot, an empty one and one holding something other than an item all give null.
oCItem* oCNpc::GetSlotItem(const zSTRING& slotName) {
    TNpcSlot* slot = GetInvSlot(slotName);
    return slot ? dynamic_cast<oCItem*>(slot->vob) : nullptr;
}

// An existing slot of that name is returned, so calling this twice makes no duplicate. The list
// owns the new slot until the destructor deletes it.
TNpcSlot* oCNpc::CreateInvSlot(const zSTRING& slotName) {
    if (TNpcSlot* s = GetInvSlot(slotName)) return s;
    auto* slot = new TNpcSlot;
    slot->name = slotName;
    invSlots.InsertEnd(slot);
    return slot;
}

// ---- the robust tracer's record --------------------------------------------------------------

void oCNpc::oTRobustTrace::ClearDirections() {
    // The record owns its direction entries, so they are deleted before the list forgets them.
    for (oSDirectionInfo* d : directions)
        delete d;
    directions.EmptyList();
}

void oCNpc::RbtReset() {
    rbt.targetReached = rbt.turnChosen = rbt.exactPosition = rbt.finished = 0;
    rbt.routeBlocked = rbt.targetVisible = 0;
    rbt.standAtEnd = 1;
    rbt.stopAtChasm = 1;
    rbt.targetPos = zVEC3(0, 0, 0);
    rbt.targetVob = rbt.obstacleVob = nullptr;
    // With the largest float as start, any ordinary measured distance counts as an improvement.
    // The limit below is 150 squared.
    rbt.dist2 = rbt.bestDist2 = FLT_MAX;
    rbt.maxTargetDist2 = 22500;
    rbt.ClearDirections();
    rbt.stepCount = rbt.followCount = 0;
    rbt.timeLeft = rbt.stuckTime = 0;
    rbt.visibilityTimer = rbt.trailTimer = 0;
    rbt.followIndex = -1;
}

// ---- construction ----------------------------------------------------------------------------

oCNpc::oCNpc() {
    // Must come before the rest, since it zeroes attributes and the damage type that later steps
    // of the constructor set.
    ClearScriptBlock();
    for (const char* node : kStandardSlots)
        CreateInvSlot(zSTRING(node));

    // Of the flags listed for standing, just these two are taken over.
    bodyState = BS_STAND | (static_cast<std::uint32_t>(bodyStateList[BS_STAND]) &
                            (BS_FLAG_INTERRUPTABLE | BS_FLAG_FREEHANDS));
    trueGuild = madTime = spells = 0;
    instanceIndex = -1;
    interactItemCurrentState = -1;
    fightAni = -1;
    attitude = tmpAttitude = NPC_ATT_NEUTRAL;
    fallDownHeight = 500;
    canTalkTimer = 1.0f;
    damageMultiplier = 1.0f;
    modelScale = zVEC3(1, 1, 1);
    modelFatness = 0;
    csEnabled = 1;
    spawnReinsert = 1;
    InitDamage();

    ai_disabled = 0;

    for (oTPercEntry& p : percList)
        p = oTPercEntry{};
    percActive = 0;
    percActiveTime = 0;
    percActiveDelta = 5000;

    // These values hold until InitByScript, whose ClearScriptBlock zeroes the attributes before
    // the script sets its own.
    SetAttribute(NPC_ATR_REGENERATEHP, 600000);
    SetAttribute(NPC_ATR_REGENERATEMANA, 600000);

    inventory.SetOwner(this);
    state.SetOwner(this);
    RbtReset();

    type = zVOB_TYPE_NSC;
    SetCollisionClass(&oCCollObjectCharacter::s_oCollObjClass);
    SetCollDetStat(1);
    SetCollDetDyn(1);

    moveLock = 0;
    magFrontier.SetNPC(this);

    talents.EmptyList();
    // One empty entry per talent number lets the list be indexed by talent from the start; the
    // destructor's ReleaseRef copes with the null ones.
    for (int i = 0; i < NPC_TAL_MAX; ++i)
        talents.InsertEnd(nullptr);
}

// Runs in the constructor and again before the script instance is created, so a value the script
// does not set is zero or empty rather than left from an earlier binding.
void oCNpc::ClearScriptBlock() {
    id = 0;
    for (zSTRING& s : name)
        s.Clear();
    scriptText.Clear();
    npcType = flags = 0;
    for (int& v : attribute)
        v = 0;
    for (int& v : hitChance)
        v = 0;
    for (int& v : protection)
        v = 0;
    for (int& v : damage)
        v = 0;
    damageType = guild = level = 0;
    for (int& v : mission)
        v = 0;
    fightTactic = fightMode = voice = voicePitch = reserveValue = 0;
    dailyRoutine = startAIState = 0;
    spawnPoint.Clear();
    respawnTime = senses = sensesRange = 0;
    for (int& v : scriptVars)
        v = 0;
    scriptWp.Clear();
    xp = xpnl = lp = 0;
    bsInterruptableOverride = noHealthBar = 0;
}

void oCNpc::InitDamage() {
    bloodEnabled = 0;
    bloodDistance = 1000;
    bloodAmount = 500;
    bloodFlow = 0;
    bloodEmitter = "PFX_BLOOD";
    bloodTexture = "ZBLOODSPLAT2.TGA";
    for (int& v : damage)
        v = 0;
    damageType = 1 << oEDamageIndex_Blunt;
    // Gives 0.15.
    turnSpeed = 150 * 0.001f;
    // the fight state: defending, aiming and shooting, fleeing
    defendPending = defendRequested = 0;
    aimTransitionDone = aimStarted = aimOnTarget = 0;
    shootTarget = nullptr;
    fleeStarted = fleeReached = 0;
    fleeWaypoint = nullptr;
}

// ---- binding to the script instance ------------------------------------------------------------

void oCNpc::InitByScript(int instance, int fromSaveGame) {
    // The cached index is used only while it still leads to a symbol named C_NPC. After a change
    // of scripts it may point elsewhere, and then index and size check are done anew.
    zCPar_Symbol* cls = s_classIndex >= 0 ? parser.GetSymbol(s_classIndex) : nullptr;
    if (!cls || cls->name != "C_NPC") {
        // first binding of these scripts: the class must still match the native block
        s_classIndex = parser.GetIndex(zSTRING("C_NPC"));
        parser.CheckClassSize(s_classIndex, kScriptBlockSize);
    }
    zERR_MESSAGE(9, 0, "U: NPC: Loading Script-NPC ");
    int symType = 0, symEle = 0;
    const zSTRING instName = parser.GetSymbolInfo(instance, symType, symEle);
    zERR_MESSAGE(7, 0, "U: NPC: NPC - Instance : " + instName);
    if (!parser.MatchClass(instance, zSTRING("C_NPC"))) {
        // a recompiled script or a save game naming another class: the character stays unbound
        zERR_FAULT("U: NPC: Instance is not a npc. Dat/Tre-Files are not compatible ! (" + instName + ")");
        return;
    }

    // Clearing waits until the class has matched, so a refused instance leaves the old values
    // standing. SELF is pointed at this character before the creation, so script code run by it
    // can already refer to it.
    ClearScriptBlock();
    id = instance;
    instanceIndex = instance;
    parser.SetInstance(zSTRING("SELF"), this);
    parser.CreateInstance(instance, this, "C_NPC");

    if (reserveValue == 0) reserveValue = 10;
    // A spell book from an earlier binding is kept and given its owner again. The destructor
    // deletes it.
    if (attribute[NPC_ATR_MANAMAX] > 0) {
        if (!spellBook) spellBook = new oCMag_Book;
        spellBook->SetOwner(this);
        spells = 1;
    }
    // Equipment, attitude and fight mode are set up for new characters alone; one from a save game
    // skips these steps.
    if (!fromSaveGame) {
        inventory.CheckForEquippedItems(1);
        trueGuild = static_cast<std::int8_t>(guild);
        int att = 0;
        // Without a player, or when the lookup fails, the attitude keeps its former value, which
        // is neutral after construction.
        if (player && oServices::Life().GuildAttitude(trueGuild, player->trueGuild, att))
            attitude = att;
        tmpAttitude = attitude;
        // Reads the attitude before it is limited to 0 to 4, so a negative value counts as nonzero
        // here although it becomes 0 below.
        csEnabled = attitude != 0 ? 1 : 0;
        // both attitude fields hold 0 to 4
        attitude = std::clamp(attitude, 0, 4);
        tmpAttitude = std::clamp(tmpAttitude, 0, 4);
        if (fightMode < NPC_WEAPON_NONE || fightMode >= NPC_WEAPON_MAX) fightMode = NPC_WEAPON_NONE;
        // Fists need no item. For the other modes it is the right hand's slot that decides: if it
        // is empty, no fight mode is entered.
        if (fightMode == NPC_WEAPON_FIST) {
            SetToFistMode();
        } else if (TNpcSlot* hand = GetInvSlot(zSTRING(NPC_NODE_RIGHTHAND)); hand && hand->vob) {
            SetToFightMode(dynamic_cast<oCItem*>(hand->vob), 1);
        }
    }
    // Needed although InitDamage set the same default, because ClearScriptBlock has zeroed the
    // type since.
    if (damageType == 0) damageType = 1 << oEDamageIndex_Blunt;
    state.InitRoutine();
    SetVobName(instName);
    // A random start from 0 to 2999 keeps characters bound at the same moment from running in
    // step.
    detectionTimer = static_cast<float>(zRand() % 3000);
    oServices::Session().InsertVobInWorld(this);
    zERR_MESSAGE(9, 0, "U: NPC: Finished Script-NPC.");
}

// The name is handed out as a pointer into the parser's symbol, not as a copy, and is null when
// the index leads to no symbol.
int oCNpc::GetScriptInstance(zSTRING*& outName, int& index) {
    zCPar_Symbol* sym = parser.GetSymbol(instanceIndex);
    outName = sym ? &sym->name : nullptr;
    index = instanceIndex;
    return 1;
}

// A given name takes precedence over the index. The result is 1 even if InitByScript refused the
// instance, so it does not tell whether the character is bound.
int oCNpc::SetByScriptInstance(const zSTRING* instName, int index) {
    if (instName)
        InitByScript(parser.GetIndex(*instName), 0);
    else
        InitByScript(index, 0);
    return 1;
}

zSTRING oCNpc::GetInstanceName() {
    int symType = 0, symEle = 0;
    return parser.GetSymbolInfo(instanceIndex, symType, symEle);
}

zSTRING oCNpc::GetGuildName() {
    zCPar_Symbol* sym = parser.GetSymbol(zSTRING("TXT_GUILDS"));
    if (!sym) return zSTRING("Error : Missing guild-names !");
    zSTRING text;
    // A guild outside the table gives an empty text; the error text is for a missing table.
    if (guild >= 0 && guild < sym->GetEle()) sym->GetValue(text, guild);
    return text;
}

// ---- the human AI ------------------------------------------------------------------------------

void oCNpc::InitHumanAI() {
    // An existing anictrl ends the call, so a second one does not replace the AI. anictrl is set
    // before Init, so that code reached from Init can find it; a failed creation leaves the
    // character without AI.
    if (anictrl) return;
    ai_disabled = 0;
    oCAIHuman* ai = s_createHumanAI();
    if (!ai) return;
    anictrl = ai;
    ai->Init(this);
    humanAI = ai;
    SetAI(ai);
}

void oCNpc::DeleteHumanAI() {
    // The AI is released through anictrl; humanAI names the same object and is merely set to null.
    ReleaseRef(anictrl);
    SetAI(nullptr);
    humanAI = nullptr;
}

// ---- small members the clean-up uses -----------------------------------------------------------

void oCNpc::SetRoute(zCRoute* newRoute) {
    // The character owns its route. The comparison keeps the present route from being deleted when
    // it is passed in again; null just deletes the old one.
    if (route != newRoute) delete route;
    route = newRoute;
}

// ---- clean-up and destruction ------------------------------------------------------------------

void oCNpc::CleanUp() {
    // Ends the character's activity and drops what it refers to, leaving pointers null and lists
    // empty. The destructor calls it first, while slots and talents still exist.
    state.ClearRoutine();

    if (zsound)
        for (int handle : voiceHandles)
            zsound->StopSound(handle);
    voiceHandles.EmptyList();
    voiceCursor = 0;

    ReleaseRef(focusVob);
    for (zCVob* v : vobList)
        v->Release();
    vobList.EmptyList();
    SetInteractItem(nullptr);
    // If SetInteractItem has left the item in place, its reference is released here.
    if (interactItem) {
        ReleaseRef(interactItem);
        interactItemCurrentState = -1;
    }

    // Has to come before the AI is released further down, as the mob is taken off that AI's ignore
    // list.
    if (auto* ai = dynamic_cast<oCAIHuman*>(GetAI()); ai && interactMob) ai->SubIgnoreCD(interactMob);
    interactMob = nullptr;

    knownNews.ClearNews();
    oServices::Routines().Forget(this);

    rbt.ClearDirections();
    if (zCEventManager* em = GetEM(1)) em->KillMessages();

    ReleaseRef(anictrl);
    SetAI(nullptr);
    humanAI = nullptr;
    SetEnemy(nullptr);
    ReleaseRef(fireVob);
    SetAI(nullptr);
    SetRoute(nullptr);

    magFrontier.DisposeWarningFX();
    magFrontier.DisposeShootFX();

    // A spell leaves the list before its release, so the list does not hold a deleted one. The
    // loop ends when Get finds no first entry.
    while (oCSpell* spell = activeSpells.Get(0)) {
        activeSpells.Remove(spell);
        spell->Release();
    }

    talkOther = nullptr;
    threatThrottleTimer = 1000.0f;
    threatThrottleNpc = nullptr;

    bsInterruptableOverride = 0;
    bodyState &= ~BS_FLAG_ANIMSG_RUNNING;
    lastFightAction = 0;
    state.ClearParserReferences();
}

oCNpc::~oCNpc() {
    zERR_MESSAGE(5, 0, "U: NPC: Deleting NPC " + GetInstanceName());
    CleanUp();

    // A slot is taken out of the list before it is deleted, because its destructor releases the
    // vob and code reached from there should no longer find the slot.
    while (!invSlots.IsEmpty()) {
        TNpcSlot* slot = invSlots[invSlots.GetNum() - 1];
        invSlots.RemoveIndex(invSlots.GetNum() - 1);
        delete slot;
    }
    for (int i = talents.GetNum() - 1; i >= 0; --i)
        ReleaseRef(talents[i]);

    oNpcCaches::Forget(this);

    delete spellBook;
    spellBook = nullptr;
    delete tradeContainer;
    tradeContainer = nullptr;
    // CleanUp has already released the focus and fire vobs; here the pointers are just emptied,
    // without a Release.
    focusVob = carryVob = fireVob = soundVob = nullptr;
    humanAI = nullptr;
    tradeNpc = talkOther = nullptr;
    voiceCursor = 0;

    // The global pointer and the script variables that refer to this character would otherwise
    // outlive it.
    if (player == this) player = nullptr;
    parser.ResetWithVarReferenceList(s_varReferenceList, this);
    // the registry still counts this character
    if (classDef.GetNumLivingObjects() <= 1) oNpcCaches::ReleaseKeptPrototypes();

    for (oCVisualFX* fx : effectList) {
        fx->Stop(1);
        fx->Release();
    }
    effectList.EmptyList();

    timedOverlays.DeleteListDatas();
    // Deleting a backup slot also gives back the vob it holds, through the slot's destructor.
    for (TNpcSlot* backup : interactItemBackup)
        delete backup;
    interactItemBackup.EmptyList();
}
