// The hero's fight keys: melee attacks, parades and side steps under both control schemes, the
// bow's aim and shot, the weapon and spell choice with the weapon key, the threat status the
// music reads, and the throw-back of a heavy hit. The keys only queue messages; their handlers
// play the animations (the bow's aim is the exception).

#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/world/spatial/zRigidBody.h"
#include "engine/ui/zinput.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/combat/oFightAI.h"
#include "game/npc/control/oAIHuman.h"
#include "game/npc/oFocus.h"
#include "game/npc/oNpc.h"
#include "game/npc/oNpcMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Rebuilt by GetEnemyThreat, which takes no references: the pointers are only as fresh as its last
// run. When an attacker is found the list ends with him.
zCArray<oCNpc*> oCAIHuman::s_threatList;
int oCAIHuman::s_threatStatus = oHERO_STATUS_STD;

namespace {

// Without an input object every key reads as released.
bool Held(unsigned short key) {
    return zinput && zinput->GetState(key) != 0;
}

void Queue(oCNpc* npc, oCNpcMessage* msg) {
    npc->GetEM()->OnMessage(msg, npc);
}

// A missing model, the id -1 and an unknown animation all count as not playing, so callers can
// pass their ids unchecked.
bool Plays(zCModel* model, int id) {
    if (!model || id == -1) return false;
    zCModelAni* ani = model->GetAniFromAniID(id);
    return ani && model->IsAniActive(ani);
}

// Script symbol indices of the two attack states, looked up once (-2: not yet).
int s_zsAttack = -2, s_zsMMAttack = -2;

} // namespace

// ---- melee --------------------------------------------------------------------------------------

namespace {

// Bundles the pointers for one FightMelee call and takes no references, so it must not outlive
// that call. The model may be null, and the methods allow for that.
struct Melee {
    oCAIHuman* ai;
    oCNpc* npc;
    zCModel* model;

    bool Flies() const { return model && model->isFlying; }
    oCNpc* Focus() const { return npc->GetFocusNpc(); }
    void Attack(oCMsgAttack::TAttackSubType sub, int ani) const { Queue(npc, new oCMsgAttack(sub, ani, 1)); }
    // Turns the hero at once, but only towards a focus within double fight range; the distance in
    // d is not used.
    void FaceIfNear() const {
        oCNpc* focus = Focus();
        float d = 0;
        if (focus && npc->IsInDoubleFightRange(focus, d)) npc->SetHeadingYWorld(focus->GetPositionWorld());
    }
    // Picks one of three attacks in this order: finishing a victim on the ground, the special
    // attack, the plain forward attack.
    void ForwardStep() const {
        const int wm = npc->GetWeaponMode();
        oCNpc* focus = Focus();
        zCModel* fm = focus ? focus->GetModel() : nullptr;
        // Being unconscious is not enough: the victim must already play one of the wounded
        // animations. Bare fists never finish anybody and go on to the normal attack.
        if (focus && focus->IsUnconscious() && wm != NPC_WEAPON_FIST && fm &&
            (fm->IsAniActive(fm->GetAniFromAniName("S_WOUNDED")) ||
             fm->IsAniActive(fm->GetAniFromAniName("S_WOUNDEDB")))) {
            const int id = model ? model->GetAniIDFromAniName("T_" + oCAniCtrl_Human::GetWeaponHitString(wm) + "FINISH")
                                 : -1;
            auto* msg = new oCMsgAttack(oCMsgAttack::EV_ATTACKFINISH, id, 1);
            // The message carries the victim itself, so the order does not depend on what the
            // focus is when it gets handled.
            msg->target = focus;
            Queue(npc, msg);
            return;
        }
        FaceIfNear();
        if (Held(GAME_SMOVE) && !Flies() && model) {
            const int special = model->GetAniIDFromAniName("T_" + oCAniCtrl_Human::GetWeaponString(wm) + "SPECIALATTACK");
            // A weapon mode without a special animation yields a negative id and falls through to
            // the plain attack.
            if (special >= 0) {
                Attack(oCMsgAttack::EV_ATTACKFORWARD, special);
                return;
            }
        }
        Attack(oCMsgAttack::EV_ATTACKFORWARD, ai->_s_attack);
    }
    // The constant 1 here, in Parade and in Strafe lets FightMelee hand the result on as its own.
    int SideStep(oCMsgAttack::TAttackSubType sub, int ani) const {
        FaceIfNear();
        Attack(sub, ani);
        return 1;
    }
    int Parade(bool jumpBack) const {
        auto* msg = new oCMsgAttack(oCMsgAttack::EV_PARADE, Focus(), 0.0f);
        // On a parade message finishStarted carries the wish to jump back rather than to block.
        msg->finishStarted = jumpBack ? 1 : 0;
        Queue(npc, msg);
        return 1;
    }
    int Strafe(int ani) const {
        auto* msg = new oCMsgMovement(oCMsgMovement::EV_STRAFE, static_cast<zCVob*>(Focus()));
        msg->ani = ani;
        Queue(npc, msg);
        return 1;
    }
    void RunAttack() const {
        // An id of -1 means there is no running attack, and then nothing is queued.
        if (ai->_t_attackmove != -1) Attack(oCMsgAttack::EV_ATTACKRUN, ai->_t_attackmove);
    }
};

} // namespace

