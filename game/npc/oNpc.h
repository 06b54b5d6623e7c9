#pragma once
// oCNpc: the class of every character, the hero included. One object joins the script data of
// the class "C_NPC" (laid over the character at class offset 288), the native state the engine
// keeps for it, and the parts it owns: AI state machine, inventory, news memory, spell book and
// inventory slots. Characters far from the hero may drop their model, controller and collision
// object (shrinking) and get them back through the model getters. Everything runs on the main
// thread; the statics and caches are used without locks.
//
// Calls upward, the only ones of this library (game/npc/control/, game/npc/magic/ and
// game/npc/combat/ included); the program fills them at start-up: from the spells into the
// session: oTSpellHooks.createNpc (oSpell.h), the game world's new character of a
// transformation; from the border guard into the session and the game manager:
// oTMagFrontierHooks (oMagFrontier.h).
// The rest above this library it reaches through the game services (oServices, game/services/):
// the session, the hero, the world's life, the routines, the cutscenes, the dialogue and the
// effects. The characters' message handlers, the fight's among them, are in oNpcMessageHandlers
// from the start.

#include "engine/base/zContainer.h"
#include "engine/base/zHookAbsent.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "engine/script/zParser_Symbol.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oNpcParts.h"
#include "game/items/oVob.h"
#include "game/items/oTradeManager.h"

#include <cfloat>
#include <cstdint>

class zCModel;
class zCParser;
class zCRoute;
class zCWaypoint;
class zCWorld;
class zCVobSpot;
class oCMOB;
class oCMobInter;
class oCMsgAttack;
class oCMsgConversation;
class oCMsgDamage;
class oCMsgMagic;
class oCMsgManipulate;
class oCMsgMovement;
class oCMsgState;
class oCMsgUseItem;
class oCMsgAttack;
class oCMsgWeapon;
class oCStealContainer;
class zCModelAni;
class oCNpc;
class oCSpell;

// ---- names and numbers ---------------------------------------------------------------------

// Attribute indices.
enum : int {
    NPC_ATR_HITPOINTS = 0,
    NPC_ATR_HITPOINTSMAX = 1,
    NPC_ATR_MANA = 2,
    NPC_ATR_MANAMAX = 3,
    NPC_ATR_STRENGTH = 4,
    NPC_ATR_DEXTERITY = 5,
    NPC_ATR_REGENERATEHP = 6,
    NPC_ATR_REGENERATEMANA = 7,
    NPC_ATR_MAX = 8
};

// Damage indices; the damage type bits are 1 << index.
enum : int {
    oEDamageIndex_Barrier = 0,
    oEDamageIndex_Blunt = 1,
    oEDamageIndex_Edge = 2,
    oEDamageIndex_Fire = 3,
    oEDamageIndex_Fly = 4,
    oEDamageIndex_Magic = 5,
    oEDamageIndex_Point = 6,
    oEDamageIndex_Fall = 7,
    oEDamageIndex_MAX = 8
};

// Weapon modes (fightMode).
enum : int {
    NPC_WEAPON_NONE = 0,
    NPC_WEAPON_FIST = 1,
    NPC_WEAPON_DAG = 2,
    NPC_WEAPON_1HS = 3,
    NPC_WEAPON_2HS = 4,
    NPC_WEAPON_BOW = 5,
    NPC_WEAPON_CBOW = 6,
    NPC_WEAPON_MAG = 7,
    NPC_WEAPON_MAX = 8
};

// Attitudes to the hero.
enum : int { NPC_ATT_HOSTILE = 0, NPC_ATT_ANGRY = 1, NPC_ATT_NEUTRAL = 2, NPC_ATT_FRIENDLY = 3 };

// Talents the character code gives meaning to.
enum : int {
    NPC_TAL_1H = 1,
    NPC_TAL_2H = 2,
    NPC_TAL_BOW = 3,
    NPC_TAL_CROSSBOW = 4,
    NPC_TAL_MAGE = 7,
    NPC_TAL_ACROBAT = 11,
    NPC_TAL_MAX = 22
};

// Bits of the script's flags member.
enum : int { NPC_FLAG_IMMORTAL = 1 << 1 };

// Body states (bits 0 to 6 of the body-state word) and the word's other fixed bits.
enum : int {
    BS_STAND = 0,
    BS_WALK,
    BS_SNEAK,
    BS_RUN,
    BS_SPRINT,
    BS_SWIM,
    BS_CRAWL,
    BS_DIVE,
    BS_JUMP,
    BS_CLIMB,
    BS_FALL,
    BS_SIT,
    BS_LIE,
    BS_INVENTORY,
    BS_ITEMINTERACT,
    BS_MOBINTERACT,
    BS_MOBINTERACT_INTERRUPT,
    BS_TAKEITEM,
    BS_DROPITEM,
    BS_THROWITEM,
    BS_PICKPOCKET,
    BS_STUMBLE,
    BS_UNCONSCIOUS,
    BS_DEAD,
    BS_AIMNEAR,
    BS_AIMFAR,
    BS_HIT,
    BS_PARADE,
    BS_CASTING,
    BS_PETRIFIED,
    BS_CONTROLLING,
    BS_MAX
};
enum : std::uint32_t {
    BS_MOD_HIDDEN = 1u << 7,
    BS_MOD_DRUNK = 1u << 8,
    BS_MOD_NUTS = 1u << 9,
    BS_MOD_BURNING = 1u << 10,
    BS_MOD_CONTROLLED = 1u << 11,
    BS_MOD_TRANSFORMED = 1u << 12,
    BS_FLAG_INTERRUPTABLE = 1u << 15,
    BS_FLAG_FREEHANDS = 1u << 16,
    BS_FLAG_ANIMSG_RUNNING = 1u << 19
};

// Perception types: 0 none, 1 ASSESSPLAYER ... 32 ASSESSUSEMOB.
enum : int { NPC_PERC_MAX = 33 };

// Model node names of the inventory slots, the head node and the talking face animation.
extern const char* const NPC_NODE_RIGHTHAND;  // "ZS_RIGHTHAND"
extern const char* const NPC_NODE_LEFTHAND;   // "ZS_LEFTHAND"
extern const char* const NPC_NODE_SWORD;      // "ZS_SWORD"
extern const char* const NPC_NODE_LONGSWORD;  // "ZS_LONGSWORD"
extern const char* const NPC_NODE_BOW;        // "ZS_BOW"
extern const char* const NPC_NODE_CROSSBOW;   // "ZS_CROSSBOW"
extern const char* const NPC_NODE_SHIELD;     // "ZS_SHIELD"
extern const char* const NPC_NODE_HELMET;     // "ZS_HELMET"
extern const char* const NPC_NODE_JAWS;       // "ZS_JAWS"
extern const char* const NPC_NODE_TORSO;      // "ZS_TORSO"
extern const char* const NPC_TALK_ANI;        // "VISEME"
extern const char* const zMDL_NODE_NAME_HEAD; // "BIP01 HEAD"

// The 31 body states, the six modifiers (bit 7 upwards), the 33 perceptions by number (number 5
// holds a trailing tab), the program AI states by negated number (entries 0 and 1 "ZS_NONE").
extern const zSTRING BS_NAMES[BS_MAX];
extern const zSTRING BS_MOD_NAMES[6];
extern const zSTRING NPC_PERC_NAMES[NPC_PERC_MAX];
extern const zSTRING npcStatesPrg[7];
// Script functions the character starts through call-script messages, and the burning torch.
extern const zSTRING NPC_SCRIPT_FUNC_NAMES[10];
extern const zSTRING NPC_BURNTORCH_INSTANCE; // "ITLSTORCHBURNING"

// What the status screen shows of a character.
struct oTNpcStatusInfo {
    struct Attribute {
        int index = 0, value = 0, maxValue = 0, type = 0;
        zSTRING description;
    };
    struct Talent {
        zSTRING name, description, skills;
        int skill = 0, value = 0;
    };
    Attribute attributes[4];
    int level = 0, xp = 0, xpNextLevel = 0, learnPoints = 0;
    // blunt, point, fire, magic
    int protections[4] = {};
    Talent talents[NPC_TAL_MAX - 1]; // talents 1 to 21
    zSTRING name, guild;
};

// ---- talents -------------------------------------------------------------------------------

class oCNpcTalent : public zCObject {
    zCLASS_DECLARATION(oCNpcTalent)
public:
    // What the class registry makes: talent 0, skill 0, value -1.
    oCNpcTalent() = default;
    oCNpcTalent(int talent, int skill, int value) : m_talent(talent), m_skill(skill), m_value(value) {}

    // "talent", "value" and "skill", each an int, in this order.
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;

    int GetTalentNr() const { return m_talent; }
    int GetTalentSkill() const { return m_skill; }
    int GetTalentValue() const { return m_value; }
    void SetTalentSkill(int skill) { m_skill = skill; }
    void SetTalentValue(int value) { m_value = value; }

    int m_talent = 0;
    int m_skill = 0;
    int m_value = -1;
};

// ---- inventory slots -----------------------------------------------------------------------

// A named model node at which one vob hangs. The slot holds one reference to its vob and, when
// treeReferenced is set, one to every vob of the vob's subtree.
class TNpcSlot {
public:
    TNpcSlot() = default;
    // Lets the vob go as ClearVob does.
    ~TNpcSlot();
    TNpcSlot(const TNpcSlot&) = delete;
    TNpcSlot& operator=(const TNpcSlot&) = delete;

    // The same vob again changes nothing; else the old one goes, the new one is stored and
    // handed to the game world's lists.
    void SetVob(oCVob* newVob);
    void ClearVob();

    zSTRING name; // the node name, compared exactly
    int inInv = 0;
    int tempState = 0;
    oCVob* vob = nullptr;
    std::uint32_t treeReferenced : 1 = 0;

private:
    void LetGo();
};

// ---- the character -------------------------------------------------------------------------

class oCNpc : public oCVob {
    zCLASS_DECLARATION(oCNpc)
public:
    // Size of the "C_NPC" block and the class offset the scripts address it at.
    static constexpr int kScriptBlockSize = 660;
    static constexpr int kScriptClassOffset = 288;

