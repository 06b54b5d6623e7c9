#pragma once
// The cutscenes as the lower game libraries call it. The base answers "absent".

#include "game/services/oServices.h"

class oCCutsceneService {
 public:
  virtual ~oCCutsceneService() = default;
};
