// The character's body state with its modifiers, the AI switches that slow down or stop the AI
// of all characters, the cutscene helpers, starting a state on the characters around, the
// spell book's life, the standing AI and the perception debug view.

#include "game/npc/oNpc.h"
#include "game/npc/oNpc_Messages.h"
#include "game/services/oCutsceneService.h"

#include "engine/base/zError.h"
#include "engine/base/zTimer.h"
#include "engine/cutscene/zCSCutscene.h"
#include "engine/ui/zview.h"
#include "engine/world/zEventMan.h"

int oCNpc::playerPercAssessMagic = -1;
int oCNpc::playerPercAssessStopMagic = -1;

namespace {

// The word's body-state field: bits 0 to 18, signed.
constexpr std::uint32_t kFieldMask = 0x7FFFF;
// The seven modifier bits (7 to 13).
constexpr std::uint32_t kModifierMask = 0x3F80;
// The script's interruptable and free-hands bits.
constexpr std::uint32_t kScriptFlagMask = BS_FLAG_INTERRUPTABLE | BS_FLAG_FREEHANDS;

// Reads the 19-bit field as a signed number: shifting left by 13 brings bit 18 to the sign bit,
// and shifting back spreads it. A field of 0x7FFFF gives -1, one of 5 stays 5.
int SignedField(std::uint32_t word) {
    const std::uint32_t field = word & kFieldMask;
    return static_cast<int>(field << 13) >> 13;
}

// Replaces only the low 19 bits. The upper bits of the word are kept, and excess bits of the new
// value are cut off so that they cannot spill into them.
void StoreField(std::uint32_t& word, std::uint32_t field) {
    word = (word & ~kFieldMask) | (field & kFieldMask);
}

} // namespace

// ---- body state ------------------------------------------------------------------------------

void oCNpc::SetBodyState(int index) {
    // An unknown index is reported and the old state stays as it was.
    if (index < 0 || index >= BS_MAX) {
        zERR_WARNING("U:NPC: Unknown BodyState :" + zSTRING(index));
        return;
    }
    // Joins the new index, the script flags listed for it and the modifiers already active, so a
    // change of state does not end a modifier. With index 5 and modifier bit 7 set, the result is
    // 0x85 plus the flags.
    const std::uint32_t field = static_cast<std::uint32_t>(index) |
                                (static_cast<std::uint32_t>(bodyStateList[index]) & kScriptFlagMask) |
                                (bodyState & kModifierMask);
    StoreField(bodyState, field);
}

// Returns index and flags without the modifiers, for comparing states no matter which modifiers
// are active.
int oCNpc::GetFullBodyState() const {
    return SignedField(bodyState) & ~static_cast<int>(kModifierMask);
}

zSTRING oCNpc::GetBodyStateName() const {
    const int index = GetBodyState();
    return index < BS_MAX ? BS_NAMES[index] : zSTRING("unknown");
}

// One matching bit is enough: a mask of 0x180 gives 1 even if only 0x80 is set.
int oCNpc::HasBodyStateModifier(int mask) const {
    return (SignedField(bodyState) & mask) > 0 ? 1 : 0;
}

// Adds bits to those already set; neither the state index nor other modifiers are lost, as long as
// the mask holds modifier bits only.
void oCNpc::SetBodyStateModifier(int mask) {
    StoreField(bodyState, (bodyState & kFieldMask) | static_cast<std::uint32_t>(mask));
}

void oCNpc::ClrBodyStateModifier(int mask) {
    StoreField(bodyState, (bodyState & kFieldMask) & ~static_cast<std::uint32_t>(mask));
}

zSTRING oCNpc::GetBodyStateModifierNames() const {
    // alphabetical, as the debug displays list them
    static const struct {
        std::uint32_t bit;
        const char* name;
    } kOrder[] = {{BS_MOD_BURNING, "BS_MOD_BURNING"}, {BS_MOD_CONTROLLED, "BS_MOD_CONTROLLED"},
                  {BS_MOD_DRUNK, "BS_MOD_DRUNK"},     {BS_MOD_HIDDEN, "BS_MOD_HIDDEN"},
                  {BS_MOD_NUTS, "BS_MOD_NUTS"},       {BS_MOD_TRANSFORMED, "BS_MOD_TRANSFORMED"}};
    zSTRING names;
    // Each active modifier gets its own line, including the last, so a non-empty result ends with
    // a line break.
    for (const auto& m : kOrder)
        if (bodyState & m.bit) {
            names += m.name;
            names += "\n";
        }
    return names;
}

int oCNpc::ModifyBodyState(int setMask, int clearMask) {
    std::uint32_t field = bodyState & kFieldMask;
    field |= static_cast<std::uint32_t>(setMask);
    // Clearing comes after setting, so a bit in both masks ends up cleared: setting 0x180 and
    // clearing 0x100 leaves 0x80 set and 0x100 off.
    field &= ~static_cast<std::uint32_t>(clearMask);
    StoreField(bodyState, field);
    return GetBodyState();
}

int oCNpc::IsBodyStateInterruptable() const {
    // Any active modifier overrides the script flag, so a state that is interruptable by itself is
    // not while, for example, a modifier for burning is set. The free-hands query follows the same
    // rule.
    if (bodyState & kModifierMask) return 0;
    return (bodyState & BS_FLAG_INTERRUPTABLE) ? 1 : 0;
}