    // Short-lived per-character flags, kept in a cache beside the character.
    class TActiveInfo {
    public:
        enum : std::uint32_t {
            CHANGED = 1,          // taken for writing; never purged
            PUTBACK_TORCH = 2,    // a burning torch moved into the right hand
            CHANGE_TORCH_ANI = 4, // a change of the torch overlay is pending
            TORCH_ANI_STATE = 8   // the torch overlay is wanted
        };
        explicit TActiveInfo(const oCNpc*) {}
        std::uint32_t flags = 0;
    };

    // A model overlay applied for a limited time.
    class oCNpcTimedOverlay {
    public:
        // Time left -= frame time; 1 when it is used up.
        int Process();
        zSTRING mdsOverlayName;
        float timer = 0; // ms
    };

    // One blocked heading of the robust tracer; owned by its record.
    struct oSDirectionInfo {
        zVEC3 dir; // horizontal
        std::uint8_t turnedAround : 1 = 0;
        std::uint8_t small : 1 = 0;
    };

    // The record of the robust path tracer.
    struct oTRobustTrace {
        oTRobustTrace() = default;
        ~oTRobustTrace() { ClearDirections(); }
        oTRobustTrace(const oTRobustTrace&) = delete;
        oTRobustTrace& operator=(const oTRobustTrace&) = delete;
        void ClearDirections();

        std::uint8_t targetReached : 1 = 0;
        std::uint8_t turnChosen : 1 = 0;
        std::uint8_t exactPosition : 1 = 0;
        std::uint8_t finished : 1 = 0;
        std::uint8_t standAtEnd : 1 = 0;
        std::uint8_t routeBlocked : 1 = 0;
        std::uint8_t smallObstacle : 1 = 0;
        std::uint8_t targetVisible : 1 = 0;
        std::uint8_t stopAtChasm : 1 = 0;
        zVEC3 targetPos;
        zCVob* targetVob = nullptr;
        zCVob* obstacleVob = nullptr;
        float dist2 = FLT_MAX;
        float bestDist2 = FLT_MAX;
        float maxTargetDist2 = 22500;
        float turnDirection = 0;
        float timeLeft = 0; // ms
        zCArray<oSDirectionInfo*> directions;
        int stepCount = 0;
        zVEC3 followPositions[5];
        int followCount = 0;
        int followIndex = -1;
        float visibilityTimer = 0; // ms
        float trailTimer = 0;      // ms
        float stuckTime = 0;
    };

    // One enabled perception: type (0 free) and reaction function (-1 none).
    struct oTPercEntry {
        int percType = 0;
        int percFunc = -1;
    };

    // One damage event; specified with the damage road.
    struct oSDamageDescriptor;

    // ---- life (oNpc_Init.cpp) ----
    oCNpc();
    ~oCNpc() override;

    // ---- virtual operations of the bases, in slot order ----
    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTouch(zCVob* other) override;
    void OnDamage(zCVob* other, zCVob* instigator, float damage, int damageType,
                  const zVEC3& hitLocation) override;
    void OnMessage(zCEventMessage* msg, zCVob* source) override;
    // 1 (player) for the hero, 2 for every other character.
    zTVobCharClass GetCharacterClass() override;
    using zCVob::SetVisual;
    // As a vob, then the character collision class again.
    void SetVisual(zCVisual* visual) override;
    int GetScriptInstance(zSTRING*& name, int& index) override;
    int SetByScriptInstance(const zSTRING* name, int index) override;
    int GetCSStateFlags() override;
    void ThisVobAddedToWorld(zCWorld* world) override;
    void ThisVobRemovedFromWorld(zCWorld* world) override;
    void ShowDebugInfo(zCCamera* camera) override;
    int GetInstance() override { return instanceIndex; }
    zSTRING GetInstanceName() override;
    void GetSoundMaterial_AM(int& medium, int& material, int damage) override;

    // ---- virtual operations added here, in slot order ----
    virtual void SetWeaponMode(int mode);
    virtual void SetWeaponMode2(int mode);
    virtual void DoDie(oCNpc* killer);
    virtual oCItem* DoInsertMunition(const zSTRING& slotName);
    virtual int DoRemoveMunition();
    virtual int DoSetToFightMode(oCItem* item);
    virtual int DoShootArrow(int autoAim);
    virtual void OnDamage(oSDamageDescriptor& descriptor);
    virtual void ResetPos(zVEC3& pos);
    virtual void EmergencyResetPos(zVEC3& pos);
    // Binds the script instance (symbol index) and derives native state from it; fromSaveGame
    // keeps the attitudes, true guild and weapon mode a save game restored.
    virtual void InitByScript(int instance, int fromSaveGame);
    virtual void Disable();
    virtual void Enable(zVEC3& pos);
    // Creates the human AI when the character has none.
    virtual void InitHumanAI();
    virtual int IsMoreImportant(zCVob* a, zCVob* b);
    virtual int DoDoAniEvents();
    virtual int DoModelSwapMesh(const zSTRING& slotA, const zSTRING& slotB);
    virtual int DoTakeVob(zCVob* vob);
    virtual int DoDropVob(zCVob* vob);
    virtual int DoRemoveFromInventory(oCItem* item);
    virtual int DoPutInInventory(oCItem* item);
    virtual int DoThrowVob(zCVob* vob, float speed);
    virtual int DoExchangeTorch();
    virtual void GetSoundMaterial_MA(int& medium, int& material, zSTRING& name);
    virtual void GetSoundMaterial_MH_HM(int& medium, int& material);
    // The character is the hero.
    virtual int IsAPlayer() { return this == player ? 1 : 0; }
    virtual int IsSelfPlayer() { return this == player ? 1 : 0; }
    virtual void SetAsPlayer();
    // Species by true guild.
    virtual int IsMonster();
    virtual int IsHuman();
    virtual int IsGoblin();
    virtual int IsOrc();
    virtual int IsSkeleton();
    virtual int GetPlayerNumber() { return 0; }
    virtual int IsAniMessageRunning() { return (bodyState & BS_FLAG_ANIMSG_RUNNING) ? 1 : 0; }
    virtual void ProcessNpc();
    virtual int AllowDiscardingOfSubtree() { return 1; }

    // ---- creation, binding and destruction (oNpc_Init.cpp) ----
    void DeleteHumanAI();
    // Releases references and running activity; usable before the end of life.
    void CleanUp();

    // ---- what the game world calls (ClearPerceptionLists with perception) ----
    // Every slot lets its vob go, in list order (dropIt: into the world; oNpc_Slots.cpp).
    void RemoveFromAllSlots(int dropIt);
    // The first display name (the argument is not used).
    zSTRING GetName(int = 0) const { return name[0]; }
    // "TXT_GUILDS" at the shown guild; "Error : Missing guild-names !" without that symbol.
    zSTRING GetGuildName();
    // Blood and species defaults, natural damage cleared, damage type blunt.
    void InitDamage();
    // The body state index (bits 0 to 6).
    int GetBodyState() const { return static_cast<int>(bodyState & 0x7F); }
    void SetEnemy(oCNpc* npc);
    // Deletes the route the character follows and keeps the new one.
    void SetRoute(zCRoute* newRoute);
    // Clears the robust tracer's record (target reached, turn, exact position, finished, route
    // blocked, visible cleared; stand at end and stop at chasm set).
    void RbtReset();

    // ---- attributes, protections, attitudes, guilds, talents (oNpc_Attributes.cpp) ----
    int GetAttribute(int index) const;
    // Stores the value, then the wounded-overlay check.
    void SetAttribute(int index, int value);
    void ChangeAttribute(int index, int delta);
    int GetHitChance(int index) const;
    void SetHitChance(int index, int value);
    int GetProtectionByIndex(int index) const;
    void SetProtectionByIndex(int index, int value);
    int GetProtectionByType(int typeBits) const;
    int GetProtectionByMode(int typeBits) const;
    int GetFullProtection() const;
    int GetDamageByIndex(int index) const;
    int GetDamageByType(int typeBits) const;
    int GetDamageByMode(int typeBits) const;
    int GetFullDamage() const;
    // Copies eight natural damages; null changes nothing.
    void SetDamages(const int* damages);
    int GetAttitude(oCNpc* other);
    int GetPermAttitude(oCNpc* other);
    int IsHostile(oCNpc* other) { return GetAttitude(other) == NPC_ATT_HOSTILE; }
    int IsAngry(oCNpc* other) { return GetAttitude(other) == NPC_ATT_ANGRY; }
    int IsNeutral(oCNpc* other) { return GetAttitude(other) == NPC_ATT_NEUTRAL; }
    int IsFriendly(oCNpc* other) { return GetAttitude(other) == NPC_ATT_FRIENDLY; }
    void SetAttitude(int value);
    void SetTmpAttitude(int value);
    // Once per frame: the temporary attitude falls back after the angry time.
    void CheckAngryTime();
    int GetGuild() const { return guild; }
    void SetGuild(int g) { guild = g; }
    int GetTrueGuild() const { return trueGuild; }
    void SetTrueGuild(int g) { trueGuild = static_cast<std::int8_t>(g); }
    int IsGuildFriendly(int otherGuild);
    int GetGuildAttitude(int otherGuild);
    int IsDisguised() const { return guild != trueGuild; }
    void SetToDrunk(float) {}
    void HealFromDrunk() {}
    int CanRecruitSC() { return 0; }
    int GetCamp() { return 0; }
    // (flags & bits), taken as a signed value, above 0.
    int HasFlag(int bits) const { return (flags & bits) > 0; }
    void SetToMad(float time);
    void HealFromMad();
    // Items of the instance into the inventory: one stack, or one item after another.
    void CreateItems(int instance, int amount);
    oCNpcTalent* GetTalent(int index, int create);
    int GetTalentValue(int index);
    void SetTalentValue(int index, int value);
    int GetTalentSkill(int index);
    // Stores the skill and applies the effects of a rise or fall.
    void SetTalentSkill(int index, int skill);
    int HasTalent(int index, int skill) { return GetTalentSkill(index) >= skill; }
    // The required spell level and the item's use conditions; tells the scripts why not.
    int CanUse(oCItem* item);
    void DisplayCannotUse();
    // Takes off every equipped item the character cannot use, until a pass takes nothing off.
    void CheckAllCanUse();

