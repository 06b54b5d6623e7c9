#pragma once
// zCCSPlayer: the cutscene player of a world. So far only what a cutscene holds of the player
// that runs it (a counted reference); the play list and its processing come with the player's
// own work. Reference counted; main thread only.

#include "engine/base/zObject.h"

class zCCSPlayer : public zCObject {
public:
    zCCSPlayer() = default;
};
