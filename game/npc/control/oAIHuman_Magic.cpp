// The hero's magic control: the action key drives the selected spell's invest, cast, stop and
// release; Enter ends a running transformation.

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/model/zModelInstance.h"
#include "engine/script/zParser.h"
#include "engine/ui/zinput.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"
#include "engine/world/zWorld.h"
#include "game/npc/control/oAIHuman.h"
#include "game/items/oItem.h"
#include "game/npc/oNpcMessage.h"

namespace {

// CheckActiveSpells tries each id from 47 to 58, both ends included, so twelve ids can be ended
// with Enter.
constexpr int kFirstTransformation = 47;
constexpr int kLastTransformation = 58;

bool Held(int key) {
    return zinput && zinput->GetState(static_cast<unsigned short>(key)) != 0;
}

void Log10(const char* text) {
    if (zerr.GetFilterLevel() >= 10) zERR_MESSAGE(10, 0, text);
}

// Null means there is no character, no spell book or no selection. The callers in this file all
// take null as nothing to do and return 0.
oCSpell* Selected(oCNpc* npc) {
    oCMag_Book* book = npc ? npc->GetSpellBook() : nullptr;
    return book ? book->GetSelectedSpell() : nullptr;
}

int UseOldControls() {
    return oCNpc::s_bUseOldControls;
}

// The word of the spell's animations: its entry in the script's "spellFXAniLetters".
zSTRING SpellAniWord(int spellID) {
    // The word stays empty when the script lacks the symbol, and the caller still passes it on to
    // SetAnimations.
    zSTRING word;
    zCPar_Symbol* sym = parser.GetSymbol(zSTRING("spellFXAniLetters"));
    if (!sym) {
        zERR_FAULT("C: MagicMode: SpellAni Prefix not found!");
        return word;
    }
    // The spell id is the index into the script array, so the array needs an entry for each spell
    // that can be invested.
    sym->GetValue(word, spellID);
    return word;
}

} // namespace

// Returns 1 only when Spell_Invest was really called. MagicMode ignores this result and reads the
// spell's status again instead.
int oCAIHuman::MagicInvestSpell() {
    oCNpc* npc = aiNpc;
    oCSpell* spell = Selected(npc);
    if (!spell) return 0;
    oCMag_Book* book = npc->GetSpellBook();
    book->Spell_Setup(npc, npc->GetFocusVob(), 0);
    // castFailShown limits the failure animation to one per key press. MagicMode clears it when
    // the key is let go.
    auto castFail = [&] {
        Log10("C: MAGAI: Action pressed, invest called & no mana invested");
        if (npc->IsAPlayer() && !castFailShown) {
            model->StartAni(zSTRING("T_CASTFAIL"));
            castFailShown = 1;
        }
    };
    int status = spell->GetSpellStatus();
    // A spell that refuses mana before any was put in fails here. The next test then leaves the
    // method, because the status is not CANINVEST.
    if (status == oCSpell::SPL_STATUS_DONTINVEST && spell->manaInvested == 0) castFail();
    if (IsWalking() || status != oCSpell::SPL_STATUS_CANINVEST) return 0;
    Log10("C: MAGAI: Action pressed & caninvest");
    // The animation set for this spell is chosen before the invest, so that TransitionToInvest
    // below already runs with it.
    SetAnimations(npc->GetWeaponMode(), SpellAniWord(spell->GetSpellID()));
    book->Spell_Invest();
    // The status is read a second time because Spell_Invest can move it on, for instance to CAST
    // once enough mana is in.
    status = spell->GetSpellStatus();
    if (spell->manaInvested == 0) {
        castFail();
    } else if (status != oCSpell::SPL_STATUS_DONTINVEST) {
        Log10("C: MAGAI: Action pressed, invest called & invest allowed");
        TransitionToInvest();
        npc->AssessCaster_S(spell);
    }
    // A spell that has reached CAST or STOP counts as released. With any other status the flag is
    // 0, which lets MagicCheckSpellStates call SetReleaseStatus once when investing ends.
    spellReleased = status == oCSpell::SPL_STATUS_CAST || status == oCSpell::SPL_STATUS_STOP ? 1 : 0;
    return 1;
}