// Returns 1 when this call has used the keys and 0 when it has not. Several keys may be down at
// once, so the order of the tests decides which move wins.
int oCAIHuman::FightMelee() {
    oCNpc* npc = aiNpc;
    if (!npc) return 0;
    const Melee m{this, npc, npc->GetModel()};
    // In the old scheme the action key is a modifier and the direction keys choose the move; in
    // the new one the action key attacks by itself.
    if (oCNpc::s_bUseOldControls) {
        if (Held(GAME_ACTION)) {
            if (!npc->GetFocusVob()) StopTurnAnis();
            npc->TurnToEnemy();
            if (Held(GAME_UP)) {
                // The running attack is queued on every call while the keys stay down; the forward
                // step also needs a toggled key, so holding it does not repeat the step.
                if (IsWalking())
                    m.RunAttack();
                else if (Toggled(GAME_UP))
                    m.ForwardStep();
            }
            // Held is asked together with Toggled so that a key which is no longer down cannot
            // start a parade.
            if (Held(GAME_DOWN) && Toggled(GAME_DOWN)) {
                StopTurnAnis();
                return m.Parade(false);
            }
            if (Toggled(GAME_LEFT) || Toggled(GAME_STRAFELEFT)) return m.SideStep(oCMsgAttack::EV_ATTACKLEFT, _t_attackl);
            if (Toggled(GAME_RIGHT) || Toggled(GAME_STRAFERIGHT))
                return m.SideStep(oCMsgAttack::EV_ATTACKRIGHT, _t_attackr);
            if (!Held(GAME_UP) && !Held(GAME_LEFT) && !Held(GAME_RIGHT) && !Held(GAME_DOWN) &&
                !Held(GAME_STRAFELEFT) && !Held(GAME_STRAFERIGHT))
                _Stand();
            return 1;
        }
        if (Held(GAME_SMOVE) && !m.Flies()) {
            if (Held(GAME_LEFT)) return m.Strafe(_t_strafel);
            if (Held(GAME_RIGHT)) return m.Strafe(_t_strafer);
            if (Held(GAME_DOWN)) return m.Parade(true);
            return 0;
        }
        // Jumping back needs the down key alone; combined with another direction it returns 0 and
        // queues nothing.
        if (Held(GAME_DOWN) && !Held(GAME_LEFT) && !Held(GAME_RIGHT) && !Held(GAME_UP)) return m.Parade(true);
        return 0;
    }

    // Remembers an attack queued in this call, which rules out strafing and jumping back further
    // down. The two side attack keys are still asked after it.
    int attacked = 0;
    npc->TurnToEnemy();
    if (Held(GAME_ACTION) && IsWalking()) {
        m.RunAttack();
        attacked = 1;
    } else if (Held(GAME_ACTION) && Toggled(GAME_ACTION)) {
        attacked = 1;
        m.ForwardStep();
    } else if (Held(GAME_PARADE) && Toggled(GAME_PARADE)) {
        StopTurnAnis();
        return m.Parade(false);
    }
    if (Toggled(GAME_ACTIONLEFT)) return m.SideStep(oCMsgAttack::EV_ATTACKLEFT, _t_attackl);
    if (Toggled(GAME_ACTIONRIGHT)) return m.SideStep(oCMsgAttack::EV_ATTACKRIGHT, _t_attackr);
    if (Held(GAME_SMOVE) && !m.Flies() && !attacked) {
        if (Held(GAME_LEFT)) return m.Strafe(_t_strafel);
        if (Held(GAME_RIGHT)) return m.Strafe(_t_strafer);
        if (Held(GAME_DOWN)) return m.Parade(true);
        return 0;
    }
    if (Held(GAME_DOWN) && !attacked) return m.Parade(true);
    return attacked;
}

