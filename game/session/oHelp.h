#pragma once
// oCHelp: a small key-help panel in the bottom-right corner of the screen with its key pictures,
// shown and hidden with a sound. Nothing in the game makes one. Main thread only.
#include "engine/ui/zGfx.h"

class zCView;
class zCVob;
class oCItem;
class oCNpc;

class oCHelp {
public:
    // The panel (158 x 58 pixels) shown in the corner, its pictures loaded, no texts.
    oCHelp();
    // The panel leaves the screen and is deleted.
    ~oCHelp();
    oCHelp(const oCHelp&) = delete;
    oCHelp& operator=(const oCHelp&) = delete;

    // The four text anchors in units of the panel.
    void CalcPos();
    // Shown: hidden with "HELP_OFF"; hidden: shown with "HELP_ON".
    void Toggle();
    void Update() {}
    // While shown: remembers the focus (item or character) and prints the texts that are set.
    void Redraw(zCVob* focus);
    int IsShown() const;

    static constexpr int kNumPictures = 12;
    static const char* const kPictures[kNumPictures];

    zCView* panel = nullptr;
    zCGfx* pictures[kNumPictures] = {};
    int anchorX[4] = {}, anchorY[4] = {};
    int textIndex[4] = {-1, -1, -1, -1};
    int sizeX1 = 2048, sizeY1 = 2048, sizeX2 = 512, sizeY2 = 512;
    oCItem* item = nullptr; // not owned
    oCNpc* npc = nullptr;   // not owned
};