    // ---- overlays, scale, fatness, shrinking (oNpc_Overlays.cpp) ----
    // Applies the overlay once and records it (upper case).
    int ApplyOverlay(const zSTRING& overlay);
    void RemoveOverlay(const zSTRING& overlay);
    // In: the suffix; out: first word of mdsName before "." + suffix + ".mds". Whether its model
    // script exists in the animation directory.
    int GetOverlay(zSTRING& overlay);
    // Keeps the wounded overlay in step with the hit points.
    void CheckModelOverlays();
    void SetModelScale(const zVEC3& scale);
    void SetFatness(float fatness);
    // Drops model, controller and collision object (only while a game session exists).
    void Shrink();
    // Rebuilds them from the overlay record, scale, fatness, head and slot visuals.
    void UnShrink();
    void AvoidShrink(int = 0);

    // ---- visuals and face animations (oNpc_Visual.cpp) ----
    void SetAdditionalVisuals(const zSTRING& body, int bodyTexVar, int bodyTexColor, const zSTRING& head,
                              int headTexVar, int teethTexVar, int armorInstance);
    void InitModel();
    void SetHead();
    // The model, made present again when the character was shrunk; null without one.
    zCModel* GetModel();
    zSTRING GetVisualBody() const { return bodyVisualName; }
    zSTRING GetVisualHead() const { return headVisualName; }
    int StartFaceAni(const zSTRING& name, float intensity, float holdTime);
    int StartStdFaceAni(int number);
    int StopFaceAni(const zSTRING& name);

    // ---- inventory glue and slots (oNpc_Slots.cpp) ----
    // The item the inventory keeps (a burning torch goes in as an unlit one); null for null.
    oCItem* PutInInv(oCItem* item);
    // Items of the instance: one stack, or one item after another; the (last) item put in.
    oCItem* PutInInv(int instance, int amount);
    oCItem* PutInInv(const zSTRING& instanceName, int amount);
    // What the inventory gave out (the game world holds it, the caller gets no reference of its
    // own); an equipped item is taken off.
    oCItem* RemoveFromInv(oCItem* item, int amount);
    oCItem* RemoveFromInv(int instance, int amount);
    oCItem* RemoveFromInv(const zSTRING& instanceName, int amount);
    oCItem* IsInInv(oCItem* item, int amount);
    oCItem* IsInInv(int instance, int amount);
    oCItem* IsInInv(const zSTRING& instanceName, int amount);
    // A piece of that amount: the stack itself (still in the inventory) when it has exactly
    // that amount, else a copy in no inventory (one reference for the caller); null when none.
    oCItem* GetFromInv(int instance, int amount);
    // Whether the character may take the item; else plays "T_CANNOTTAKE".
    int CanCarry(oCItem* item);
    // Releases one reference of the mushroom; a new identified one (one reference), or null.
    oCItem* IdentifyMushroom(oCItem* mushroom);
    void IdentifyAllMushrooms();
    int HasMissionItem();

    TNpcSlot* GetInvSlot(const zSTRING& slotName);
    TNpcSlot* GetInvSlot(zCVob* vob);
    // The slot of that name, created when missing.
    TNpcSlot* CreateInvSlot(const zSTRING& slotName);
    void DeleteInvSlot(const zSTRING& slotName);
    int IsInvSlotAvailable(const zSTRING& slotName);
    int IsSlotFree(const zSTRING& slotName);
    int IsSlotFree(TNpcSlot* slot);
    // inInv set: the vob stays in the inventory and is drawn at the model node; else it hangs in
    // the world at the node. An occupied slot is emptied first (a burning torch in the left
    // hand moves to a free right hand instead).
    void PutInSlot(const zSTRING& slotName, oCVob* vob, int inInv);
    void PutInSlot(TNpcSlot* slot, oCVob* vob, int inInv);
    // The vob taken out (the slot's reference is gone), or null.
    oCVob* RemoveFromSlot(const zSTRING& slotName, int dropIt);
    oCVob* RemoveFromSlot(TNpcSlot* slot, int dropIt);
    // The vob dropped into the world, or null.
    oCVob* DropFromSlot(const zSTRING& slotName);
    oCVob* DropFromSlot(TNpcSlot* slot);
    // Exchanges the vobs of two slots; each keeps the in-inventory value of the slot it left.
    void SwapSlotContents(TNpcSlot* a, TNpcSlot* b);
    // Once per frame: the vobs hung in the world follow their nodes.
    virtual void UpdateSlots();
    void SetToSlotPosition(zCVob* vob, const zSTRING& nodeName);
    void SetInteractMob(oCMobInter* mob);
    void SetInteractItem(oCItem* item);

    // ---- equipment and item effects (oNpc_Equip.cpp) ----
    oCVob* GetSlotVob(const zSTRING& slotName);
    // The slot's vob when it is an item, else null.
    oCItem* GetSlotItem(const zSTRING& slotName);
    oCNpc* GetSlotNpc(const zSTRING& slotName);
    oCItem* GetItem(int category, int index);
    void AddItemEffects(oCItem* item);
    void RemoveItemEffects(oCItem* item);
    void EquipItem(oCItem* item);
    void UnequipItem(oCItem* item);
    // The equip toggle of the inventory and the built-ins, by inventory category.
    void Equip(oCItem* item);
    void EquipWeapon(oCItem* item);
    void EquipFarWeapon(oCItem* item);
    void EquipArmor(oCItem* item);
    oCItem* GetWeapon();
    oCItem* GetEquippedMeleeWeapon();
    oCItem* GetEquippedRangedWeapon();
    oCItem* GetEquippedArmor();
    int ShieldEquipped();
    int GetWeaponDamage();
    int GetWeaponDamage(oCItem* item);
    int GetBluntDamage(oCItem* item);
    oCItem* HasEquippedStolenItem(oCNpc* owner);

    // ---- hands, weapon modes, torches (oNpc_Weapon.cpp) ----
    oCVob* GetRightHand();
    oCVob* GetLeftHand();
    void SetRightHand(oCVob* vob);
    void SetLeftHand(oCVob* vob);
    int HasInHand(int instance);
    int HasInHand(zCVob* vob);
    // Everything in the hands back to the inventory, except the readied weapon.
    void RemoveFromHand();
    void DropAllInHand();
    void DropVob(oCVob* vob, zVEC3& position);
    void SetCarryVob(zCVob* vob);
    // The weapon mode of a name: "FIST", "1H"/"1HS", "2H"/"2HS", "BOW", "CBOW", "MAG"; else 0.
    static int GetWeaponModeByName(const zSTRING& name);
    void SetWeaponMode2(const zSTRING& name);
    int GetNextWeaponMode(int from, int step, int allowFist);
    void SetToFightMode(oCItem* weapon, int startAni);
    void SetToFistMode();
    void Activate(int, int) {}
    void ExchangeTorch() {}
    // now 0: asks for the change, which waits until the character stands.
    void SetTorchAni(int on, int now);
    void CheckSetTorchAni();
    void CheckPutbackTorch();

    // ---- animation events and object handling (oNpc_AniEvents.cpp) ----
    int HasMunitionInHand(oCItem* weapon);
    int IsInFightMode_S(int mode);
    int IsAiming_S(oCNpc* target);
    // The network state: 48 bytes, little-endian.
    void Pack(zCBuffer& buffer);
    void Unpack(zCBuffer& buffer);

    // ---- item use, munition, spells, texts, screens (oNpc_Items.cpp) ----
    // 0 when the player may not use it.
    int UseItem(oCItem* item);
    // cm/s for a ballistic throw over distance (cm) at angle (degrees, taken into 1 to 89).
    static float GetThrowSpeed(float distance, float angle);
    int HasArrowInHand();
    int HasBoltInHand();
    int HasArrowInInv();
    int HasBoltInInv();
    int IsMunitionAvailable(oCItem* weapon);
    void GetTalentInfo(int talent, zSTRING& name, zSTRING& description, zSTRING& skills);
    void GetSpellInfo(int spell, zSTRING& name, zSTRING& description);
    void GetAttribInfo(int attribute, zSTRING& name, zSTRING& description);
    void CreateSpell(int) {
        if (!spellBook) MakeSpellBook();
    }
    void LearnSpell(int spell);
    int HasSpell(int spell);
    void DestroySpell(int spell);
    void InsertActiveSpell(oCSpell* spell);
    void RemoveActiveSpell(oCSpell* spell);
    void RemoveActiveSpell(int spellNr);
    virtual int DoActiveSpells();
    void KillActiveSpells();
    oCSpell* IsSpellActive(int spellNr);
    int HasMagic();
    int GetNumberOfSpells();
    void SetActiveSpellInfo(int value);
    int GetActiveSpellNr();
    int GetActiveSpellCategory();
    int GetActiveSpellLevel();
    void CopyTransformSpellInvariantValuesTo(oCNpc* other);
    void OpenScreen_Status();
    void OpenScreen_Log();
    void OpenScreen_Map();
    void OpenScreen_Help() {}

    // ---- body states, AI switches, cutscenes, spell book (oNpc_BodyState.cpp) ----
    // An index 0 to 30 with the script's interruptable and free-hands bits; the modifiers stay.
    void SetBodyState(int index);
    // The body-state field without the modifier bits (sign-extended from bit 18).
    int GetFullBodyState() const;
    // BS_NAMES of GetBodyState(); "unknown" outside 0 to 30.
    zSTRING GetBodyStateName() const;
    int HasBodyStateModifier(int mask) const;
    void SetBodyStateModifier(int mask);
    void ClrBodyStateModifier(int mask);
    // The names of the set modifiers, each followed by a line feed.
    zSTRING GetBodyStateModifierNames() const;
    // Sets, then clears; the body-state index after.
    int ModifyBodyState(int setMask, int clearMask);
    int IsBodyStateInterruptable() const;
    int HasBodyStateFreeHands() const;
    // The event manager plays a cutscene whose properties mark it global.
    int IsInGlobalCutscene();
    // Stops the cutscene the character plays in, unless it is a spoken line or a global one.
    void StopCutscenes();
    // Starts the state on every living character within radius (cm) but this one.
    void SetNpcsToState(int state, int radius);
    void MakeSpellBook();
    void DestroySpellBook();
    // Makes a standing AI the character's AI.
    void UseStandAI();
    // Copy of the blood decal's texture name.
    zSTRING GetBloodTexture();