// ---- bow and crossbow ---------------------------------------------------------------------------

int oCAIHuman::BowMode(int actionHeld) {
    // Works as a state machine driven by the playing animation: standing leads to aiming, aiming
    // to the shot, the shot to reloading and that back to aiming. Each call handles the one stage
    // it finds and returns 1 if it used the keys.
    oCNpc* npc = aiNpc;
    zCModel* model = npc ? npc->GetModel() : nullptr;
    if (!npc || !model) return 0;
    const bool oldScheme = oCNpc::s_bUseOldControls != 0;
    const bool munition = npc->IsMunitionAvailable(npc->GetWeapon()) != 0;
    // This only queues the removal, so the stages below still run in this call and must cope with
    // missing munition themselves.
    if (!munition || (!oldScheme && Held(GAME_WEAPON))) Queue(npc, new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0));

    if (Plays(model, _s_aim)) {
        if (!munition) {
            StartAni(_t_aim_2_walk, _s_walk);
            return 0;
        }
        // Zero angles are the default without a focus and give 0.5 for both blend values, which is
        // straight ahead.
        float azi = 0, elev = 0;
        if (zCVob* focus = npc->GetFocusVob()) {
            if (npc->enemy) npc->enemy->AssessThreat_S(npc);
            npc->GetAngles(focus, azi, elev);
            // In the old scheme a focus outside the allowed angle is not followed, and the weapon
            // points straight ahead instead.
            if (oldScheme && oCNpcFocus::focus && !oCNpcFocus::focus->IsInAngle(focus->GetVobType(), azi, elev))
                azi = elev = 0;
        }
        // Angles from -45 to 45 degrees become 0 to 1, and wider ones stick to the edge: 90 gives
        // 1.5, clamped to 1. The elevation is mirrored, so 45 degrees up to the edge gives 0
        // rather than 1.
        const float x = std::clamp(azi / 90 + 0.5f, 0.0f, 1.0f);
        const float y = std::clamp(1 - (elev / 90 + 0.5f), 0.0f, 1.0f);
        InterpolateCombineAni(x, y, _s_aim);
        if (oldScheme) {
            // Letting go of the action key lowers the weapon, but only from the settled aim state,
            // so the change is not started anew during a transition.
            if (!actionHeld) {
                if (IsStateAniActive(_s_aim)) StartAni(_t_aim_2_walk, _s_walk);
            } else if (Held(GAME_UP)) {
                npc->DoShootArrow(1);
                StartAni(_s_attack);
            }
            PC_Turnings(0);
            return 1;
        }
        // In the new scheme a focus alone keeps the weapon raised until up or down is pressed. The
        // action key overrides this, and also shoots.
        const bool keepAiming =
            (npc->GetFocusVob() && !Held(GAME_UP) && !Held(GAME_DOWN)) || Held(GAME_ACTION);
        if (keepAiming) {
            if (Held(GAME_ACTION)) {
                npc->DoShootArrow(1);
                StartAni(_s_attack);
            }
        } else if (IsStateAniActive(_s_aim)) {
            StartAni(_t_aim_2_walk, _s_walk);
        }
        PC_Turnings(0);
        PC_Strafe(Held(GAME_STRAFELEFT) || Held(GAME_STRAFERIGHT) ? 1 : 0);
        return 1;
    }
    if (Plays(model, _s_shoot)) {
        StartAni(_t_reload);
        PC_Turnings(0);
        return 1;
    }
    if (Plays(model, _t_reload)) {
        // The animation events of the reload are worked off here on each call while it plays.
        npc->DoDoAniEvents();
        PC_Turnings(0);
        return 1;
    }
    if (oldScheme) {
        if (actionHeld && IsStanding()) {
            StartAni(_t_walk_2_aim);
            return 1;
        }
        return 0;
    }
    // A focus is enough to raise the weapon in the new scheme; the old one waits for the action
    // key.
    if ((npc->GetFocusVob() || Held(GAME_ACTION)) && IsStanding()) {
        PC_Turnings(0);
        StartAni(_t_walk_2_aim);
        return 1;
    }
    return 0;
}

