// The circle of spell symbols around the caster and the symbol at his right hand: opening,
// closing, turning one step, the front spell opening after the circle came to rest, the labels.
#include "game/npc/magic/oMagic.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/effects/zDecal.h"
#include "engine/mesh/zMaterial.h"
#include "engine/mesh/render/zCamera.h"
#include "engine/ui/zview.h"
#include "engine/world/zWorld.h"
#include "game/items/oItem.h"
#include "game/npc/magic/oSpell.h"
#include "game/npc/magic/oVisFX.h"
#include "game/npc/oNpc.h"

#include <cmath>
#include <numbers>

namespace {

// The length of one opening, closing or turning step in milliseconds.
constexpr float kStepMs = 250.0f;
constexpr float kRadius = 90.0f;
// Half a circle lowers a symbol by 50 units: 180 times 0.2778.
constexpr float kDropPerDegree = 0.27777779f;
// How long the circle must rest before the front spell opens, in milliseconds.
constexpr float kOpenDelayMs = 2000.0f;
const char* const kHandNode = "ZS_RIGHTHAND";

void Log(const char* text, int level = 8) {
    if (zerr.GetFilterLevel() >= level) zERR_MESSAGE(level, 0, text);
}

// The ease factor: 0 at 0, 1 at 1, no slope at either end.
float EaseFactor(float t) {
    // A quarter of the way gives about 0.15, half gives 0.5, three quarters about 0.85.
    return (std::sin(t * std::numbers::pi_v<float> - std::numbers::pi_v<float> / 2) + 1.0f) / 2.0f;
}

// Folds an angle to its distance from the front, 0 to 180 whole degrees. It folds once, so the
// input must lie within 540 degrees either way: 270 becomes -90 and then 90.
int WrapAbs(float angle) {
    if (angle > 180.0f) angle -= 360.0f;
    if (angle < -180.0f) angle += 360.0f;
    return std::abs(static_cast<int>(angle));
}

// Does nothing for a null vob or one that is in no world, so callers need not check either.
void RemoveFromWorld(zCVob* vob, bool subtree) {
    zCWorld* w = vob ? vob->GetHomeWorld() : nullptr;
    if (!w) return;
    if (zerr.GetFilterLevel() >= 10)
        zERR_MESSAGE(10, 0, (subtree ? " removing vob subtree: " : " removing vob: ") + vob->GetObjectName());
    if (subtree)
        w->RemoveVobSubtree(vob);
    else
        w->RemoveVob(vob);
}

} // namespace

float oCMag_Book::Ease(float t, float a, float b) {
    return a + EaseFactor(t) * (b - a);
}

zVEC3 oCMag_Book::EasePos(float t, const zVEC3& a, const zVEC3& b) {
    return {Ease(t, a.x, b.x), Ease(t, a.y, b.y), Ease(t, a.z, b.z)};
}

// The angle between the owner's view direction and the direction to the vob, without its sign. A
// raw difference of -340 degrees comes out as 20.
float oCMag_Book::GetAngle(zCVob* vob) {
    if (!owner || !vob) return 0;
    float aziOwner = 0, aziVob = 0, elev = 0;
    Alg_CalcAziElev(owner->GetAtVectorWorld(), aziOwner, elev);
    Alg_CalcAziElev(vob->GetPositionWorld() - owner->GetPositionWorld(), aziVob, elev);
    const float deg = (aziVob - aziOwner) * 180.0f / std::numbers::pi_v<float>;
    return static_cast<float>(WrapAbs(deg));
}

// Turns the owner's view direction about the vertical axis and goes one radius out along it. It
// also fades the symbol's decal as a side effect; a null symbol yields the position alone.
zVEC3 oCMag_Book::CalcPos(zCVob* symbol, float angle) {
    if (!owner) return zVEC3();
    const int a = WrapAbs(angle);
    const zMAT4 r = Alg_Rotation3DN(zVEC3(0, 1, 0), angle) * owner->GetTrafoObjToWorld();
    const zVEC3 dir = r.GetAtVector();
    const zVEC3 o = owner->GetPositionWorld();
    // The front symbol is the highest and the rear one the lowest: at 90 degrees it hangs 25 units
    // lower, at 180 degrees 50.
    zVEC3 p(o.x + kRadius * dir.x, o.y + circleHeight - static_cast<float>(a) * kDropPerDegree, o.z + kRadius * dir.z);
    if (symbol) {
        if (auto* decal = dynamic_cast<zCDecal*>(symbol->GetVisual()))
            if (zCMaterial* m = decal->GetMaterial()) m->color.alpha = static_cast<std::uint8_t>(255 - a);
    }
    return p;
}

