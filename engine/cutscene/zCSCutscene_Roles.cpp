// Role binding and the role check of a cutscene: the main role goes to the object the cutscene
// is started for, "_PLAYER" to the active player's vob, roles with an object of their own to it
// and the other roles to the object of their name nearest the stage; the check runs before the
// cutscene starts and in every play pass, and the properties have the last word.
#include "engine/base/zError.h"
#include "engine/cutscene/zCCSProps.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/cutscene/zCSRole.h"
#include "engine/net/zPlayerInfo.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zVob.h"
#include "engine/world/zWorld.h"

#include <limits>

namespace {

const char kQ = '"';

zSTRING Quoted(const zSTRING& s) {
    return zSTRING(kQ) + s + zSTRING(kQ);
}

zSTRING RefCount(zCVob* vob) {
    return zSTRING(vob->GetRefCtr());
}

// The vob the active player steers, or null.
zCVob* ActivePlayerVob() {
    zCPlayerInfo* player = zCPlayerInfo::GetActivePlayer();
    return player ? player->GetPlayerVob() : nullptr;
}

struct CheckText {
    const char* text;
    const char* reason;
};
// The result code is the row index, so the rows must keep the order of the zTCSCheckResult values.
const CheckText kCheckTexts[] = {{"none", "unknown reason"},    {"O.K.", "unknown reason"},
                                 {"RoleErr", "role error"},     {"RoleMiss", "role missing"},
                                 {"PlayerMiss", "player missing"}, {"PlayerErr", "player error"},
                                 {"RoleCheck", "rolecheck failed"}, {"NoStage", "missing stage"},
                                 {"NoWorld", "missing world"}};

const CheckText& TextOf(int result) {
    static const CheckText other = {"N/A", "unknown reason"};
    // A negative code or one past the last row gives "N/A" instead of reading outside the table.
    return result >= 0 && result < static_cast<int>(std::size(kCheckTexts)) ? kCheckTexts[result] : other;
}

} // namespace

// ---- the role lists ------------------------------------------------------------------------

void zCCutscene::ReserveRoleSlots(int count) {
    // role number i is entry i of every list: a file may list fewer role objects than roles, and
    // the stage's objects stay behind the role objects
    while (roleEMList.GetNum() < count) {
        // The length of the manager list marks where the role part ends. With one manager and the
        // objects A and S, S being the stage's, a count of 3 turns the object list into A, null,
        // null, S. The object list must be extended first, since the insert position is the
        // manager count before it grows.
        roleVobList.InsertAtPos(nullptr, roleEMList.GetNum());
        roleEMList.InsertEnd(nullptr);
    }
}

void zCCutscene::BindRoleVob(int i, zCVob* vob) {
    // The new reference is taken before the old one goes, so binding the object that is already in
    // the slot cannot destroy it. Both lists must already have entry i.
    if (vob) vob->AddRef();
    if (roleVobList[i]) roleVobList[i]->Release();
    roleVobList[i] = vob;
    roleEMList[i] = vob ? vob->GetEM() : nullptr;
}

void zCCutscene::SetMainRoleVob(zCVob* vob) {
    // A reference of its own, on top of the one in the role slot; Stop gives back both.
    if (vob) vob->AddRef();
    if (mainRoleVob) mainRoleVob->Release();
    mainRoleVob = vob;
}

// ---- the main role and the speaker ---------------------------------------------------------

int zCCutscene::CheckMainRole(zCVob* vob) {
    if (!vob) return -1;
    const bool isPlayer = vob == ActivePlayerVob();
    const zSTRING& name = vob->GetObjectName();
    int mainIndex = -1, playerIndex = -1, nameIndex = -1;
    // The loop does not stop at a match, so of several roles with the same name the last one
    // counts.
    for (int i = 0; i < roleList.GetNum(); ++i) {
        if (!roleList[i]) continue;
        const zSTRING& role = *roleList[i];
        if (role == CS_MAIN_ROLENAME) mainIndex = i;
        if (role == CS_PLAYER_ROLENAME) playerIndex = i;
        if (role == name) nameIndex = i;
    }
    const zSTRING mainrole = LogPrefix() + ": Mainrole " + Quoted(name);
    // The object must fit exactly one role. With the roles _MAINROLE and GUARD, an object named
    // COOK gets role 0, while one named GUARD is refused because it would fit both.
    if (mainIndex >= 0) {
        if (isPlayer && playerIndex >= 0) {
            zERR_FAULT(mainrole + " is the player but " + CS_MAIN_ROLENAME + " and(!) " + CS_PLAYER_ROLENAME +
                       " are defined as a role in the cutscene");
            return -1;
        }
        if (nameIndex < 0) return mainIndex;
        zERR_FAULT(mainrole + " found as a role of the cutscene but " + CS_MAIN_ROLENAME + " is defined as a role, too");
        return -1;
    }
    // Without a _MAINROLE the player can enter only through _PLAYER; a role with the name of his
    // object does not serve instead, and next to _PLAYER it is an error.
    if (isPlayer) {
        if (playerIndex < 0) {
            zERR_FAULT(mainrole + " is the player but no " + CS_MAIN_ROLENAME + " or " + CS_PLAYER_ROLENAME +
                       " is defined as a role in the cutscene");
            return -1;
        }
        if (nameIndex < 0) return playerIndex;
        zERR_FAULT(mainrole + " is _PLAYER but his rolename was found in the cutscene, too");
        return -1;
    }
    if (nameIndex >= 0) return nameIndex;
    zERR_FAULT(mainrole + " was not found in cutscenes");
    return -1;
}

