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
    // The hero's body state with its modifier bits; 0 without a hero.
    int GetHeroBodyState() override;
    // The hero has an event manager (asking makes none).
    bool HeroHasEventManager() override;
    // Queues an EV_CALLSCRIPT manipulation message of the function on the hero.
    void SendHeroCallScript(int funcIndex) override;
    // oCNpc::modeBlood.
    void SetBloodMode(int mode) override;
    // The four subtitle switches into oCNpc's talk-box statics.
    void SetTalkBoxes(int all, int player, int ambient, int noise) override;
    // The hero has a dialogue partner.
    bool IsHeroTalking() override;
    // The output units, voices and talking faces of the hero and his partner stopped; how many
    // output units.
    int StopHeroDialogue() override;

    // zsound's StopAllSounds.
    void StopAllSounds() override;
    // The effect of that name (a wave file or a script instance) played once in 2D.
    void PlaySound2D(const zSTRING& name) override;
    // oCNpcFocus::s_iHightlightMeleeFocus and s_bHighlightInteractFocus.
    void SetFocusHighlight(int melee, int interact) override;

    // Installs the one program-wide instance.
    static void S_Install();
};
