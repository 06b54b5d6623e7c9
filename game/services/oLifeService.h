#pragma once
// The world's life (routines, spawning, news, guilds, missions) as the lower game libraries call
// it. The base answers "absent".

#include "game/services/oServices.h"

class oCLifeService {
 public:
  virtual ~oCLifeService() = default;
};