int zCCutscene::AddMainRole(zCVob* vob) {
    const int n = CheckMainRole(vob);
    if (n < 0) return 0;
    zERR_MESSAGE(7, 0,
                 LogPrefix() + ": Added vob " + Quoted(vob->GetObjectName()) + " (refCtr before is " + RefCount(vob) +
                     ") to cutscene");
    // The lists may be shorter than the role list, and BindRoleVob needs entry n: role number 2
    // requires three slots.
    ReserveRoleSlots(n + 1);
    BindRoleVob(n, vob);
    SetMainRoleVob(vob);
    zERR_MESSAGE(7, 0,
                 LogPrefix() + ": Added vob " + Quoted(vob->GetObjectName()) + " (refCtr after is " + RefCount(vob) +
                     ") to cutscene");
    return 1;
}

void zCCutscene::AddRoleOU(zCVob* vob) {
    if (!vob) return;
    zERR_MESSAGE(7, 0,
                 LogPrefix() + ": Adding vob " + Quoted(vob->GetObjectName()) + " (refCtr before is " + RefCount(vob) +
                     ") to outputunit");
    // An output unit uses slot 0 alone and makes no check against role names, so entry 0 has to
    // exist in both lists before the bind.
    if (roleVobList.IsEmpty()) roleVobList.InsertEnd(nullptr);
    if (roleEMList.IsEmpty()) roleEMList.InsertEnd(nullptr);
    BindRoleVob(0, vob);
    SetMainRoleVob(vob);
    zERR_MESSAGE(7, 0,
                 LogPrefix() + ": Added vob " + Quoted(vob->GetObjectName()) + " (refCtr after is " + RefCount(vob) +
                     ") to outputunit");
}

void zCCutscene::RemoveRole(zCVob* vob) {
    const int i = vob ? roleVobList.Search(vob) : -1;
    if (i < 0) return;
    // A cutscene cannot go on without its main role. Stop gives back the references itself, so
    // nothing is released here.
    if (vob == mainRoleVob) {
        Stop();
        return;
    }
    // The slot is set to null and not removed, as the entries behind it would otherwise no longer
    // match their role numbers. An object past the manager list has no manager entry to clear.
    if (i < roleEMList.GetNum()) roleEMList[i] = nullptr;
    roleVobList[i] = nullptr;
    vob->Release();
}

zCVob* zCCutscene::CatchPlayer(zCVob* vob) {
    if (!vob) return nullptr;
    // a vob steered over the network would name its own player through the network vob control
    // of its event manager; that layer is dormant, so the player is the active player
    return ActivePlayerVob();
}

// ---- the role check ------------------------------------------------------------------------

zCCutscene::zTCSCheckResult zCCutscene::GetLastCheckResult(zSTRING& text) const {
    text = TextOf(checkResult).text;
    return static_cast<zTCSCheckResult>(checkResult);
}

zSTRING zCCutscene::GetCheckResultReason(int result) {
    return TextOf(result).reason;
}

int zCCutscene::CheckRoles(int& reason) {
    reason = 0;
    // Without properties there is nobody to object, so the roles pass.
    if (!properties) return 1;
    for (int i = 0; i < roleVobList.GetNum(); ++i) {
        zCVob* vob = roleVobList[i];
        // Empty slots are skipped, so a role that may be missing does not fail here. The first
        // refusal ends the check and hands out the reason the properties give.
        if (!vob) continue;
        zCCSRole* role = i < roleList.GetNum() ? roleList[i] : nullptr; // the stage's objects have none
        if (properties->CheckRole(role, vob)) continue;
        reason = properties->GetCheckRoleResult();
        checkResult = CS_CHECK_ROLE_CHECK;
        return 0;
    }
    return 1;
}

int zCCutscene::CSCheck(int& reason) {
    // Each check starts from a fresh result. The parameter reason is written only if CheckRoles is
    // reached, so after an earlier failure it still holds the caller's value.
    checkResult = CS_CHECK_OK;
    bool ok = true;
    zCVob* stage = GetStage();
    zCWorld* world = stage ? stage->GetHomeWorld() : nullptr;
    if (!stage)
        checkResult = CS_CHECK_NO_STAGE;
    else if (!world)
        checkResult = CS_CHECK_NO_WORLD;
    if (world) {
        // CheckOneRole reads entry i of both lists without testing the range, so the slots must
        // exist first.
        ReserveRoleSlots(roleList.GetNum());
        for (int i = 0; i < roleList.GetNum(); ++i)
            if (!CheckOneRole(i, stage, world)) ok = false;
        // The loop above goes on after a failure so that the other roles still get their attempt,
        // but the properties are asked about the whole cast only when no role failed.
        if (ok && CheckRoles(reason)) return 1;
    }
    if (zerr.GetFilterLevel() >= 7)
        zERR_MESSAGE(zerr.GetFilterLevel(), 0,
                     LogPrefix() + ": CSCheck ... Start disabled, because of " + GetCheckResultReason(checkResult));
    return 0;
}

