#pragma once
// The visual effects as the lower game libraries call it. The base answers "absent".

#include "game/services/oServices.h"

class oCEffectService {
 public:
  virtual ~oCEffectService() = default;
};
