#pragma once
// Logical keys as a combat test holds them: "pressed once" keys count as held in the same frame.

#include "engine/ui/zinput.h"

#include <set>

namespace faitest {

struct tKeys : zCInput {
    std::set<int> held, once;
    float GetState(unsigned short key) override { return held.count(key) || once.count(key) ? 1.0f : 0.0f; }
    int GetToggled(unsigned short key) override { return once.count(key) ? 1 : 0; }
    void GetMousePos(float& x, float& y, float& z) override { x = y = z = 0; }
    void ProcessInputEvents() override {}
};

} // namespace faitest