// ---- weapon choice ------------------------------------------------------------------------------

void oCAIHuman::WeaponChoose() {
    oCNpc* npc = aiNpc;
    if (!npc) return;
    // Guilds above 62 send no choose, draw or remove message; turning the spell book stays open to
    // them.
    const bool weapons = npc->GetTrueGuild() <= 62;
    if (Held(GAME_WEAPON)) {
        if (weapons && Toggled(GAME_UP)) Queue(npc, new oCMsgWeapon(oCMsgWeapon::EV_CHOOSEWEAPON, 1, 0));
        if (weapons && Toggled(GAME_DOWN)) Queue(npc, new oCMsgWeapon(oCMsgWeapon::EV_CHOOSEWEAPON, -1, 0));
        if (wmodeSelect >= NPC_WEAPON_MAG) {
            npc->EndMovement();
            oCMag_Book* book = npc->GetSpellBook();
            // While the book is still moving no further step is queued, so a held key turns it one
            // spell at a time.
            if (book && !book->IsInMovement()) {
                int dir = 0;
                if (Held(GAME_LEFT) || Held(GAME_STRAFELEFT))
                    dir = -1;
                else if (Held(GAME_RIGHT) || Held(GAME_STRAFERIGHT))
                    dir = 1;
                if (dir) {
                    // Noted for the release of the weapon key, when it makes the selected mode be
                    // drawn instead of put away.
                    changeWeapon = 1;
                    auto* msg = new oCMsgMagic(oCMsgMagic::EV_MOVE, wmodeSelect, -1);
                    // The level field carries the direction here, -1 for left and 1 for right.
                    msg->level = dir;
                    msg->activeSpell = book->GetSelectedSpellNr();
                    Queue(npc, msg);
                }
            }
        }
        return;
    }
    // From here on the weapon key is up: a changed choice is drawn, and camera and focus follow
    // the selected mode.
    if (changeWeapon) {
        if (weapons) Queue(npc, new oCMsgWeapon(oCMsgWeapon::EV_DRAWWEAPON2, 0, 0));
        InitCamModes(wmodeSelect);
        // Modes below the bow get focus mode 1, the bow and those above it mode 2.
        oCNpcFocus::SetFocusMode(wmodeSelect < NPC_WEAPON_BOW ? 1 : 2);
        return;
    }
    // Standing already, the hero can drop to the normal action mode directly; otherwise a message
    // puts the weapon away first.
    if (!weapons || IsStanding())
        SetActionMode(ANI_ACTION_NORMAL);
    else
        Queue(npc, new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON2, 0, 0));
    InitCamModes(0);
    oCNpcFocus::SetFocusMode(0);
}

// ---- the threat status --------------------------------------------------------------------------

