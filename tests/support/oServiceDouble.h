#pragma once
// The common part of the service doubles: Install() puts the double in place of the provider of
// its slot, which comes back when the double steps down (Remove(), or its destruction).

#include "game/services/oServices.h"

template <class Service, Service& (*Get)(), void (*Set)(Service*)>
class oTServiceDouble : public Service {
 public:
  Service* previous = nullptr;

  void Install() {
    previous = &Get();
    Set(this);
  }
  void Remove() {
    if (&Get() == this) Set(previous);
  }
  ~oTServiceDouble() override { Remove(); }
};
