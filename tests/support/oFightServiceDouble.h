#pragma once
// A fight service whose answers a test sets one by one; an answer left unset is the base's
// ("absent"). Install() puts it in place of the provider; it steps down when it is destroyed.

#include <functional>

#include "game/services/oFightService.h"
#include "tests/support/oServiceDouble.h"

class oCFightServiceDouble : public oTServiceDouble<oCFightService, oServices::Fight, oServices::SetFight> {
 public:
  std::function<void()> initFightAI;
  std::function<void()> exitFightAI;
  std::function<int(oCAIHuman*)> enemyThreat;

  void InitFightAI() override {
    if (initFightAI) initFightAI();
  }
  void ExitFightAI() override {
    if (exitFightAI) exitFightAI();
  }
  int EnemyThreat(oCAIHuman* ai) override {
    return enemyThreat ? enemyThreat(ai) : oCFightService::EnemyThreat(ai);
  }
};
