#pragma once
// The program's answers to the shell's link to the game subsystems: what is built so far answers
// from its own state, the rest keeps the base's answers. Main thread only.

#include "app/oGameLink.h"

class oCGameLinkImpl : public oCGameLink {
public:
    // The hero (oCNpc::player).
    bool HasHero() override;
    // Hit points 0 or below; false without a hero.
    bool IsHeroDead() override;
    // oCNpcFocus::s_iHightlightMeleeFocus and s_bHighlightInteractFocus.
    void SetFocusHighlight(int melee, int interact) override;

    // Installs the one program-wide instance.
    static void S_Install();
};
