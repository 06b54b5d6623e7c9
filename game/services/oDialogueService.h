#pragma once
// The dialogue as the lower game libraries call it. The base answers "absent".

#include "game/services/oServices.h"

class oCDialogueService {
 public:
  virtual ~oCDialogueService() = default;
};