    // ---- perception (oNpc_Perception.cpp) ----
    // Types outside 0 to 32 are refused with a warning everywhere below.
    // The first entry of the type or a free one takes the function; else one is appended.
    void EnablePerception(int type, int function);
    // Frees every entry of the type; the count drops once when the last entry was among them.
    void DisablePerception(int type);
    int HasPerception(int type) const;
    // The function of the first entry of the type, -1 without one.
    int GetPerceptionFunc(int type) const;
    // Every perception entry free, none enabled.
    void ClearPerception();
    static void SetPerceptionRange(int type, float range);
    static int IsInPerceptionRange(int type, float distance);
    static int IsInPerceptionRange(int type, zCVob* a, zCVob* b);
    // Milliseconds; the timer keeps at most one interval.
    void SetPerceptionTime(float interval);
    // The active check: once per interval (frame time, ms) the nearest sensed player, enemy,
    // fighter, body and item, each reaction as a state.
    void PerceptionCheck();
    // The character's list refilled with the characters and items within its senses range.
    void PerceiveAll();
    // Sent by this character to every living non-player character in the type's range.
    void CreatePassivePerception(int type, zCVob* other, zCVob* victim);
    // Sent from a position to every living non-player character in the type's range.
    static void CreateSoundPerception(int type, zCVob* source, const zVEC3& position, zCVob* victim,
                                      int bindVictim);
    // Each starts the reaction of its type as a state; 1 when there is a reaction (see the
    // types for those that return 1 in every case).
    int AssessPlayer_S(oCNpc* player);
    int AssessEnemy_S(oCNpc* enemy);
    int AssessFighter_S(oCNpc* fighter);
    int AssessBody_S(oCNpc* body);
    int AssessItem_S(oCItem* item);
    int AssessMurder_S(oCNpc* killer);
    int AssessThreat_S(oCNpc* threatener);
    int AssessDefeat_S(oCNpc* attacker);
    int AssessDamage_S(oCNpc* attacker, int damage);
    int AssessOthersDamage_S(oCNpc* attacker, oCNpc* victim, int damage);
    int AssessRemoveWeapon_S(oCNpc* other);
    int ObserveIntruder_S();
    static int AssessFightSound_S(zCVob* source, const zVEC3& position, zCVob* victim);
    static int AssessQuietSound_S(zCVob* source, const zVEC3& position);
    int AssessWarn_S(oCNpc* other);
    int CatchThief_S(oCNpc* thief);
    int AssessTheft_S(oCNpc* thief);
    int AssessCall_S(oCNpc* caller);
    int AssessTalk_S(oCNpc* talker);
    int AssessGivenItem_S(oCNpc* giver, oCItem* item);
    int AssessMagic_S(oCNpc* caster, int spell);
    int AssessStopMagic_S(oCNpc* caster, int spell);
    int AssessCaster_S(oCSpell* spell);
    int AssessFakeGuild_S();
    int MoveMob_S(oCMOB* mob);
    int AssessUseMob_S(oCMobInter* mob);
    int MoveNpc_S(oCNpc* npc);
    int AssessEnterRoom_S();
    // Releases the vobs of the character's list.
    void ClearVobList();
    // Appends the vobs in the box of half-size range around the character (no references, the
    // character itself included); nothing when the character is in no world.
    void CreateVobList(zCArray<zCVob*>& list, float range);
    // The character's own list from the box (one reference each, without the character).
    void CreateVobList(float range);
    void InsertInVobList(zCVob* vob);
    void RemoveFromVobList(zCVob* vob);
    // The focus vob and the vob list.
    void ClearPerceptionLists();
    void SetSoundSource(int type, zCVob* source, const zVEC3& position);
    // 15/16 of the largest and 3/8 of the other two coordinate distances to the sound.
    float GetDistToSound();
    int PercFilterNpc(oCNpc*) { return 1; }
    int PercFilterItem(oCItem* item);

    // ---- robust tracer (game/npc/control/oNpc_RobustTrace.cpp) ----
    // Reset, then a new target.
    void RbtInit(zVEC3& pos, zCVob* vob);
    // A new target and a fresh time budget (10 ms per unit running, 20 otherwise).
    void RbtUpdate(zVEC3& pos, zCVob* vob);
    // One frame: 1 when the trace is over (finished set: arrived; clear: given up).
    int RobustTrace();
    // One frame of following the target vob along its trail; as RobustTrace.
    int RbtGotoFollowPosition();
    int RbtMoveToExactPosition();
    int RbtCheckForSolution(zVEC3 pos, zVEC3 target);
    int RbtCheckIfTargetVisible();
    // One obstacle step; always 0.
    int RbtAvoidObstacles();
    // The way ahead: 0 free, 1 step on at a chasm, 2 blocked (dir: a normal to turn along),
    // 3 jump up a ledge, 4 turn around, 9 jump a gap.
    int CanGo(float dist, zVEC3& dir);
    int CanGoFallingEdge(float dist, zVEC3& dir);
    int RbtChooseChasmAction(const zVEC3& pos, const zVEC3& fwd);
    float RbtCalcTurnDirection(const zVEC3& dir, float dist, int mode);
    // 1 when the ray meets an obstacle (vob: the object, or unchanged for the level); a character
    // met first gives 0 and is named in vob.
    int RbtGetObstacle(const zVEC3& start, const zVEC3& fwd, zCVob*& vob, zVEC3& normal);
    int RbtGetSmallObstacle(const zVEC3& fwd, zCVob*& vob, zVEC3& normal);
    int RbtIsObjectObstacle(zCVob* vob, const zVEC3& start, const zVEC3& fwd, zVEC3& normal);
    // The new entry (owned by the record), or null for a vertical dir or one within 3 degrees of
    // the newest.
    oSDirectionInfo* RbtInsertDirection(zVEC3 dir);
    int RbtCheckLastDirection(float dist);
    int RbtIsDirectionValid(const zVEC3& dir);
    // Degrees at once, the movement phase closed around the turn.
    void ForceRotation(float angle);

    // ---- movement messages (game/npc/control/oNpc_MoveHandlers.cpp) ----
    // 1 = finished, 0 = call again next frame.
    int EV_RobustTrace(oCMsgMovement* msg);
    int EV_GotoPos(oCMsgMovement* msg);
    int EV_GotoVob(oCMsgMovement* msg);
    int EV_GotoFP(oCMsgMovement* msg);
    int EV_GoRoute(oCMsgMovement* msg);
    int EV_Turn(oCMsgMovement* msg);
    int EV_TurnToPos(oCMsgMovement* msg);
    int EV_TurnToVob(oCMsgMovement* msg);
    int EV_TurnAway(oCMsgMovement* msg);
    int EV_WhirlAround(oCMsgMovement* msg);
    int EV_Strafe(oCMsgMovement* msg);
    int EV_Dodge(oCMsgMovement* msg);
    int EV_Jump(oCMsgMovement* msg);
    int EV_StandUp(oCMsgMovement* msg);
    int EV_SetWalkMode(oCMsgMovement* msg);
    int EV_AlignToFP(oCMsgMovement* msg);
    int EV_CanSeeNpc(oCMsgMovement* msg);
    // Fills the movement entries of the handler table.
    static void InstallMovementHandlers();

    // ---- item and manipulation messages (oNpc_ItemHandlers.cpp) ----
    int EV_Drink(oCMsgUseItem* msg);
    int EV_TakeVob(oCMsgManipulate* msg);
    int EV_DropVob(oCMsgManipulate* msg);
    int EV_ThrowVob(oCMsgManipulate* msg);
    int EV_Exchange(oCMsgManipulate* msg);
    int EV_DropMob(oCMsgManipulate* msg);
    int EV_TakeMob(oCMsgManipulate* msg);
    int EV_UseMob(oCMsgManipulate* msg);
    int EV_UseMobWithItem(oCMsgManipulate* msg);
    int EV_InsertInteractItem(oCMsgManipulate* msg);
    int EV_ExchangeInteractItem(oCMsgManipulate* msg);
    int EV_RemoveInteractItem(oCMsgManipulate* msg);
    int EV_CreateInteractItem(oCMsgManipulate* msg);
    int EV_DestroyInteractItem(oCMsgManipulate* msg);
    int EV_PlaceInteractItem(oCMsgManipulate* msg);
    int EV_EquipItem(oCMsgManipulate* msg);
    int EV_UseItem(oCMsgManipulate* msg);
    int EV_UseItemToState(oCMsgManipulate* msg);
    int EV_CallScript(oCMsgManipulate* msg);
    // The transition of the item scheme from state from to to (-1 standing), or null.
    zCModelAni* InteractItemGetAni(const zSTRING& scheme, int from, int to);
    // The highest n whose loops S0 .. Sn all exist; -1 without S0.
    int GetInteractItemMaxState(const zSTRING& scheme);
    int InteractItemIsInState(const zSTRING& scheme, int state);
    // Neither binds instances; unknown names and negative indices do nothing.
    void CallScript(const zSTRING& function);
    void CallScript(int function);
    // Fills the manipulation and item entries of the handler table.
    static void InstallItemHandlers();

    // ---- fight ranges and combat queries (game/npc/control/oNpc_FightRange.cpp) ----
    // The weapon's range, or the fist range without a weapon.
    int GetFightRangeDynamic();
    // Horizontal distance (dist) to the near face of the vob's box against the fight range, at
    // the same height; false for null (dist unchanged).
    int IsInFightRange(zCVob* vob, float& dist);
    // The same against the base plus twice the weapon or fist range, whatever the height.
    int IsInDoubleFightRange(zCVob* vob, float& dist);
    // Another character blocks the straight line to the vob right in front of this one.
    int IsNpcBetweenMeAndTarget(zCVob* vob);
    // A usable ranged weapon with munition is in the current category of the inventory or drawn.
    int HasRangedWeaponAndAmmo();
    // The present motion allows drawing a weapon.
    int CanDrawWeapon();

