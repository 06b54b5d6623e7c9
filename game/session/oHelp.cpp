// The key-help panel.
#include "game/session/oHelp.h"

#include "engine/base/zoption.h"
#include "engine/script/zParser.h"
#include "engine/script/zParser_Symbol.h"
#include "engine/sound/base/zSound.h"
#include "engine/ui/zview.h"
#include "game/items/oItem.h"
#include "game/npc/oNpc.h"

#include <algorithm>

// Builds a small panel in the screen's bottom-right corner, shows or hides it with a sound, and
// prints up to four script texts on it. The panel has to exist before the anchors are computed,
// because they are converted through it, and Redraw then centres each text on its anchor. Whether
// the panel is on the desk is the only record of it being shown, and Redraw does nothing while it
// is off.
const char* const oCHelp::kPictures[kNumPictures] = {
    "k-alt.pcx", "k-alth.pcx",  "k-altp.pcx",  "k-ctrl.pcx",   "k-ctrlh.pcx", "k-ctrlp.pcx",
    "k-cup.pcx", "k-cdown.pcx", "k-cleft.pcx", "k-cright.pcx", "k-cnone.pcx", "k-both.pcx"};

namespace {

constexpr int kPanelW = 158, kPanelH = 58;

void PlayOnce(const char* name) {
    // With no sound system, or when no sound is found under the name, nothing is played.
    zCSoundFX* sfx = zsound ? zsound->LoadSoundFXScript(name) : nullptr;
    if (!sfx) return;
    zsound->PlaySound(sfx, 0);
    sfx->Release();
}

} // namespace

oCHelp::oCHelp() {
    if (zoptions) zoptions->ChangeDir(DIR_TEX_DESKTOP);
    panel = new zCView();
    if (screen) {
        const int w = screen->pixelWidth, h = screen->pixelHeight;
        // bottom-right corner one pixel inside the screen's
        const int x1 = w - 1 - 1, y1 = h - 1 - 1;
        // On an 800 x 600 screen x1 is 798 and y1 is 598, so the panel starts at pixel 641, 541
        // and its end is passed as 799, 599.
        panel->Init(screen->anx(x1 - kPanelW + 1), screen->any(y1 - kPanelH + 1), screen->anx(x1 + 1),
                    screen->any(y1 + 1));
        screen->InsertItem(panel);
    }
    for (int i = 0; i < kNumPictures; ++i)
        pictures[i] = new zCGfx(kPictures[i]);
    CalcPos();
    Redraw(nullptr);
}

oCHelp::~oCHelp() {
    if (panel && IsShown() && screen) screen->RemoveItem(panel);
    delete panel;
    for (zCGfx*& g : pictures) {
        delete g;
        g = nullptr;
    }
}

int oCHelp::IsShown() const {
    return panel && panel->onDesk ? 1 : 0;
}

void oCHelp::CalcPos() {
    static constexpr int kAnchors[4][2] = {{67, 40}, {145, 40}, {101, 1}, {101, 22}};
    for (int i = 0; i < 4; ++i) {
        anchorX[i] = panel ? panel->anx(kAnchors[i][0]) : 0;
        anchorY[i] = panel ? panel->any(kAnchors[i][1]) : 0;
    }
}

void oCHelp::Toggle() {
    if (!panel || !screen) return;
    if (!IsShown()) {
        screen->InsertItem(panel);
        // Has to follow InsertItem, since Redraw returns at once while the panel is off the desk.
        Redraw(nullptr);
        PlayOnce("HELP_ON");
    } else {
        screen->RemoveItem(panel);
        PlayOnce("HELP_OFF");
    }
}

void oCHelp::Redraw(zCVob* focus) {
    if (!IsShown()) return;
    // A focus that is null or of another type leaves both remembered pointers as they were.
    if (focus && focus->GetVobType() == zVOB_TYPE_ITEM) item = dynamic_cast<oCItem*>(focus);
    if (focus && focus->GetVobType() == zVOB_TYPE_NSC) npc = dynamic_cast<oCNpc*>(focus);
    panel->ClrPrintwin();
    for (int i = 0; i < 4; ++i) {
        if (textIndex[i] < 0) continue;
        zCPar_Symbol* sym = parser.GetSymbol(textIndex[i]);
        if (!sym) continue;
        zSTRING text;
        sym->GetValue(text, 0);
        const int w = panel->FontSize(text);
        // With an anchor at 7500 and a width of 2000, centring gives 6500, which the limit below
        // moves to 6192.
        int x = anchorX[i] - w / 2;
        // the second text ends at the panel's right edge at most
        if (i == 1) x = std::min(x, 8192 - w);
        panel->Print(x, anchorY[i] - panel->FontY() / 2, text);
    }
}