// True means that this role does not hold up the cutscene, not that it is bound: an optional role
// that was not found also gives true. A role bound earlier is only checked again; an unbound one
// tries its own object first and the search by name last.
bool zCCutscene::CheckOneRole(int i, zCVob* stage, zCWorld* world) {
    zCCSRole* role = roleList[i];
    if (!role) return true;
    const zSTRING& name = *role;
    auto accept = [this, role](zCVob* vob) { return !properties || properties->AcceptRole(role, vob); };
    if (roleVobList[i]) roleEMList[i] = roleVobList[i]->GetEM(1);

    // bound: the properties may take the object away again
    if (roleEMList[i]) {
        if (!properties || properties->CheckRole(role, roleVobList[i])) return true;
        // Losing the main role ends the whole cutscene, and Stop empties the slot. Any other role
        // loses only its own binding.
        if (roleVobList[i] == mainRoleVob) {
            Stop();
        } else {
            roleEMList[i] = nullptr;
            if (roleVobList[i]) roleVobList[i]->Release();
            roleVobList[i] = nullptr;
        }
        return false;
    }

    // the role's own object joins the world
    if (zCVob* own = role->GetRoleVob(); own && !IsMember(own)) {
        zERR_MESSAGE(8, 0,
                     LogPrefix() + ": ---> Role: " + name + " (integrated, refCtr before is " + RefCount(own) + ")");
        world->AddVob(own);
        own->SetPhysicsEnabled(0);
        own->SetSleepingMode(zVOB_AWAKE_DOAI_ONLY);
        // The slot takes its own reference beside the one the role holds, so either can be given
        // up without the other.
        BindRoleVob(i, own);
        return true;
    }

    if (name == CS_PLAYER_ROLENAME) {
        zCVob* player = CatchPlayer(nullptr);
        if (player && accept(player)) {
            if (IsMember(player)) return true;
            zERR_MESSAGE(8, 0,
                         LogPrefix() + ": ---> Role: " + name + " (PLAYER, refCtr before is " + RefCount(player) + ")");
            BindRoleVob(i, player);
            return true;
        }
        zERR_MESSAGE(8, 0, LogPrefix() + ": ---> Role: " + name + " (PLAYER not found)");
        checkResult = IsMember(player) ? CS_CHECK_PLAYER_ERR : CS_CHECK_PLAYER_MISS;
        if (!player) Stop();
        return false;
    }

    // once past the first step only the roles nobody needs are searched again
    if (actualBlockNum > 0 && role->roleType != zCCSRole::CSRnonrequired) return true;

    // The nearest candidate that is free, accepted and in range wins. At distances 900, 400 and
    // 400 the second is chosen, because an equal distance does not replace the one found before.
    zCVob* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    zCArray<zCVob*> candidates;
    world->SearchVobListByName(name, candidates);
    if (!candidates.IsEmpty()) {
        for (zCVob* candidate : candidates) {
            if (!candidate || IsMember(candidate) || !accept(candidate)) continue;
            const float dist = candidate->GetDistanceToVob(*stage);
            if (dist >= bestDist) continue;
            // Tested before the candidate becomes the best, so an object out of range cannot push
            // out one that is in range.
            if (properties && !properties->CheckRange(dist)) continue;
            best = candidate;
            bestDist = dist;
        }
    } else {
        // Reached only when the list search finds nothing. This single object is not put through
        // CheckRange; membership and acceptance are tested below.
        best = world->SearchVobByName(name);
        bestDist = best ? best->GetDistanceToVob(*stage) : 0.0f;
    }
    if (best && !IsMember(best) && accept(best)) {
        // The log shows hundredths of the distance, cut to a whole number: 1250 is printed as 12m.
        zERR_MESSAGE(8, 0,
                     LogPrefix() + ": ---> Role: " + name + " (found:" + zSTRING(static_cast<int>(bestDist * 0.01f)) +
                         "m, refCtr before is " + RefCount(best) + ")");
        BindRoleVob(i, best);
    } else {
        zERR_MESSAGE(8, 0, LogPrefix() + ": Role: " + name + " (not found)");
    }
    // Only a required role fails the check when its slot is still empty; delayable and nonrequired
    // ones stay unbound and let the cutscene start.
    if (!roleEMList[i] && role->roleType == zCCSRole::CSRrequired) {
        checkResult = CS_CHECK_ROLE_MISS;
        return false;
    }
    return true;
}