    // ---- weapon messages (game/npc/combat/oNpc_WeaponHandlers.cpp) ----
    // 1 = finished, 0 = call again next frame.
    int EV_DrawWeapon(oCMsgWeapon* msg);
    int EV_DrawWeapon1(oCMsgWeapon* msg);
    int EV_DrawWeapon2(oCMsgWeapon* msg);
    int EV_RemoveWeapon(oCMsgWeapon* msg);
    int EV_RemoveWeapon1(oCMsgWeapon* msg);
    int EV_RemoveWeapon2(oCMsgWeapon* msg);
    int EV_ChooseWeapon(oCMsgWeapon* msg);
    int EV_ForceRemoveWeapon(oCMsgWeapon* msg);
    int EV_EquipBestWeapon(oCMsgWeapon* msg);
    int EV_EquipBestArmor(oCMsgWeapon* msg);
    int EV_UnequipWeapons(oCMsgWeapon* msg);
    int EV_UnequipArmor(oCMsgWeapon* msg);
    int EV_EquipArmor(oCMsgWeapon* msg);
    // The first usable melee (kind 2) or ranged weapon with munition (kind 4) of the current
    // inventory category is equipped; other kinds do nothing.
    void EquipBestWeapon(int kind);
    // The first usable armour of the current category.
    void EquipBestArmor();
    // Fills the weapon entries of the handler table.
    static void InstallWeaponHandlers();

    // ---- inventory, steal and plunder screens (oNpc_Screens.cpp) ----
    void OpenInventory(int mode);
    virtual void CloseInventory();
    // 1 when the steal screen opened.
    int OpenSteal();
    void CloseSteal();
    void OpenDeadNpc();
    void CloseDeadNpc();
    int IsVictimAwareOfTheft();
    // Once per frame on the thief while a steal or plunder screen is open.
    virtual void CheckSpecialSituations();
    void StopTheft(oCNpc* thief, int caught);
    // The character being robbed or plundered (held until the screen closes or it leaves the
    // world), null when none.
    static oCNpc* S_GetStealNpc();
    static oCStealContainer* stealcontainer; // owned
    static float stealcheck_timer;           // ms

    // ---- state messages and timed overlays (oNpc_StateMsg.cpp) ----
    // 1 = finished, 0 = call again next frame.
    int EV_DoState(oCMsgState* msg);
    int EV_Wait(oCMsgState* msg);
    // Built, never dispatched.
    int EV_Unconscious(oCMsgState* msg);
    // 1 when applied (a model and a human AI needed).
    int ApplyTimedOverlayMds(const zSTRING& overlay, float time);
    // Once per frame: the timed overlays whose time ran out are removed.
    void ProcessTimedOverlays();
    // Hit points above 0, not unconscious or fading away, none of the three disabling spells.
    int IsConditionValid();

    // ---- conversation (oNpc_Conversation.cpp) ----
    int EV_PlayAniSound(oCMsgConversation* msg);
    int EV_PlayAni(oCMsgConversation* msg);
    int EV_PlaySound(oCMsgConversation* msg);
    int EV_LookAt(oCMsgConversation* msg);
    int EV_Output(oCMsgConversation* msg);
    int EV_OutputSVM(oCMsgConversation* msg);
    int EV_Cutscene(oCMsgConversation* msg);
    int EV_WaitTillEnd(oCMsgConversation* msg);
    int EV_StopLookAt(oCMsgConversation* msg);
    int EV_StopPointAt(oCMsgConversation* msg);
    int EV_PointAt(oCMsgConversation* msg);
    int EV_QuickLook(oCMsgConversation* msg);
    int EV_PlayAniFace(oCMsgConversation* msg);
    int EV_ProcessInfos(oCMsgConversation* msg);
    int EV_StopProcessInfos(oCMsgConversation* msg);
    int EV_OutputSVM_Overlay(oCMsgConversation* msg);
    int EV_SndPlay(oCMsgConversation* msg);
    int EV_PrintScreen(oCMsgConversation* msg);
    int EV_StartFX(oCMsgConversation* msg);
    int EV_StopFX(oCMsgConversation* msg);
    // The started gesture's animation id, -1 when none may or can be played.
    int StartDialogAni();
    // Duration in ms; 1 when the dialogue camera was switched on.
    int ActivateDialogCam(float duration);
    // Once per frame after a dialogue: back to the normal camera after 1000 ms without one.
    int DeactivateDialogCam();
    // A dialogue camera was switched on and not yet back (the hero's frame deactivates it).
    static int S_DialogCamPending();
    // The named effect started at the character towards the target, unless it runs already.
    void AddEffect(const zSTRING& name, zCVob* target);
    void RemoveEffect(const zSTRING& name);
    // Fills the handler tables of the state and conversation messages (the question to the hero
    // among them).
    static void InstallAIMessageHandlers();

    // ---- detection, sight and search (oNpc_Detect.cpp) ----
    // Range (approximate distance against sensesRange), a ray from the top of the box and,
    // unless ignoreAngles, a field of 90 degrees to each side and up and down.
    int CanSee(zCVob* vob, int ignoreAngles);
    // Nothing between the position (or 100 above it) and 95 % of the way to target; the
    // character and ignore are passed.
    int FreeLineOfSight(const zVEC3& target, zCVob* ignore);
    int FreeLineOfSight_WP(const zVEC3& target, zCVob* ignore);
    // To the centre of the vob's box, the vob passed.
    int FreeLineOfSight(zCVob* vob);
    // Smell (bit 4) by distance, else sight (bit 1); hearing is not a sense here.
    int CanSense(zCVob* vob);
    void SetSenses(int s) { senses = s; }
    int HasSenseSee() const { return (senses & 1) ? 1 : 0; }
    int HasSenseHear() const { return (senses & 2) ? 1 : 0; }
    int HasSenseSmell() const { return (senses & 4) ? 1 : 0; }
    // The distance between the positions is below 500.
    int IsNear(oCNpc* other);
    int KnowsPlayer(oCNpc*) const { return knowsPlayer > 0; }
    int KnowsPlayer(int) const { return knowsPlayer > 0; }
    // Searches of vobList; null (0) for the hero. mode is not used.
    oCItem* DetectItem(int flags, int mode);
    oCNpc* DetectPlayer();
    int HasVobDetected(zCVob* vob);
    // Appends with a reference (not for the hero, null or a vob already there).
    void ForceVobDetection(zCVob* vob);
    // Filters of -1 pass; nearest 0 gives the first match in list order.
    oCNpc* FindNpc(int instance, int guild, int aiState, int nearest);
    oCNpc* FindNpcEx(int instance, int guild, int aiState, int nearest, int ignorePlayer, int onlyFit);
    oCNpc* FindNpcExAtt(int instance, int guild, int aiState, int nearest, int ignorePlayer, int onlyFit,
                        int attitude);
    // Searches of the world around the character (the spatial tree's box queries).
    oCMobInter* FindMobInter(const zSTRING& scheme);
    zCVobSpot* FindSpot(const zSTRING& name, int sortByDistance, float range);
    int GetComrades();
    int AreWeStronger(oCNpc* enemy);
    oCNpc* IsEnemyBehindFriend(oCNpc* enemy);
    int InMobInteraction(const zSTRING& scheme, int state);
    // Sends ASSESSTHEFT for an item; always 0.
    int CheckForOwner(zCVob* vob);
    void DetectWitnesses(oCNpc* culprit, int mode);
    void AI_ForceDetection() { detectionTimer = 100000; }

    // ---- focus search (oNpc_FocusSearch.cpp) ----
    // The focus holds one reference; the same vob again changes nothing.
    void SetFocusVob(zCVob* vob);
    void ClearFocusVob();
    oCNpc* GetFocusNpc();
    // Focus tests of a candidate against the best so far; outAzi receives its azimuth.
    int FocusCheckBBox(zCVob* vob, int kind, int bestKind, float bestAzi, float& outAzi);
    int FocusCheck(zCVob* vob, int kind, int bestKind, float bestAzi, float& outAzi);
    // Chooses the focus by the current focus mode every 250 ms (100 ms in melee) of frame time,
    // at once with force; the hero's target lock keeps a living focus within 20 m.
    void CollectFocusVob(int force);
    // The next candidate to the left (non-zero) or right of the focus; none keeps it.
    void ToggleFocusVob(int left);
    // The nearest vob within range that the focus mode accepts (Valid) / any nearest vob.
    void GetNearestValidVob(float range);
    void GetNearestVob(float range);
    // Characters within twice the fight range to switch the fight target to; the focus stays.
    oCNpc* GetNearestFightNpcLeft();
    oCNpc* GetNearestFightNpcRight();
    int IsInFightFocus(zCVob* vob);
    int IsSameHeight(zCVob* vob);

    // ---- enemies, burning and interruption (oNpc_Enemy.cpp) ----
    // The nearest hostile character of vobList in a valid condition becomes the enemy (a valid
    // enemy is kept); null clears it.
    oCNpc* GetNextEnemy();
    // One frame's turn (turn speed x frame time x 4 at most) towards the enemy.
    void TurnToEnemy();
    // Attaches the fire effect once and raises fireDamage; the time is not used.
    void Burn(int damage, float time);
    // Smoke in place of the fire; the burning modifier always goes.
    void StopBurn();
    // Breaks off actions, spells, mob and item use, talking, voices, trade and path tracing.
    void Interrupt(int keepMobInModifierStates, int stopSpell);
    // The scheme name of the interactive object in use, or empty.
    zSTRING GetInterruptPrefix();
    // Makes the vob's human AI the animation controller again.
    void ResetToHumanAI();

    // ---- unconsciousness, death and fading away (oNpc_Death.cpp) ----
    // azimuth: of the hit (degrees); from behind (above 90) the fall is forwards.
    void DropUnconscious(float azimuth, oCNpc* attacker);
    // The fall again when no wounded animation plays.
    void CheckUnconscious();
    void CompleteHeal();
    int IsFadingAway() const { return IsAIState(-5); }
    void StartFadeAway();
    // One frame of fading (frame time); 1 when the character has left the world.
    int FadeAway();
    // To the waypoint or vob of that name, facing horizontally along it; 0 when not found.
    int BeamTo(const zSTRING& name);
    void DropInventory() {}
    // Distance (cm) to the camera's target, else to the hero; 0 without either.
    int GetCutsceneDistance();