int oCAIHuman::GetEnemyThreat() {
    oCNpc* npc = aiNpc;
    if (!npc || !npc->GetHomeWorld()) return oHERO_STATUS_STD;
    s_threatList.EmptyList();
    s_threatStatus = oHERO_STATUS_STD;
    // Each name is looked up once. A negative result other than -2 is kept too, and the tests
    // further down then skip that state.
    if (s_zsAttack == -2) s_zsAttack = parser.GetIndex(zSTRING("ZS_ATTACK"));
    if (s_zsMMAttack == -2) s_zsMMAttack = parser.GetIndex(zSTRING("ZS_MM_ATTACK"));

    zCArray<zCVob*> vobs;
    npc->CreateVobList(vobs, 1000);
    const zVEC3 own = npc->GetPositionWorld();
    for (zCVob* vob : vobs) {
        auto* other = dynamic_cast<oCNpc*>(vob);
        if (!other || other == npc || !other->IsConditionValid()) continue;
        const zVEC3 p = other->GetPositionWorld();
        float c[3] = {std::fabs(p.x - own.x), std::fabs(p.y - own.y), std::fabs(p.z - own.z)};
        std::sort(c, c + 3);
        // Estimates the distance without a square root, as 15/16 of the largest offset plus 3/8 of
        // the other two. Offsets of 800, 600 and 0 give 750 + 225 = 975 and pass; 900, 600 and 0
        // give 1068.75 and are skipped.
        const float L = c[2], S = c[0] + c[1];
        if (!(L - L / 16 + S / 4 + S / 8 < 1000)) continue;
        if (other->GetWeaponMode() == NPC_WEAPON_NONE) continue;
        s_threatList.InsertEnd(other);
        const bool attacking = (s_zsAttack >= 0 && other->state.IsInState(s_zsAttack)) ||
                               (s_zsMMAttack >= 0 && other->state.IsInState(s_zsMMAttack));
        // The first armed character who attacks the hero settles the answer: a fight if the hero
        // has a weapon drawn, otherwise a threat. Armed characters who do not attack are listed
        // without raising the status.
        if (other->enemy == npc && attacking)
            return npc->GetWeaponMode() == NPC_WEAPON_NONE ? oHERO_STATUS_THR : oHERO_STATUS_FGT;
    }
    const char* sector = npc->GetSectorNameVobIsIn();
    // With no attacker about, 5 hit points or fewer, or a sector name containing WALD, still count
    // as a threat.
    if (npc->attribute[NPC_ATR_HITPOINTS] <= 5 || (sector && zSTRING(sector).Search(0, "WALD") >= 0))
        s_threatStatus = oHERO_STATUS_THR;
    return s_threatStatus;
}

// ---- thrown back by a hit -----------------------------------------------------------------------

void oCAIHuman::StartFlyDamage(float damage, zVEC3& dir) {
    oCNpc* npc = aiNpc;
    if (!npc) return;
    // A constant the script does not define counts as 0.
    auto constant = [](const char* name) {
        int v = 0;
        if (zCPar_Symbol* sym = parser.GetSymbol(zSTRING(name))) sym->GetValue(v, 0);
        return static_cast<float>(v);
    };
    const float maxFly = constant("DAMAGE_FLY_CM_MAX");
    const float minFly = constant("DAMAGE_FLY_CM_MIN");
    const float perPoint = constant("DAMAGE_FLY_CM_PER_POINT");
    if (damage <= 0) damage = 1;
    float fly = perPoint * damage;
    // The upper limit is applied last and wins if the two conflict. With 2 per point, a minimum of
    // 100 and 30 damage, 60 is raised to 100.
    if (fly < minFly) fly = minFly;
    if (fly > maxFly) fly = maxFly;
    // Changes the caller's vector. Its height is then replaced by a share of the jump force, so
    // damage affects only the distance across the ground.
    dir = dir * (fly * 100);
    dir.y = 0.8f * jumpUpForce;

    float azi = 0, elev = 0;
    // The angles are taken to a point shifted by dir, which tells whether the flight goes forwards
    // or backwards from the hero's view: at -120 degrees the size 120 is above 90 and S_FALLB
    // plays.
    npc->GetAngles(npc->GetPositionWorld() + npc->GetAtVectorWorld() + dir, azi, elev);
    if (zCModel* model = npc->GetModel())
        model->StartAni(zSTRING(std::abs(static_cast<int>(azi)) <= 90 ? "S_FALL" : "S_FALLB"), 0);
    // The lift takes the character off his present height before physics sets in. Physics is
    // enabled before the body is fetched, and gravity before the impulse acts on it.
    npc->SetPositionWorld(npc->GetPositionWorld() + zVEC3(0, 30, 0));
    npc->SetPhysicsEnabled(1);
    if (zCRigidBody* body = npc->GetRigidBody()) {
        body->SetGravityEnabled(1);
        body->ApplyImpulseCM(dir);
    }
}
