#pragma once
// oCMobInter: the usable object. Characters operate it through numbered states; each change plays
// a transition on the object's model and on the character's, and once both run their follow-ups
// the new state holds, triggers go out and the state's script function runs. The places where
// characters stand come from the model's "ZS_POS" nodes (TMobOptPos, oMobInter_Pos.cpp). Main
// thread only.

#include <cstdint>

#include "engine/base/zContainer.h"
#include "engine/base/zstring.h"
#include "engine/math/zAlgebra.h"
#include "game/npc/oMob.h"

class oCNpc;
class oCWorld;
class zCModel;
class zCWorld;

// One place a character stands at while it uses the object.
struct TMobOptPos {
    zMAT4 trafo;           // the node's world transformation at the scan
    int distance = 0;      // the place fixes only the distance from the object
    oCNpc* npc = nullptr;  // the holder, no reference
    zSTRING nodeName;
};

enum TMobInterDirection : int { MOBINTER_DIRECTION_NONE = 0, MOBINTER_DIRECTION_UP = 1, MOBINTER_DIRECTION_DOWN = 2 };

// The player-message functions of the objects (each names the script function of its own name;
// the plunder and ammunition ones belong to the character code).
extern const zSTRING PLAYER_MOB_MISSING_KEY;
extern const zSTRING PLAYER_MOB_MISSING_LOCKPICK;
extern const zSTRING PLAYER_MOB_MISSING_KEY_OR_LOCKPICK;
extern const zSTRING PLAYER_MOB_NEVER_OPEN;
extern const zSTRING PLAYER_MOB_MISSING_ITEM;
extern const zSTRING PLAYER_MOB_ANOTHER_IS_USING;
extern const zSTRING PLAYER_MOB_TOO_FAR_AWAY;
extern const zSTRING PLAYER_MOB_WRONG_SIDE;

class oCMobInter : public oCMOB {
    zCLASS_DECLARATION(oCMobInter)
public:
    oCMobInter();
    ~oCMobInter() override;

    // ---- operations added to the mob, in slot order ----
    virtual int GetState() { return state; }
    virtual int GetStateNum() { return stateNum; }
    virtual TMobInterDirection GetDirection() { return direction; }
    virtual void SetDirection(TMobInterDirection dir) { direction = dir; }
    virtual void SetUseWithItem(const zSTRING& name) { useWithItem = name; }
    // The script index of the item the object needs; -1 for none.
    virtual int GetUseWithItem();
    virtual void Reset();
    // One frame of use; the flags are the user's key states.
    virtual void Interact(oCNpc* npc, int action, int up, int down, int left, int right);
    virtual void EndInteraction(oCNpc* npc, int playAni);
    // The character is torn off the object (damage, dialogue, death).
    virtual void InterruptInteraction(oCNpc* npc);
    // Finishes the departure (EV_ENDINTERACTION).
    virtual void StopInteraction(oCNpc* npc);
    // Whether the character may use the object now; tells the player why not.
    virtual int CanInteractWith(oCNpc* npc);
    virtual int IsInteractingWith(oCNpc* npc);
    virtual int IsOccupied() { return userCount > 0; }
    // One frame of a non-player character driving the object to the state; 1 when there.
    virtual int AI_UseMobToState(oCNpc* npc, int target);
    virtual int IsIn(int) { return 0; }
    virtual int IsInState(oCNpc* npc, int s);
    virtual void StartInteraction(oCNpc* npc);
    virtual void StartStateChange(oCNpc* npc, int from, int to);
    virtual void CheckStateChange(oCNpc* npc);
    virtual int CanChangeState(oCNpc* npc, int from, int to);
    // The object's and the character's animations of a change (to -1: leaving).
    virtual void GetTransitionNames(int from, int to, zSTRING& mobAni, zSTRING& npcAni);
    virtual void OnBeginStateChange(oCNpc*, int, int) {}
    virtual void OnEndStateChange(oCNpc* npc, int from, int to);
    virtual void CallOnStateFunc(oCNpc* npc, int s);
    virtual void SendCallOnStateFunc(oCNpc* npc, int s);
    // The place for the character, or null (tells the player when too far or on the wrong side).
    virtual TMobOptPos* SearchFreePosition(oCNpc* npc, float maxDist);

