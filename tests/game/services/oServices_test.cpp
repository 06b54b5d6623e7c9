#include "game/services/oServices.h"

#include <gtest/gtest.h>

#include "game/services/oCharacterService.h"
#include "game/services/oCutsceneService.h"
#include "game/services/oDialogueService.h"
#include "game/services/oEffectService.h"
#include "game/services/oLifeService.h"
#include "game/services/oSessionService.h"

namespace {

// Each accessor gives its base until a provider is set, the provider while it is set, and the
// base again after a null or a reset: a caller never sees null.
template <class T, T& (*Get)(), void (*Set)(T*)>
void CheckSlot() {
  T& base = Get();
  T provider;
  Set(&provider);
  EXPECT_EQ(&Get(), &provider);
  Set(nullptr);
  EXPECT_EQ(&Get(), &base);
  Set(&provider);
  oServices::ResetAll();
  EXPECT_EQ(&Get(), &base);
}

TEST(Services, EachSlotFallsBackToItsBase) {
  CheckSlot<oCSessionService, oServices::Session, oServices::SetSession>();
  CheckSlot<oCCutsceneService, oServices::Cutscenes, oServices::SetCutscenes>();
  CheckSlot<oCDialogueService, oServices::Dialogue, oServices::SetDialogue>();
  CheckSlot<oCLifeService, oServices::Life, oServices::SetLife>();
  CheckSlot<oCEffectService, oServices::Effects, oServices::SetEffects>();
  CheckSlot<oCCharacterService, oServices::Characters, oServices::SetCharacters>();
}

}  // namespace
