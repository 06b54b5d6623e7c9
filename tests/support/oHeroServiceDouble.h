#pragma once
// A hero service whose answers a test sets one by one; an answer left unset is the base's
// ("absent"). Install() puts it in place of the provider; it steps down when it is destroyed.

#include <functional>

#include "game/services/oHeroService.h"
#include "tests/support/oServiceDouble.h"

class oCHeroServiceDouble : public oTServiceDouble<oCHeroService, oServices::Hero, oServices::SetHero> {
 public:
  std::function<bool(zCVob*)> isHero;
  std::function<bool()> endTransformation;
  std::function<void()> prepareForLevelChange;

  bool IsHero(zCVob* vob) override { return isHero ? isHero(vob) : oCHeroService::IsHero(vob); }
  bool EndTransformation() override {
    return endTransformation ? endTransformation() : oCHeroService::EndTransformation();
  }
  void PrepareForLevelChange() override {
    if (prepareForLevelChange) prepareForLevelChange();
  }
};