// A frame of 50 ms adds 0.2, so five such frames make a step. The clamp makes the last frame land
// exactly on the target; past 1 the ease curve would run back again.
void oCMag_Book::Advance() {
    progress += ztimer.GetFrameTimeF() / kStepMs;
    if (progress > 1.0f) progress = 1.0f;
}

void oCMag_Book::PlaceAtHand(zCVob* vob) {
    if (!vob || !owner) return;
    vob->SetPositionWorld(owner->GetTrafoModelNodeToWorld(zSTRING(kHandNode)).GetTranslation());
}

// ---- open and close -------------------------------------------------------------------------

void oCMag_Book::Open(int showCircle) {
    // An empty book must leave here, because the step angle below divides by the number of spells.
    if (isOpen || spells.GetNum() == 0) return;
    Log("C: MAG: Open");
    // The owner may have changed worlds since the book last stored one.
    if (owner) world = owner->GetHomeWorld();
    // Ends the spell at the hand before the symbols are laid out. This swaps the spell object, so
    // the code below fetches spells only afterwards.
    if (selected >= 0 && showHandSymbol) Spell_Stop(selected);
    const zVEC3 at = owner ? owner->GetPositionWorld() : zVEC3();
    // Readies one symbol: into the world, reset, at the owner's origin where the opening starts,
    // with collision off in both directions and the item's visual on it.
    const auto show = [&](int i) {
        oCSpell* s = spells[i];
        zCVob* vob = s ? s->GetVob() : nullptr;
        if (!vob) return;
        if (!vob->GetHomeWorld() && world) world->AddVob(vob);
        s->Reset();
        vob->SetPositionWorld(at);
        vob->SetCollDetStat(0);
        vob->SetCollDetDyn(0);
        if (oCItem* item = GetSpellItem(i)) {
            if (!item->GetVisual()) item->CreateVisual();
            vob->SetVisual(item->GetVisual());
        }
    };
    if (showCircle) {
        isOpen = 1;
        // Whole degrees by integer division: 4 spells stand 90 apart, 7 spells 51.
        stepAngle = static_cast<float>(360 / spells.GetNum());
        for (int i = 0; i < spells.GetNum(); ++i)
            show(i);
        progress = 0;
        // The values of action are 0 for rest, 1 for turning, 2 for opening and 3 for closing;
        // DoPerFrame runs the matching step.
        action = 2;
        inMovement = 1;
        frontSpellOpened = 0;
        openDelay = kOpenDelayMs;
        // Since isOpen is already set, this only clears the flag and does not stop the selected
        // spell.
        SetShowHandSymbol(0);
        return;
    }
    // Without the circle all spells are reset, but only the selected one gets its symbol shown, at
    // the hand.
    for (int i = 0; i < spells.GetNum(); ++i)
        if (spells[i]) spells[i]->Reset();
    if (oCSpell* s = GetSelectedSpell(); s && s->GetVob()) show(selected);
    inMovement = 0;
    frontSpellOpened = 0;
    openDelay = 0;
    SetShowHandSymbol(1);
}

void oCMag_Book::Close(int removeSpell) {
    Log("C: MAG: Close");
    // An open circle only starts to close here. The wish to remove the spell is kept in
    // removeOnClose until DoClose has finished the movement.
    if (isOpen) {
        progress = 0;
        inMovement = 1;
        action = 3;
        removeOnClose = removeSpell;
        return;
    }
    SetShowHandSymbol(removeSpell == 0 ? 1 : 0);
}

int oCMag_Book::DoOpen() {
    Advance();
    const zVEC3 start = owner ? owner->GetPositionWorld() : zVEC3();
    const float f = EaseFactor(progress);
    for (int i = 0; i < spells.GetNum(); ++i) {
        zCVob* vob = spells[i] ? spells[i]->GetVob() : nullptr;
        if (!vob) continue;
        // Computed anew in each frame, so the ring follows an owner who walks or turns while it
        // opens.
        const zVEC3 target = CalcPos(vob, RingAngle(i));
        vob->SetPositionWorld(start + (target - start) * f);
    }
    return progress >= 1.0f ? 1 : 0;
}

