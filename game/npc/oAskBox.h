#pragma once
// oCAskBox: a small AI that shows a yes, no or neutral symbol as a decal 10 units in front of the
// camera while a character asks another; it fades in, and fades out after Delete before it leaves
// its vob. Reference counted; main thread only.

#include "engine/world/zAI.h"

class oCNpc;
class zCVob;

class oCAskBox : public zCAIBase {
    zCLASS_DECLARATION(oCAskBox)
public:
    oCAskBox() = default;
    // Releases the box vob.
    ~oCAskBox() override;

    // The box vob is made (the ask box its AI, one reference of the box's own), shows the
    // neutral symbol and is put into b's world in front of the camera.
    void Init(oCNpc* a, oCNpc* b);
    void Delete() { deleted = 1; }
    void SetYes();
    void SetNo();
    void SetNeutral();
    void SetPosition();
    // Alpha +20 per call up to 255, after Delete -20 down to 0; at 0 the AI leaves the vob, done
    // is 1 and the box releases itself.
    void DoAI(zCVob* host, int& done) override;

    enum : int { STATE_NO = 0, STATE_YES = 1, STATE_NEUTRAL = 2 };
    oCNpc* npcA = nullptr; // no references
    oCNpc* npcB = nullptr;
    zCVob* boxVob = nullptr; // one reference
    int shown = -1;
    int alpha = 0;
    int deleted = 0;

private:
    void Show(int state, const char* texture);
    void WriteAlpha();
};