// Carries out what the spell's status asks for, after MagicMode has handled the keys. investCalled
// tells it that the key drove an invest in this frame, which keeps the release branch at the end
// from running.
int oCAIHuman::MagicCheckSpellStates(int investCalled) {
    oCNpc* npc = aiNpc;
    oCSpell* spell = Selected(npc);
    if (!spell) return 0;
    oCMag_Book* book = npc->GetSpellBook();
    oCVisualFX* fx = spell->GetVisualFX();
    // This is a snapshot. Where a branch below writes spellStatus, the new value takes effect in
    // the next call and not in this one.
    const int status = spell->GetSpellStatus();
    if (status == oCSpell::SPL_STATUS_CAST) {
        if (spell->manaInvested == 0) {
            Log10("C: MAGAI: status cast & invested mana == 0");
            spell->spellStatus = oCSpell::SPL_STATUS_CANINVEST;
            TransitionToStand();
        } else {
            Log10("C: MAGAI: status cast & invested mana > 0");
            // An id of -1 means the model has no shoot animation to wait for, so the cast happens
            // at once.
            if (_s_magshoot == -1) {
                Log10("C: MAGAI: shoot ani illegal: -> do cast...");
                book->Spell_Cast();
                TransitionToCast();
            } else if (IsActive(_s_magshoot)) {
                Log10("C: MAGAI: shoot ani active: s_shoot -> do cast...");
                // An effect still at level 0 is raised one step before the cast.
                if (fx && fx->GetLevel() == 0) fx->InvestNext();
                // The focus may have changed since the invest began. A projectile whose spell
                // allows a new target is set up again, so that it flies at the present focus.
                if (spell->canChangeTargetDuringInvest && fx && fx->GetTarget() != npc->GetFocusVob() &&
                    fx->GetIsProjectile())
                    book->Spell_Setup(npc, npc->GetFocusVob(), 0);
                book->Spell_Cast();
                // Blocks further investing while the key stays down. MagicMode clears the flag on
                // release, so one press gives one cast.
                spellCastDone = 1;
                TransitionToCast();
            } else if (IsStanding()) {
                Log10("C: MAGAI: status cast and standing, reset to caninvest state");
                spell->spellStatus = oCSpell::SPL_STATUS_CANINVEST;
                TransitionToCast();
            } else {
                // Nothing is cast yet. The status stays CAST, so the next call tests the shoot
                // animation again.
                Log10("C: MAGAI: shoot ani not active, waiting...");
                if (fx && fx->GetLevel() == 0) fx->InvestNext();
                TransitionToCast();
            }
        }
    } else if (status == oCSpell::SPL_STATUS_STOP) {
        TransitionToStand();
        if (spell->manaInvested > 0) {
            Log10("C: MAGAI: spell status: stop, mana invested > 0");
            book->StopSelectedSpell();
            // The selection is fetched again after the stop, and the pointer from before is not
            // used for Open.
            if (oCSpell* fresh = book->GetSelectedSpell()) fresh->Open();
        } else {
            Log10("C: MAGAI: spell status: stop, mana invested == 0");
            spell->spellStatus = oCSpell::SPL_STATUS_CANINVEST;
        }
    } else if (investCalled) {
        if (status == oCSpell::SPL_STATUS_DONTINVEST && spell->manaInvested == 0)
            Log10("C: MAGAI: action pressed, spell status: dontinvest, mana invested == 0");
    } else {
        // spellReleased makes this a single call per invest, although the branch runs in each
        // frame without one.
        if (!spellReleased) {
            spell->SetReleaseStatus();
            spellReleased = 1;
        }
        if (IsActive(_s_magshoot)) TransitionToStand();
    }
    return 1;
}

// Returns 1 when an invest was tried, even if MagicInvestSpell turned it down.
int oCAIHuman::MagicMode() {
    if (ztimer.GetFrameTimeF() == 0) return 0;
    oCNpc* npc = aiNpc;
    npc->EndMovement();
    oCSpell* spell = Selected(npc);
    if (!spell) return 0;
    oCMag_Book* book = npc->GetSpellBook();
    if (book->GetNoOfSpells() == 0) npc->SetWeaponMode(NPC_WEAPON_NONE);
    if (oCVisualFX* fx = spell->GetVisualFX(); fx && fx->GetState() <= 1) {
        book->SetOwner(npc);
        book->SetShowHandSymbol(1);
    }
    const int old = UseOldControls();
    int investCalled = 0;
    bool release = false;
    // With the new controls the hero keeps turning to the enemy whether or not the action key is
    // down. With the old ones he does so only while it is held.
    if (!old && spell->canTurnDuringInvest) npc->TurnToEnemy();
    if (Held(GAME_ACTION)) {
        if (old && spell->canTurnDuringInvest) npc->TurnToEnemy();
        // The old controls need Up together with the action key. The action key alone counts as
        // letting go and takes the reset branch below.
        if (!old || Held(GAME_UP)) {
            if (!spellCastDone) {
                investCalled = 1;
                MagicInvestSpell();
                const int status = spell->GetSpellStatus();
                // These three statuses mean that no more mana goes in, so the clean-up below runs
                // although the key is still held.
                release = status == oCSpell::SPL_STATUS_CAST || status == oCSpell::SPL_STATUS_STOP ||
                          status == oCSpell::SPL_STATUS_DONTINVEST;
            }
        } else {
            castFailShown = spellCastDone = 0;
            release = true;
        }
    } else {
        castFailShown = spellCastDone = 0;
        release = true;
    }
    if (release) {
        oCItem* item = book->GetSpellItem(spell);
        // Only a stackable item whose invest spell has taken mana is used up. One piece goes, and
        // the mana is set to 0 before Setup so that the next piece starts empty.
        if (spell->manaInvested > 0 && spell->IsInvestSpell() && item && item->MultiSlot()) {
            spell->SetInvestedMana(0);
            spell->Setup(npc, nullptr, 0);
            // the spent piece leaves the game world too
            oCItemContainer::TakeFromGameWorld(npc->RemoveFromInv(item, 1));
            npc->GetEM()->OnMessage(new oCMsgWeapon(oCMsgWeapon::EV_REMOVEWEAPON, 0, 0), npc);
        }
        if (!old) ChangeCamMode(Cam_Normal);
    }
    MagicCheckSpellStates(investCalled);
    npc->BeginMovement();
    return investCalled;
}

// One press ends one transformation, the lowest active id first: with 48 and 50 both active, only
// 48 ends. Returns 1 if a spell was ended.
int oCAIHuman::CheckActiveSpells() {
    if (ztimer.GetFrameTimeF() <= 0 || !zinput || !zinput->KeyToggled(zVIEW_KEY_RETURN)) return 0;
    for (int id = kFirstTransformation; id <= kLastTransformation; ++id) {
        if (oCSpell* spell = aiNpc->IsSpellActive(id)) {
            spell->EndTimedEffect();
            return 1;
        }
    }
    return 0;
}