// Runs the opening backwards, from the ring to the owner's origin, and tidies up in the frame
// where progress reaches 1.
int oCMag_Book::DoClose() {
    if (!world) return 1;
    Advance();
    const zVEC3 end = owner ? owner->GetPositionWorld() : zVEC3();
    const float f = EaseFactor(progress);
    for (int i = 0; i < spells.GetNum(); ++i) {
        zCVob* vob = spells[i] ? spells[i]->GetVob() : nullptr;
        if (!vob) continue;
        const zVEC3 from = CalcPos(vob, RingAngle(i));
        vob->SetPositionWorld(from + (end - from) * f);
    }
    if (progress < 1.0f) return 0;
    for (int i = 0; i < spells.GetNum(); ++i) {
        if (spells[i]) RemoveFromWorld(spells[i]->GetVob(), true);
        if (i == selected && removeOnClose) {
            Spell_Stop(i);
            // A second removal is needed: isOpen is still set, so Spell_Stop has put the
            // replacement's symbol back into the world.
            if (spells[i]) RemoveFromWorld(spells[i]->GetVob(), true);
        }
    }
    // isOpen must be cleared before SetShowHandSymbol, which would otherwise return without
    // putting the symbol at the hand.
    action = inMovement = isOpen = frontSpellOpened = 0;
    openDelay = 0;
    SetShowHandSymbol(removeOnClose ? 0 : 1);
    return 1;
}

// ---- turning --------------------------------------------------------------------------------

void oCMag_Book::Left() {
    if (!isOpen || inMovement || spells.GetNum() <= 1) return;
    inMovement = 1;
    // Stopped while selected still names the old front spell. The replacement also restarts the
    // wait before a front spell opens.
    Spell_Stop(selected);
    turnAngle = -stepAngle;
    action = 1;
    progress = 0;
    // The selection changes at once and wraps from the last spell to the first; only the symbols
    // take time to follow.
    if (++selected >= spells.GetNum()) selected = 0;
}

// The mirror of Left: the previous spell comes to the front, wrapping from the first to the last.
void oCMag_Book::Right() {
    if (!isOpen || inMovement || spells.GetNum() <= 1) return;
    inMovement = 1;
    Spell_Stop(selected);
    turnAngle = stepAngle;
    action = 1;
    progress = 0;
    if (--selected < 0) selected = spells.GetNum() - 1;
}

int oCMag_Book::DoTurn() {
    Advance();
    const float dir = turnAngle > 0 ? 1.0f : -1.0f;
    const float turned = Ease(progress, 0.0f, turnAngle);
    for (int i = 0; i < spells.GetNum(); ++i) {
        zCVob* vob = spells[i] ? spells[i]->GetVob() : nullptr;
        if (!vob) continue;
        // As selected has already moved, dir takes the ring back to the old layout, and turned
        // leads it to the new one. With 4 spells and Left from 0 to 1, spell 1 starts at (0 + 1) *
        // 90 = 90 degrees and ends at 90 - 90 = 0.
        const float angle = (static_cast<float>(i - selected) - dir) * stepAngle + turned;
        vob->SetPositionWorld(CalcPos(vob, angle));
    }
    return progress >= 1.0f ? 1 : 0;
}

void oCMag_Book::SetFrontSpell(int index) {
    Log("C: MAG: SetFrontSpell");
    auto* npc = dynamic_cast<oCNpc*>(owner);
    // Outside magic mode the choice is only noted; no symbol or spell is touched.
    if (npc && npc->GetWeaponMode() != NPC_WEAPON_MAG) {
        selected = index;
        return;
    }
    const bool moving = owner && owner->IsInMovement();
    // An open movement of the owner is ended for the changes below and begun again at the end.
    if (moving) owner->EndMovement();
    if (index != selected) {
        Spell_Stop(selected);
        if (!isOpen)
            if (oCSpell* s = GetSelectedSpell(); s && world && s->GetVob() && s->GetVob()->GetHomeWorld() == world)
                RemoveFromWorld(s->GetVob(), false);
    }
    selected = index;
    // Cuts short a running step; the symbols go straight to their final places instead.
    inMovement = 0;
    action = 0;
    if (isOpen) {
        for (int i = 0; i < spells.GetNum(); ++i)
            if (zCVob* vob = spells[i] ? spells[i]->GetVob() : nullptr) vob->SetPositionWorld(CalcPos(vob, RingAngle(i)));
    } else {
        SetupSelected(0);
    }
    if (moving) owner->BeginMovement();
}

// ---- the hand symbol ------------------------------------------------------------------------