    // ---- ask box, talking and trade glue (oNpc_Talk.cpp) ----
    int CanTalk() const { return canTalkTimer <= 0 ? 1 : 0; }
    void SetCanTalk(int seconds) { canTalkTimer = static_cast<float>(seconds) * 1000; }
    void SetTalkingWith(oCNpc* other, int talking);
    void StartTalkingWith(oCNpc* other);
    void StopTalkingWith();
    // A question (EV_ASK or EV_WAITFORQUESTION) is the active message.
    int IsWaitingForAnswer();
    zCEventMessage* GetTalkingWithMessage(zCVob* other);
    // May end the running spoken line and a cutscene that is not global.
    int CanBeTalkedTo();
    virtual void StopRunningOU();
    // The question handlers: EV_ASK's texts are text (yes) and name (no), paramA the yes and
    // paramB the no function, timer the waiting time (ms). 1 when the message is finished.
    int EV_Ask(oCMsgConversation* msg);
    int EV_WaitForQuestion(oCMsgConversation* msg);
    // The hero's answer to the talker's question: 1 yes, -1 no, 0 none; keyFlag the action
    // key's state this frame. 1 while a question was handled.
    int SetCurrentAnswer(int answer, int keyFlag, oCNpc* talker);
    int AssessGivenItem(oCItem* item, oCNpc* giver);
    // The first item of the trade container, or null.
    oCItem* GetTradeItem();
    // amount pieces of the item move from the inventory into the trade container.
    void OpenTradeContainer(oCItem* item, oCNpc* other, int amount);
    // Each container's item goes back into its owner's inventory.
    void CloseTradeContainer();
    void OpenTradeOffer(oCNpc* other);
    int CheckItemReactModule(oCNpc* other, oCItem* item);
    void ExchangeTradeModules(oCNpc* other);
    static oCItem* s_tradeOffer;
    // The last answer shown (-2 none) and the key flag of the previous SetCurrentAnswer.
    static int s_lastAnswer;
    static int s_lastAnswerKey;

    // ---- persistence (oNpc_Archive.cpp) ----
    // Items hanging in a slot only for an interaction go out of the world (into the inventory
    // unless temporary) before a save game is written, kept in interactItemBackup ...
    void PreSaveGameProcessing();
    // ... and come back into their slots after it.
    void PostSaveGameProcessing();

    // ---- per-frame processing (oNpc_Process.cpp) ----
    int IsVoiceActive();
    // Stops every voice through the sound system and drops the handles.
    void StopAllVoices();
    // Checks one voice: 1 when the list is empty or a pass has ended.
    int UpdateNextVoice();
    // Regeneration by the intervals of attributes 6 and 7 (seconds), the burning countdown.
    void Regenerate();
    // Re-equips armour and munition (or "B_REFRESHARMOR"), heals; nothing for the dead and
    // for monsters.
    void RefreshNpc();
    // Milliseconds, as stored.
    void GetSwimDiveTime(float& swim, float& dive, float& counter) const;
    virtual void DoSpellBook();
    void OpenSpellBook(int mode);
    void CloseSpellBook(int mode);
    static int s_warnedDiveTime;

    // ---- enabling, disabling and player switching (oNpc_Enable.cpp) ----
    // Empties the message queue, lets the controller stand, stops looking and pointing.
    void ClearEM();
    // The player-class instances: 0 "", 1 "PC_HERO" ... 5 "PC_PSIONIC"; outside: 0.
    static zSTRING GetInstanceByID(int id);
    static int GetIDByInstance(const zSTRING& name);
    static int s_inDisableUnshrink;

    // ---- fight AI (game/npc/combat/oNpc_FightAITables.cpp, oNpc_FightAI.cpp) ----
    // One situation's list of moves; the script's six ints lie over moves, count is native.
    struct oSActionBlock {
        int moves[6] = {};
        int count = 0;
        // Fills the block from the instance "FA_<situation>_<tactic>" of the fight parser; a
        // missing instance, or one of a class that is not six ints, leaves it empty.
        void InitBlock(zCParser& fightParser, int situation, int tactic);
        // One of the first count moves at random (the argument is not used); moves[0] when
        // the block is empty.
        int GetOwnAction(int unused);
    };
    // The 19 situations' blocks of one fight tactic.
    struct oSFightAI {
        static constexpr int kSituations = 19;
        oSActionBlock blocks[kSituations];
        void Init(zCParser& fightParser, int tactic);
        // Move 0 outside 0 to 18.
        int GetOwnAction(int situation);
    };
    // Loads "content//fight.src" with a parser of its own into the table, replacing what it held
    // (InitStatics).
    static void InitFightAI();
    // Deletes the tables from the last to the first; the table is left empty.
    static void ExitFightAI();
    // The draw from the character's own tactic; 22 (no move) with a warning for a tactic that
    // has no table.
    int GetFightActionFromTable(int situation);
    // Fight tactic index -> its tables, filled once per run; owned.
    static zCArray<oSFightAI*> fightAITable;
    // The "DEBUGFIGHTAI" switch, read once per run (-1 not yet).
    static int s_debugFightAI;

    // Once per frame while the scripts hold the character in a fight: weapon drawn, then one
    // decision and its execution. Returns 0.
    int Fighting();
    int ThinkNextFightAction();
    int FindNextFightAction();
    int GetCurrentFightMove();
    void CheckRunningFightAnis();
    void GotoFightPosition();
    // true when attack messages were queued.
    int FightAttackMelee(int move);
    int FightAttackBow();
    int FightAttackMagic();
    // Handlers of the bow and magic attack sub-types: 1 = finished.
    int EV_AttackBow(oCMsgAttack* msg);
    int EV_AttackMagic(oCMsgAttack* msg);
    // The back-off step of the fight AI: walks back when there is no chasm behind; 1 walked.
    int FightBackOff();
    // A quarter of the fight reach (base + weapon or fist), rounded toward zero.
    int GetQuarterFightReach();

    // ---- melee attack and parade messages (game/npc/combat/oNpc_Attack.cpp) ----
    // 1 = finished, 0 = call again next frame.
    int EV_AttackForward(oCMsgAttack* msg);
    int EV_AttackLeft(oCMsgAttack* msg);
    int EV_AttackRight(oCMsgAttack* msg);
    int EV_AttackRun(oCMsgAttack* msg);
    int EV_AttackFinish(oCMsgAttack* msg);
    int EV_Parade(oCMsgAttack* msg);
    int EV_Defend(oCMsgAttack* msg);
    // Fills the melee, bow and magic attack entries of the handler table and the weapon
    // message that runs the fight AI.
    static void InstallAttackHandlers();

    // ---- caches (oNpc_Caches.cpp) ----
    const TActiveInfo* GetActiveInfo() const;
    TActiveInfo* GetActiveInfoWritable() const;

    // ---- aiming and shooting, spell readiness (game/npc/combat/oNpc_Aim.cpp, oNpc_Magic.cpp) ----
    // Any out pointer may be null. Always 1.
    int InitAim(oCMsgAttack* msg, oCNpc** target, int* ranged, int* munition, int deleteDuplicates);
    // 1 when the to animation plays, else starts at most one transition toward it.
    int TransitionAim(int fromAni, int toAni);
    // 1 when the target lies within the aim range (the aim blends), else the character turns.
    int InterpolateAim(oCNpc* target);
    // 1 when an aim message was found and deleted.
    int FinalizeAim(int removeWeapon, int standUp);
    int EV_AimAt(oCMsgAttack* msg);
    int EV_ShootAt(oCMsgAttack* msg);
    int EV_StopAim(oCMsgAttack* msg);
    // The first magic item of the spell, with one reference for the caller; null when none.
    oCItem* GetSpellItem(int spell);
    int ReadySpell(int spell, int mana);
    int UnreadySpell();
    int EV_CastSpell(oCMsgMagic* msg);
    // ---- damage road (game/npc/combat/oNpc_Damage.cpp) ----
    // The stages of OnDamage; each reads the descriptor and writes its results into it.
    void OnDamage_Hit(oSDamageDescriptor& desc);
    void OnDamage_Condition(oSDamageDescriptor& desc);
    void OnDamage_Script(oSDamageDescriptor& desc);
    void OnDamage_State(oSDamageDescriptor& desc);
    void OnDamage_Events(oSDamageDescriptor& desc);
    // The whole road as OnDamage runs it.
    void DoDamageRoad(oSDamageDescriptor& desc);
    // Switches the "R: DAM: " trace (0 or 1).
    static void EnableDamageDebugOutput(int on);
    // Fills the damage messages' entries of the handler table.
    static void InstallDamageHandlers();
    // The minimum-damage constants as the first hit of a run read them; read again on next use.
    static void S_ResetDamageConstants();

    // ---- damage effects and cries (game/npc/combat/oNpc_DamageEffects.cpp) ----
    // Blood, burning and the descriptor's effect with its damage-over-time message.
    void OnDamage_Effects_Start(oSDamageDescriptor& desc);
    // Ends the descriptor's effect, emitter and visual; a fire hit's burning modifier goes.
    void OnDamage_Effects_End(oSDamageDescriptor& desc);
    // End when finished, then start when once.
    void OnDamage_Effects(oSDamageDescriptor& desc);
    // The pain or death cry by voice and variation.
    void OnDamage_Sound(oSDamageDescriptor& desc);

    // ---- hurt animations (game/npc/combat/oNpc_HurtAni.cpp) ----
    // Stumble, flinch or throw, the pained face and the death animation; writes the attacker's
    // angles into the descriptor.
    void OnDamage_Anim(oSDamageDescriptor& desc);
    // What the throw back runs: the controller's StartFlyDamage (strength, direction changed in
    // place); tests note the throws here.
    static void (*s_startFlyDamage)(oCAIHuman* ai, float strength, zVEC3& direction);

