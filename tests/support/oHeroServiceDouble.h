#pragma once
// A hero service whose answers a test sets one by one; an answer left unset is the base's
// ("absent"). Install() puts it in place of the provider; it steps down when it is destroyed.

#include <functional>

#include "game/services/oHeroService.h"

class oCHeroServiceDouble : public oCHeroService {
 public:
  oCHeroService* previous = nullptr;
  std::function<bool(zCVob*)> isHero;
  std::function<bool()> endTransformation;
  std::function<void()> prepareForLevelChange;

  // Takes over from the provider in place, which comes back when this one steps down.
  void Install() {
    previous = &oServices::Hero();
    oServices::SetHero(this);
  }
  void Remove() {
    if (&oServices::Hero() == this) oServices::SetHero(previous);
  }
  ~oCHeroServiceDouble() override { Remove(); }

  bool IsHero(zCVob* vob) override { return isHero ? isHero(vob) : oCHeroService::IsHero(vob); }
  bool EndTransformation() override {
    return endTransformation ? endTransformation() : oCHeroService::EndTransformation();
  }
  void PrepareForLevelChange() override {
    if (prepareForLevelChange) prepareForLevelChange();
  }
};
