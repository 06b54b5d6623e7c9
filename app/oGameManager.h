#pragma once
// CGameManager: the game manager around the session. This part applies the options after the
// menus (ApplySomeSettings) and scores the machine for the performance presets
// (InitSettings). Main thread only.

class CGameManager {
public:
    CGameManager() = default;
    virtual ~CGameManager() = default;

    // Pushes the saved option values (never live-only changes) into the engine and the game,
    // clamped, then saves the options file ("ini" switch, else "korvad.ini"). Without a game
    // session only the engine-wide settings (sound device, mouse, camera sign, gamma) apply.
    void ApplySomeSettings();
    // Analyses and scores the machine and writes the calculated performance presets.
    void InitSettings();
};

// The game manager, or null.
extern CGameManager* gameMan;

// The texture size limit for a texture detail index (clamped to 0 .. 1), compared in double
// precision: 16384, 512, 256, 128, 64 or 32.
int oTexDetailToSize(float texDetailIndex);
