// Debug displays of a model on the screen view: the animation history and the table of
// playing animations.

#include "engine/model/zModelInstance.h"
#include "engine/ui/zview.h"

// Prints animation state as text on the screen view and does nothing without one. ShowAniList
// lists the history near the lower edge, leaving no gap for empty entries, while PrintStatus draws
// a heading and one row for each playing animation, read straight from its record.
void zCModel::ShowAniList(int x) {
    if (!screen || !aniHistory) return;
    const int fy = screen->FontY();
    int y = 8191 - 17 * fy;
    for (int i = 0; i < kAniHistorySize; ++i) {
        if (!aniHistory[i]) continue;
        screen->Print(x, y, aniHistory[i]->GetAniName());
        y += fy;
    }
}

void zCModel::PrintStatus(int x, int y) {
    if (!screen) return;
    // Counts the animations of the first prototype only, not those playing.
    const int numAnis = modelProtoList.IsEmpty() ? 0 : modelProtoList[0]->protoAnis.GetNum();
    screen->Print(x, y, "AniName");
    screen->Print(x + 1800, y, "AscName");
    screen->Print(x + 3300, y, "Layer");
    screen->Print(x + 3900, y, "Frame");
    screen->Print(x + 4500, y, "dir");
    screen->Print(x + 4800, y, "fps");
    screen->Print(x + 5100, y, "(#anis: " + zSTRING(numAnis) + ")");
    for (int i = 0; i < numActiveAnis; ++i) {
        y += 250;
        const zCModelAniActive* rec = aniChannels[i];
        const zCModelAni* ani = rec->protoAni;
        const int dot = ani->ascName.Search(".");
        // Shows the name without its ending, so "walk.asc" becomes "walk". A name without a dot is
        // printed whole.
        const zSTRING asc = dot >= 0 ? ani->ascName.Copied(0, static_cast<unsigned long>(dot)) : ani->ascName;
        screen->Print(x, y, ani->GetAniName());
        screen->Print(x + 1800, y, asc);
        screen->Print(x + 3600, y, zSTRING(ani->layer));
        screen->Print(x + 3900, y, zSTRING(double(rec->actFrame), 1));
        screen->Print(x + 4200, y, ", " + zSTRING(int(ani->numFrames)));
        screen->Print(x + 4500, y, zSTRING(rec->advanceDir));
        screen->Print(x + 4800, y, zSTRING(int(ani->fpsRate)));
        screen->Print(x + 5100, y, zSTRING(double(rec->rootWeight), 1));
    }
}
