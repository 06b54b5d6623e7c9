#pragma once
// oCCSPlayer: the game's cutscene player. Besides what zCCSPlayer does, it logs what each pass
// did to a cutscene and, when a global cutscene starts playing, has every character of the game
// world forget what it perceived. Reference counted; main thread only.

#include "engine/cutscene/zCCSPlayer.h"

class oCCSPlayer : public zCCSPlayer {
    zCLASS_DECLARATION(oCCSPlayer)
public:
    oCCSPlayer() = default;

protected:
    void ProcessCutscene(zCCSCutsceneContext* context, const zVEC3& position) override;
};
