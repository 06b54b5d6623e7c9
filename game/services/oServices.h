#pragma once
// The game layer's services: the managers of the game (the session, cutscenes, dialogue, world
// life, effects) as the lower game libraries see them. Each is one interface whose base class
// answers "absent" (nothing happens, 0 or null comes back), so a library works in a test without
// the provider. The program sets the real providers once at start-up (zProgram_InstallHooks);
// until then, and after a provider is reset, every accessor returns the base, never null.

class oCSessionService;
class oCCutsceneService;
class oCDialogueService;
class oCLifeService;
class oCEffectService;
class oCRoutineService;
class oCHeroService;
class oCCharacterService;

namespace oServices {

oCSessionService& Session();
oCCutsceneService& Cutscenes();
oCDialogueService& Dialogue();
oCLifeService& Life();
oCEffectService& Effects();
oCRoutineService& Routines();
oCHeroService& Hero();
oCCharacterService& Characters();

// A null provider puts the base back.
void SetSession(oCSessionService* provider);
void SetCutscenes(oCCutsceneService* provider);
void SetDialogue(oCDialogueService* provider);
void SetLife(oCLifeService* provider);
void SetEffects(oCEffectService* provider);
void SetRoutines(oCRoutineService* provider);
void SetHero(oCHeroService* provider);
void SetCharacters(oCCharacterService* provider);

// Every provider back to its base (tests, and the program's shut-down).
void ResetAll();

}  // namespace oServices