int oCNpc::HasBodyStateFreeHands() const {
    if (bodyState & kModifierMask) return 0;
    return (bodyState & BS_FLAG_FREEHANDS) ? 1 : 0;
}

// ---- AI switches -----------------------------------------------------------------------------

void oCNpc::SetNpcAIDisabled(int disabled) {
    ai_disabled = disabled;
    ai_baseEnabled = 1;
    ai_messagesSkip = 0;
    ai_scriptStateSkip = 0;
    ai_messagesSkipTimer = 0;
    ai_scriptStateSkipTimer = 0;
    if (disabled) ai_scriptStateSkip = -1.0f;
}

// Advances both timers by one frame's time. Called more than once per frame, they would run too
// fast and the AI would be let through too often.
void oCNpc::ProcessAITimer() {
    const float frame = ztimer.GetFrameTimeF();
    auto advance = [frame](float skip, float& timer) {
        if (skip <= 0) return;
        // The interval is taken off one call after it was exceeded, so the AI can run in between.
        // With a skip of 100 and frames of 40, the timer goes 40, 80, 120 (enabled), then 60, 100,
        // 140 (enabled); the remainder carries over.
        if (timer > skip) timer -= skip;
        timer += frame;
    };
    advance(ai_messagesSkip, ai_messagesSkipTimer);
    advance(ai_scriptStateSkip, ai_scriptStateSkipTimer);
}

namespace {
// A skip of 0 means always on, a negative one off until it is changed, and a positive one on only
// while the timer is past it.
int Enabled(float skip, float timer) {
    if (skip == 0) return 1;
    if (skip < 0) return 0;
    return timer > skip ? 1 : 0;
}
} // namespace

int oCNpc::IsScriptStateAIEnabled() {
    return Enabled(ai_scriptStateSkip, ai_scriptStateSkipTimer);
}

int oCNpc::IsMessageAIEnabled() {
    return Enabled(ai_messagesSkip, ai_messagesSkipTimer);
}

// ---- cutscenes -------------------------------------------------------------------------------

int oCNpc::IsInGlobalCutscene() {
    zCEventManager* em = GetEM(1);
    zCCutscene* cs = em ? em->GetCutscene() : nullptr;
    return cs && oServices::Cutscenes().IsGlobal(cs) ? 1 : 0;
}

void oCNpc::StopCutscenes() {
    zCEventManager* em = GetEM(1);
    zCCutscene* cs = em ? em->GetCutscene() : nullptr;
    oCCutsceneService& cutscenes = oServices::Cutscenes();
    // The tests below are made only for a cutscene that the service counts as a context; without
    // one there is nothing to stop.
    if (!cs || !cutscenes.IsContext(cs)) return;
    // spoken lines and global cutscenes go on
    if (cutscenes.IsOutputUnit(cs)) return;
    if (cutscenes.IsGlobal(cs)) return;
    cutscenes.Stop(cs);
}

// ---- the characters around -------------------------------------------------------------------

void oCNpc::SetNpcsToState(int stateFunction, int radius) {
    zCArray<zCVob*> around;
    CreateVobList(around, static_cast<float>(radius));
    for (zCVob* vob : around) {
        // Leaves out the character itself and everything that is not a character; the class check
        // is what makes the cast below valid.
        if (vob == this || !zCObject::CheckInheritance(&oCNpc::classDef, vob->_GetClassDef())) continue;
        auto* npc = static_cast<oCNpc*>(vob);
        // Characters without hit points are passed over, so the dead are not put into a state.
        if (npc->GetAttribute(NPC_ATR_HITPOINTS) > 0) npc->state.StartAIState(stateFunction, 0, 0, 0.0f, 0);
    }
}

// ---- spell book, standing AI -----------------------------------------------------------------

void oCNpc::MakeSpellBook() {
    // An existing book is kept, so repeated calls neither lose its contents nor leak it. The
    // character owns the book until DestroySpellBook.
    if (spellBook) return;
    spellBook = new oCMag_Book;
    spellBook->SetOwner(this);
    spells = 1;
}

void oCNpc::DestroySpellBook() {
    delete spellBook;
    // Cleared so that MakeSpellBook can create a new book and a second destroy does nothing.
    spellBook = nullptr;
}

void oCNpc::UseStandAI() {
    auto* ai = new oCAIHuman_Stand(this);
    SetAI(ai);
    // Drops the reference gained by creating the AI, once SetAI has been given it.
    ai->Release();
}

// ---- perception debug view -------------------------------------------------------------------

void oCNpc::ShowDebugInfo(zCCamera* camera) {
    oCVob::ShowDebugInfo(camera);
    zCAIBase* ai = GetAI();
    if (!screen || !ai || !zCObject::CheckInheritance(&oCAIHuman::classDef, ai->_GetClassDef())) return;
    screen->Print(0, 5000, "Perc: " + GetInstanceName());
    const int lineHeight = screen->FontY();
    int x = 0;
    int y = 5000 + lineHeight;
    for (int type = 0; type < NPC_PERC_MAX; ++type) {
        bool listed = false;
        // A perception type is shown once, however many entries of the list use it.
        for (const oTPercEntry& e : percList)
            listed = listed || e.percType == type;
        if (!listed) continue;
        screen->Print(x, y, NPC_PERC_NAMES[type]);
        x += 2730;
        // Starts a new row after three names: they stand at 0, 2730 and 5460, and only the next
        // step to 8190 passes the limit.
        if (x >= 5462) {
            x = 0;
            y += lineHeight;
        }
    }
}
