/*
 * Holds one slot per service, each with a base object that answers "absent" and a pointer to
 * whichever object answers now. An accessor follows that pointer at every call, so a provider set
 * later reaches callers that ask again, while a reference kept from earlier still names the old
 * object. The slots own no provider: whoever sets one keeps it alive until it is replaced or
 * reset.
 */
#include "game/services/oServices.h"

#include "game/services/oCharacterService.h"
#include "game/services/oCutsceneService.h"
#include "game/services/oDialogueService.h"
#include "game/services/oEffectService.h"
#include "game/services/oHeroService.h"
#include "game/services/oLifeService.h"
#include "game/services/oRoutineService.h"
#include "game/services/oSessionService.h"

namespace oServices {
namespace {

template <class T>
struct Slot {
  T base;
  // Points into the slot itself, so a copied Slot would still answer through the first one's base.
  T* active = &base;
  T& Get() { return *active; }
  // Null becomes the base's address, which keeps active non-null and lets Get dereference it
  // unchecked.
  void Set(T* provider) { active = provider ? provider : &base; }
};

Slot<oCSessionService> s_session;
Slot<oCCutsceneService> s_cutscenes;
Slot<oCDialogueService> s_dialogue;
Slot<oCLifeService> s_life;
Slot<oCEffectService> s_effects;
Slot<oCRoutineService> s_routines;
Slot<oCHeroService> s_hero;
Slot<oCCharacterService> s_characters;

}  // namespace

oCSessionService& Session() { return s_session.Get(); }
oCCutsceneService& Cutscenes() { return s_cutscenes.Get(); }
oCDialogueService& Dialogue() { return s_dialogue.Get(); }
oCLifeService& Life() { return s_life.Get(); }
oCEffectService& Effects() { return s_effects.Get(); }
oCRoutineService& Routines() { return s_routines.Get(); }
oCHeroService& Hero() { return s_hero.Get(); }
oCCharacterService& Characters() { return s_characters.Get(); }

void SetSession(oCSessionService* provider) { s_session.Set(provider); }
void SetCutscenes(oCCutsceneService* provider) { s_cutscenes.Set(provider); }
void SetDialogue(oCDialogueService* provider) { s_dialogue.Set(provider); }
void SetLife(oCLifeService* provider) { s_life.Set(provider); }
void SetEffects(oCEffectService* provider) { s_effects.Set(provider); }
void SetRoutines(oCRoutineService* provider) { s_routines.Set(provider); }
void SetHero(oCHeroService* provider) { s_hero.Set(provider); }
void SetCharacters(oCCharacterService* provider) { s_characters.Set(provider); }

// Drops the pointers only; no provider is deleted.
void ResetAll() {
  SetSession(nullptr);
  SetCutscenes(nullptr);
  SetDialogue(nullptr);
  SetLife(nullptr);
  SetEffects(nullptr);
  SetRoutines(nullptr);
  SetHero(nullptr);
  SetCharacters(nullptr);
}

}  // namespace oServices