    void Archive(zCArchiver& arc) override;
    void Unarchive(zCArchiver& arc) override;
    void OnTrigger(zCVob* other, zCVob* instigator) override;
    void OnUntrigger(zCVob* other, zCVob* instigator) override;
    void OnDamage(zCVob*, zCVob*, float, int, const zVEC3&) override {}
    void OnMessage(zCEventMessage* msg, zCVob* sender) override;
    void OnTick() override;
    void SetVisual(zCVisual* visual) override;
    void SetVisual(const zSTRING& name) override { zCVob::SetVisual(name); }
    const zSTRING* GetTriggerTarget(int i) override { return i == 0 ? &triggerTarget : nullptr; }
    zSTRING GetScemeName() override { return sceme; }

    // ---- plain operations ----
    int HasUseWithItem(oCNpc* npc);
    int IsMultiMob() const { return npcsNeeded > 1; }
    // The reservation by a walking character; the player ignores it.
    int IsAvailable(oCNpc* npc);
    void MarkAsUsed(float ms, zCVob* user);
    void ClearReservation() { reservedBy = nullptr, reservedUntil = 0; }
    void StartTransitionAniNpc(oCNpc* npc, const zSTRING& name);
    void SendStateChange(int from, int to);
    void SendEndInteraction(oCNpc* npc, int from, int to);
    virtual void SetMobBodyState(oCNpc* npc);

    // Object routines: a state kept until it is applied.
    virtual void SetTempState(int t);
    int IsTempStateChanged() const { return tempStateChanged; }
    void SetStateToTempState();
    // Every usable object of the scheme in the world takes the state; the number that changed.
    static int SetAllMobsToState(zCWorld* world, const zSTRING& scheme, int t);
    static void TraverseMobs(zCTree<zCVob>* node, const zSTRING& scheme, int t, int& count);
    // Every pending temporary state of the world is applied.
    static void TriggerAllMobsToTmpState(zCWorld* world);
    static void TraverseTriggerMobs(zCTree<zCVob>* node);

    // ---- positions (oMobInter_Pos.cpp) ----
    void ScanIdealPositions();
    // The place's position for a walking character; 0 when there is none.
    int GetFreePosition(oCNpc* npc, zVEC3& pos);
    void SetIdealPosition(oCNpc* npc);
    void SetHeading(oCNpc* npc);
    void FreePositions(oCNpc* npc);
    void DeletePositions();
    // The debug display's state line.
    zSTRING GetDebugLine();

    // ---- helpers shared by the kinds ----
    // A call-script request for the character (the player's messages).
    static void SendPlayerMessage(oCNpc* npc, const zSTRING& function, zCVob* sender);
    // The animation's id on the model, -1 when it has none.
    static int AniID(zCModel* model, const zSTRING& name);
    static int AniActive(zCModel* model, int id);
    // The model of the character, or null.
    static zCModel* NpcModel(oCNpc* npc);

    zCList<TMobOptPos>* optimalPosList = nullptr; // owned
    zSTRING triggerTarget;
    zSTRING useWithItem;
    zSTRING sceme;
    zSTRING conditionFunc;
    zSTRING onStateFunc;
    int state = 0;
    int stateNum = 1;
    int stateTarget = 0;
    int rewind = 0;
    int mobStateAni = -1;
    int npcStateAni = -1;
    std::int8_t npcsMax = 0;
    std::int8_t npcsNeeded = 0;
    std::int8_t userCount = 0;
    std::int8_t tempState = 0;
    int tempStateChanged = 0;
    TMobInterDirection direction = MOBINTER_DIRECTION_NONE;
    std::uint32_t repositionOnLeave : 1 = 1;
    zVEC3 startPos;
    float npcStateAniCombineHeight = 0;
    zCVob* reservedBy = nullptr; // no reference
    float reservedUntil = 0;
};