    // ---- damage messages (game/npc/combat/oNpc_DamageMessages.cpp) ----
    // 1 = finished, 0 = call again next frame.
    int EV_DamageOnce(oCMsgDamage* msg);
    int EV_DamagePerFrame(oCMsgDamage* msg);

    // ---- plain accessors ----
    oCAniCtrl_Human* GetAnictrl() const { return anictrl; }
    zCVob* GetFocusVob() const { return focusVob; }
    oCMag_Book* GetSpellBook() const { return spellBook; }
    zCVob* GetCarryVob() const { return carryVob; }
    oCMobInter* GetInteractMob() const { return interactMob; }
    oCNpc* GetTradeNpc() const { return tradeNpc; }
    void SetTradeNpc(oCNpc* npc) { tradeNpc = npc; }
    oCNpc* GetTalkingWith() const { return talkOther; }
    float GetDamageMultiplier() const { return damageMultiplier; }
    void SetDamageMultiplier(float m) { damageMultiplier = m; }
    int GetFightRangeBase() const { return fightRangeBase; }
    void SetFightRangeBase(int r) { fightRangeBase = r; }
    int GetFightRangeFist() const { return fightRangeFist; }
    void SetFightRangeFist(int r) { fightRangeFist = r; }
    int GetFightRangeG() const { return fightRangeG; }
    void SetFightRangeG(int r) { fightRangeG = r; }
    zCVob* GetSoundSource() const { return soundVob; }
    void SetFallDownHeight(float h) { fallDownHeight = h; }
    void SetFallDownDamage(int d) { fallDownDamage = d; }
    void SetKnowsPlayer(int) { knowsPlayer = 1; }
    int KnowsPlayer() const { return knowsPlayer > 0; }
    void SetCSEnabled(int on) { csEnabled = on & 1; }
    void SetShowNews(int on) { showNews = on & 1; }
    // Writes only when the value differs.
    void SetMovLock(int on) {
        if (moveLock != (on ? 1u : 0u)) moveLock = on ? 1 : 0;
    }
    int IsMovLock() const { return moveLock; }

    // ---- what character control reads and sets ----
    // Hit points 0 or below.
    int IsDead() const { return attribute[NPC_ATR_HITPOINTS] <= 0 ? 1 : 0; }
    // The AI state machine runs that program state (ZS_DEAD -3, ZS_UNCONSCIOUS -4).
    int IsAIState(int programState) const { return state.IsInState(programState); }
    int IsUnconscious() const { return IsAIState(-4); }
    // The weapon mode 0 to 7; a stored value outside is set to 0 first.
    int GetWeaponMode() {
        if (fightMode < NPC_WEAPON_NONE || fightMode >= NPC_WEAPON_MAX) fightMode = NPC_WEAPON_NONE;
        return fightMode;
    }
    // The left hand's item carries the torch flag, or, with none there, the right hand's.
    int HasTorch() {
        oCItem* left = GetSlotItem(zSTRING(NPC_NODE_LEFTHAND));
        oCItem* item = left ? left : GetSlotItem(zSTRING(NPC_NODE_RIGHTHAND));
        return item && item->HasFlag(ITM_FLAG_TORCH) ? 1 : 0;
    }
    // Seconds, kept in milliseconds; the remaining dive time starts again.
    void SetSwimDiveTime(float swimSeconds, float diveSeconds) {
        swimTime = swimSeconds * 1000;
        diveTime = diveSeconds * 1000;
        diveCounter = diveTime;
    }
    // Degrees per millisecond: 0.1 for the hero, else turnSpeed (game/control).
    float GetTurnSpeed();
    // Azimuth (0 straight ahead, positive to the right) and elevation of a point relative to
    // the heading, degrees in -180 .. 180.
    void GetAngles(const zVEC3& pos, float& azimuth, float& elevation);
    void GetAngles(zCVob* vob, float& azimuth, float& elevation);
    // The animation controller's stop-at-chasm flag; nothing (0) without a controller.
    void SetWalkStopChasm(int on);
    int GetWalkStopChasm();
    // fightRangeBase and the reach of the hands (no weapon is held until weapons are in).
    int GetFightRange();

    // ---- AI state queries, state display and sound materials (oNpc_StateDebug.cpp) ----
    int GetAIState() const;
    int GetAIStateTime() const;
    int GetOldScriptState() const { return oldScriptState; }
    // With showStateDebug: "U: NPC: <name>:Call <name>...success." (funcIndex -99 or a script
    // symbol above 0) or "...failure : Script function not found."; extra has no effect.
    void PrintStateCallDebug(const zSTRING& name, int funcIndex, int extra);
    // The AI state block on the screen view at (x, y), in its virtual coordinates.
    void ShowState(int x, int y);
    // The state block's lines: two at (x, y) and five at x 5800.
    void GetStateLines(zSTRING& walkLine, zSTRING& detectLine, zSTRING (&rightLines)[5]);

    // ---- movement helpers (oNpc_MoveHelpers.cpp) ----
    // Ranges the way net's usability test reads.
    float GetClimbRange() const { return 500; }
    float GetJumpRange() const { return 300; }
    // Swim (dive) time above 0 or exactly -1000000 (unlimited).
    int CanSwim() const;
    int CanDive() const;
    // 0 while a hit throws the character, else the fall-down height.
    float GetFallDownHeight() const;
    zCVob* GetRbtObstacleVob() const { return rbt.obstacleVob; }
    // Unsigned horizontal angle in degrees between heading and vob; 0 for null.
    float GetAngle(zCVob* vob);
    // Squared; the height is left out when asked or when pos lies within the box's height.
    float GetDistanceToPos2(const zVEC3& pos, int ignoreHeight);
    // One frame's turn toward pos; the absolute angle that remained before it.
    virtual float Turn(const zVEC3& pos);
    // A plain variant of Turn; the signed remaining angle.
    float Turning(const zVEC3& pos);
    // Into the stand (keepWalking: a walking character goes on), with its transition.
    virtual void StandUp(int keepWalking, int withTransition);
    // Room to strafe (jump back) and no chasm there; ani sizes the test (-1: 150).
    int CanStrafe(int left, int ani);
    int CanJumpBack(int ani);
    // Queues the damage of a fall of that height on the own event manager.
    void CreateFallDamage(float distance);
    // Normal of the side of the vob's box nearest to pos.
    zVEC3 GetVecNormalFromBBox(zCVob* vob, const zVEC3& pos);
    // The follow program state's step does nothing.
    void Follow() {}
    // One frame of fleeing from the enemy: along the way net while it offers a waypoint away from
    // the enemy, else straight away by the robust tracer.
    void Fleeing();

    // ---- statics (oNpc_Statics.cpp) ----
    // After the game scripts are loaded: the angry time, perception ranges, the body states'
    // script flags, and once per run the list of "C_NPC" script variables.
    static void InitStatics();
    static void ReleaseStatics();
    // The body states' script flags again.
    static void InitBodyStates();
    // AI switches: a skip value of 0 runs that AI every frame, a negative one never, a positive
    // one in the frames where its timer (frame time, ms) passes it.
    static void SetNpcAIDisabled(int disabled);
    // Once per frame.
    static void ProcessAITimer();
    static int IsScriptStateAIEnabled();
    static int IsMessageAIEnabled();
    // Between parsing and linking the game scripts (or after loading their compiled file): lays
    // "C_NPC" over the character's script block at class offset 288.
    static void AddScriptClassOffset(zCParser& par);
    // Byte position of the script block inside the object.
    static int GetScriptBlockPos();

    // Makes InitHumanAI's AI (one reference for the caller): oCAIHuman; tests put a recording
    // controller in its place.
    static oCAIHuman* (*s_createHumanAI)();

    static oCNpc* player;
    static oCNpc* dontArchiveThisNpc;
    // Set while CheckPutbackTorch must not put a torch back (it runs, or a slot is emptied).
    static bool s_putbackTorchGuard;
    static int godmode;
    static int game_mode;
    static int ai_disabled;
    static int ai_baseEnabled;
    static float ai_messagesSkip;
    static float ai_messagesSkipTimer;
    static float ai_scriptStateSkip;
    static float ai_scriptStateSkipTimer;
    // The subtitle switches the options apply: all, the player's own lines, other characters'
    // conversations, lines said to nobody.
    static int isEnabledTalkBox;
    static int isEnabledTalkBoxPlayer;
    static int isEnabledTalkBoxAmbient;
    static int isEnabledTalkBoxNoise;
    // The hero's control scheme (1 the old one) and the level of the speech reverb (0 none,
    // 1 half, else full), from the options.
    static int s_bUseOldControls;
    static float s_fUseSpeechReverb;
    static int s_bTargetLocked;
    static int s_bEnabledDialogCamStop;
    static int modeBlood;
    static int isEnabledDamageDebug;
    static int bodyStateList[BS_MAX];
    static float percRange[NPC_PERC_MAX];
    // The player's reactions to magic when it runs no script state: script functions, -1 none.
    static int playerPercAssessMagic;
    static int playerPercAssessStopMagic;
    // Milliseconds: "NPC_ANGRY_TIME" of the scripts times 1000, 30000 without it.
    static float NPC_ANGRY_TIME;
    // The threat assessment's throttle: milliseconds and the character it remembers.
    static float threatThrottleTimer;
    static oCNpc* threatThrottleNpc;
    // Symbol indices of the "C_NPC" script variables (room for 1200), filled once per run.
    static zCArray<int> s_varReferenceList;
    // ---- the fight system's aiming angles, degrees (the game's fight console edits them) ----
    static int angle_far_up;
    static int angle_far_side;
    static int angle_near;

    // ==== data, in the design's order ==========================================================

