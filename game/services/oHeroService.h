#pragma once
// The hero as the libraries below the characters call him (the level-change trigger). The base
// answers "absent": nobody is the hero.

#include "game/services/oServices.h"

class zCVob;

class oCHeroService {
 public:
  virtual ~oCHeroService() = default;

  virtual bool IsHero(zCVob*) { return false; }
  // Ends his transformation (an active spell with an id from 47 to 58, the first in id order):
  // true when one was ended.
  virtual bool EndTransformation() { return false; }
  // Before a level change: a magic weapon put away, every active spell killed.
  virtual void PrepareForLevelChange() {}
};