void oCMag_Book::SetShowHandSymbol(int show) {
    // Without a world the request is dropped and the flag keeps its value.
    if (!world) return;
    if (!show && !isOpen && showHandSymbol && GetSelectedSpell()) {
        // The flag is still set here, so Spell_Stop puts the new symbol into the world; the next
        // line takes it out again.
        Spell_Stop(selected);
        if (oCSpell* s = GetSelectedSpell()) RemoveFromWorld(s->GetVob(), false);
    }
    showHandSymbol = show;
    // While the circle is open only the flag is kept.
    if (isOpen || !show) return;
    oCSpell* s = GetSelectedSpell();
    if (!s) return;
    zCVob* vob = s->GetVob();
    if (vob && !vob->GetHomeWorld()) world->AddVob(vob);
    SetupSelected(0);
    // The symbol is asked for again, after the set-up, instead of using the pointer read before
    // it.
    PlaceAtHand(s->GetVob());
}

void oCMag_Book::ShowHandSymbol() {
    if (oCSpell* s = GetSelectedSpell()) PlaceAtHand(s->GetVob());
}

// ---- per frame ------------------------------------------------------------------------------

void oCMag_Book::DoPerFrame() {
    if (action == 0 && !isOpen && !showHandSymbol) return;
    // Stays 1 when no step is running, so inMovement falls back to 0.
    int ended = 1;
    switch (action) {
    case 1:
        ended = DoTurn();
        if (ended && zCView::stdoutput)
            if (oCSpell* s = GetSelectedSpell()) zCView::stdoutput->Printwin(s->GetName() + "\n");
        break;
    case 2: ended = DoOpen(); break;
    case 3: ended = DoClose(); break;
    default: break;
    }
    if (ended) action = 0;
    inMovement = ended ? 0 : 1;

    // Placed again in each frame, because the hand moves with the owner's animation.
    if (showHandSymbol)
        if (oCSpell* s = GetSelectedSpell(); s && s->GetVob()) PlaceAtHand(s->GetVob());

    if (!isOpen) return;
    if (action == 0 && !frontSpellOpened) {
        oCSpell* s = GetSelectedSpell();
        if (s && s->GetVob() && s->GetVob()->GetHomeWorld()) {
            // Time counts only while the circle rests and the front symbol is in the world. At 20
            // ms a frame, 2000 ms takes 100 frames.
            openDelay -= ztimer.GetFrameTimeF();
            if (openDelay <= 0) {
                Log("C: MAG: Spell_Open");
                s->Open();
                frontSpellOpened = 1;
            }
        }
    }
    if (owner) {
        zMAT4 turn = owner->GetTrafoObjToWorld();
        // The symbols take the owner's orientation tipped by 90 degrees about x. The matrix is
        // replaced whole, so each symbol's own position is put back into it first.
        turn.PostRotateX(-90.0f);
        for (int i = 0; i < spells.GetNum(); ++i) {
            zCVob* vob = spells[i] ? spells[i]->GetVob() : nullptr;
            if (!vob) continue;
            zMAT4 m = turn;
            m.SetTranslation(vob->GetPositionWorld());
            vob->SetTrafoObjToWorld(m);
            vob->UpdateVisualDependencies();
        }
    }
    Labels();
}

void oCMag_Book::Labels() {
    zCCamera* cam = zCCamera::activeCam;
    if (!cam || !screen) return;
    const zMAT4& view = cam->GetTransform(zCAM_TRAFO_VIEW);
    for (int i = 0; i < spells.GetNum(); ++i) {
        oCSpell* s = spells[i];
        zCVob* vob = s ? s->GetVob() : nullptr;
        if (!vob) continue;
        const zVEC3 p = view * vob->GetPositionWorld();
        // A symbol at or behind the camera plane has no usable screen position.
        if (p.z <= 0.0f) continue;
        int x = 0, y = 0;
        cam->Project(p, x, y);
        const auto print = [&](int dx, int dy, const zSTRING& text) {
            // The offsets are in pixels and are added before the conversion to the view's own
            // coordinates.
            screen->Print(screen->anx(x + dx), screen->any(y + dy), text);
        };
        // The printed number is the key plus 3: key 1 shows as 4.
        print(-20, -20, zSTRING(s->keyNumber + 3));
        oCItem* item = GetSpellItem(i);
        if (item && zCView::GetShowDebug()) print(0, -50, item->GetName(0));
        if (item && item->HasFlag(0x200000)) print(20, 20, zSTRING(item->amount));
    }
}