    // ---- the "C_NPC" script block: 125 ints and 8 strings, 660 bytes, no gaps ----
    int id = 0;
    zSTRING name[5];
    zSTRING scriptText;
    int npcType = 0;
    int flags = 0;
    int attribute[NPC_ATR_MAX] = {};
    int hitChance[5] = {};
    int protection[oEDamageIndex_MAX] = {};
    int damage[oEDamageIndex_MAX] = {};
    int damageType = 0;
    int guild = 0;
    int level = 0;
    int mission[5] = {};
    int fightTactic = 0;
    int fightMode = 0;
    int voice = 0;
    int voicePitch = 0;
    int reserveValue = 0;
    int dailyRoutine = 0;
    int startAIState = 0;
    zSTRING spawnPoint;
    int respawnTime = 0;
    int senses = 0;
    int sensesRange = 0;
    int scriptVars[70] = {};
    zSTRING scriptWp;
    int xp = 0;
    int xpnl = 0;
    int lp = 0;
    int bsInterruptableOverride = 0;
    int noHealthBar = 0;

    // ---- native fields ----
    int bloodEnabled = 0;
    int bloodDistance = 0;
    int bloodAmount = 0;
    int bloodFlow = 0;
    zSTRING bloodEmitter;
    zSTRING bloodTexture;
    int aimTransitionDone = 0;
    int defendPending = 0;
    int aimStarted = 0;
    int aimOnTarget = 0;
    int defendRequested = 0;
    zCVob* shootTarget = nullptr;
    int lastFightAction = 0;
    oCNpc* enemy = nullptr; // one reference
    float turnSpeed = 0;
    // the flight from the enemy (Fleeing); fleeWaypoint is not owned
    int fleeStarted = 0;
    int fleeReached = 0;
    zVEC3 fleeVector;
    zVEC3 fleeTarget;
    zCWaypoint* fleeWaypoint = nullptr;
    oTRobustTrace rbt;
    zCList<oCNpcTimedOverlay> timedOverlays; // owned entries
    zCArray<oCNpcTalent*> talents;           // NPC_TAL_MAX entries by talent number, one reference each
    int spellMana = 0;
    oCMagFrontier magFrontier;
    oCNpc_States state;
    oCNpcInventory inventory;
    oCItemContainer* tradeContainer = nullptr; // owned
    oCNpc* tradeNpc = nullptr;
    zCArray<int> voiceHandles;
    int voiceCursor = 0;
    zCArray<oCVisualFX*> effectList; // one reference each

    // ---- ranged shot and spell readiness (game/npc/combat/oNpc_Aim.cpp, oNpc_Magic.cpp) ----
    int shotFired = 0;
    int shootStanceReached = 0;
    int reaimAfterShot = 0;
    int readySpellMana = 0;

    // the flag word
    std::uint32_t showStateDebug : 1 = 0;
    std::uint32_t showNews : 1 = 0;
    std::uint32_t csEnabled : 1 = 0;
    std::uint32_t isSummoned : 1 = 0;
    std::uint32_t respawn : 1 = 0;
    std::uint32_t moveLock : 1 = 0;
    std::uint32_t : 1;
    std::uint32_t mad : 1 = 0;
    std::uint32_t wounded : 1 = 0;
    std::uint32_t : 4;
    std::uint32_t spawnReinsert : 1 = 0;
    std::int32_t bodyTexVarNr : 16 = 0;
    std::uint32_t : 2;

    std::int16_t bodyTexColor = 0;
    std::int16_t headTexNr = 0;
    std::int16_t teethTexNr = 0;
    std::int8_t trueGuild = 0;
    std::int8_t madTime = 0;
    std::int8_t spells = 0;
    std::uint32_t bodyState = 0; // the body-state word
    int instanceIndex = -1;
    zSTRING mdsName;
    zSTRING bodyVisualName;
    zSTRING headVisualName;
    zVEC3 modelScale{1, 1, 1};
    float modelFatness = 0;
    int nameNr = 0;
    float hpHealTimer = 0;
    float manaHealTimer = 0;
    float swimTime = 0;
    float diveTime = 0;
    float diveCounter = 0;
    zCVob* fireVob = nullptr; // one reference
    int fireDamage = 0;
    float fireDamageTimer = 0;
    int attitude = NPC_ATT_NEUTRAL;
    int tmpAttitude = NPC_ATT_NEUTRAL;
    float attTimer = 0;
    int knowsPlayer = 0;
    oTPercEntry percList[NPC_PERC_MAX];
    int percActive = 0;
    float percActiveTime = 0;
    float percActiveDelta = 5000;
    int overrideFallDownHeight = 0;
    float fallDownHeight = 500;
    int fallDownDamage = 0;
    oCMag_Book* spellBook = nullptr; // owned
    zCList<oCSpell> activeSpells;    // one reference each
    zCArray<zSTRING> activeOverlays; // upper case, in order of application
    float canTalkTimer = 0;
    oCNpc* talkOther = nullptr;
    oCNewsMemory knownNews;
    zCVob* carryVob = nullptr;
    oCMobInter* interactMob = nullptr;
    oCItem* interactItem = nullptr; // one reference
    int interactItemCurrentState = -1;
    int interactItemTargetState = 0;
    int oldScriptState = 0;
    oCAniCtrl_Human* anictrl = nullptr; // one reference
    oCAIHuman* humanAI = nullptr;       // the same object as the human AI
    zCRoute* route = nullptr;           // owned
    float damageMultiplier = 1.0f;
    oCMsgConversation* lookAtMessage = nullptr;  // the running EV_LOOKAT (no reference)
    oCMsgConversation* pointAtMessage = nullptr; // the running EV_POINTAT (no reference)
    zCArray<zCVob*> vobList;                     // one reference each
    float detectionTimer = 0;
    float focusCollectTimer = 0;
    zCVob* focusVob = nullptr;             // one reference
    zCArray<TNpcSlot*> invSlots;           // owned, in order of creation
    zCArray<TNpcSlot*> interactItemBackup; // owned copies of slots, holding references
    float fadeAwayTime = 0;
    int fightRangeBase = 0;
    int fightRangeFist = 0;
    int fightRangeG = 0;
    float fightWaitTime = 0;
    int fightAni = -1;
    float fightAniProgress = 0;
    int soundType = 0;
    zCVob* soundVob = nullptr;
    zVEC3 soundPosition;
    int flyDamage = 0; // set while a hit throws the character
    // The script instance named by the archive when the scripts have no character of that name:
    // written back as read, so that the character never comes back as another instance.
    zSTRING unboundInstance;

private:
    // ---- damage road, private (game/npc/combat/oNpc_Damage.cpp) ----
    // Every bit of bits is set in flags.
    static int HasFlag(std::uint32_t flags, std::uint32_t bits) { return (flags & bits) == bits ? 1 : 0; }
    // One trace line, "R: DAM: " + line, at log level 6.
    static void NotifyDamageToSpy(zSTRING& line);
    // While the trace is on: the four padded columns through NotifyDamageToSpy.
    static void DamageTrace(const char* function, const char* stage, const char* detail,
                            const zSTRING& value);

    // The dive timers of ProcessNpc (oNpc_Process.cpp).
    void ProcessDiving();
    // Zeroes every member of the script block.
    void ClearScriptBlock();
    void ApplyTalentEffects(int talent, int oldSkill, int newSkill);

};

// start + length x the at axis of the rotation about the axis by angle (degrees).
zVEC3 RotateVec(const zVEC3& start, const zVEC3& axis, float angle, float length);

// The vob as a character / an item by the class registry; null for null or another class.
namespace oNpcCast {
inline oCNpc* AsNpc(zCVob* vob) {
    return vob && zCObject::CheckInheritance(&oCNpc::classDef, vob->_GetClassDef()) ? static_cast<oCNpc*>(vob)
                                                                                    : nullptr;
}
inline oCItem* AsItem(zCVob* vob) {
    return vob && zCObject::CheckInheritance(&oCItem::classDef, vob->_GetClassDef())
               ? static_cast<oCItem*>(vob)
               : nullptr;
}
} // namespace oNpcCast

// The script block is contiguous and laid out as the compiled scripts address it.
// clang-format off
#define oNPC_SCRIPT_OFFSET(member, expected)                                                                 \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")                  \
    static_assert(offsetof(oCNpc, member) - offsetof(oCNpc, id) == (expected), "C_NPC member " #member " moved"); \
    _Pragma("GCC diagnostic pop")
oNPC_SCRIPT_OFFSET(name, 4)
oNPC_SCRIPT_OFFSET(scriptText, 104)
oNPC_SCRIPT_OFFSET(npcType, 124)
oNPC_SCRIPT_OFFSET(flags, 128)
oNPC_SCRIPT_OFFSET(attribute, 132)
oNPC_SCRIPT_OFFSET(hitChance, 164)
oNPC_SCRIPT_OFFSET(protection, 184)
oNPC_SCRIPT_OFFSET(damage, 216)
oNPC_SCRIPT_OFFSET(damageType, 248)
oNPC_SCRIPT_OFFSET(guild, 252)
oNPC_SCRIPT_OFFSET(level, 256)
oNPC_SCRIPT_OFFSET(mission, 260)
oNPC_SCRIPT_OFFSET(fightTactic, 280)
oNPC_SCRIPT_OFFSET(fightMode, 284)
oNPC_SCRIPT_OFFSET(voice, 288)
oNPC_SCRIPT_OFFSET(voicePitch, 292)
oNPC_SCRIPT_OFFSET(reserveValue, 296)
oNPC_SCRIPT_OFFSET(dailyRoutine, 300)
oNPC_SCRIPT_OFFSET(startAIState, 304)
oNPC_SCRIPT_OFFSET(spawnPoint, 308)
oNPC_SCRIPT_OFFSET(respawnTime, 328)
oNPC_SCRIPT_OFFSET(senses, 332)
oNPC_SCRIPT_OFFSET(sensesRange, 336)
oNPC_SCRIPT_OFFSET(scriptVars, 340)
oNPC_SCRIPT_OFFSET(scriptWp, 620)
oNPC_SCRIPT_OFFSET(xp, 640)
oNPC_SCRIPT_OFFSET(xpnl, 644)
oNPC_SCRIPT_OFFSET(lp, 648)
oNPC_SCRIPT_OFFSET(bsInterruptableOverride, 652)
oNPC_SCRIPT_OFFSET(noHealthBar, 656)
static_assert(oCNpc::kScriptBlockSize == 656 + 4, "the block ends with noHealthBar");
#undef oNPC_SCRIPT_OFFSET
// clang-format on
