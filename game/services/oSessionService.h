#pragma once
// The session as the lower game libraries call it. The base answers "absent".

#include "game/services/oServices.h"

class oCSessionService {
 public:
  virtual ~oCSessionService() = default;
};
