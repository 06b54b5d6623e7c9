#pragma once
// oCDoc: the older single-page document on the classic views, which the "Doc_" built-ins open
// one at a time, print on, and mark the hero's place on when it shows a map. It takes every key
// while open; a toggled key closes it. Main thread only.
#include "engine/base/zstring.h"
#include "engine/ui/zview.h"

class oCDoc : public zCView {
public:
    // Centred on the screen with the texture as background, shrunk to the screen when larger;
    // shown at once, taking the keys, the hero's inventory closed and his movement locked.
    explicit oCDoc(const zSTRING& texture);
    // Clears document when it is this, unlocks the hero (inventory closed), deletes the marker.
    ~oCDoc() override;

    void Show();
    // A toggled key deletes the document; every key is consumed.
    int HandleEvent(int key) override;
    // The level the map shows: upper case, cut at its first ".".
    void SetLevelName(const zSTRING& name);
    // Two reference points in world and map pixels give the map's scale.
    void MapInitCoordinates(float worldX1, float worldY1, float mapX1, float mapY1, float worldX2,
                            float worldY2, float mapX2, float mapY2);
    // The marker centred on the world point (x, z) while this map of the current level is shown.
    // Without a scale on an axis (equal map coordinates) no marker is placed.
    void MapDrawCoordinates(float x, float y);

    zSTRING levelName;
    float texScaleX = 1.0f, texScaleY = 1.0f;
    float worldPerPixelX = 0, worldPerPixelY = 0;
    float worldX1 = 0, worldY1 = 0;
    float mapX1 = 0, mapY1 = 0;

    // The hero's marker, shared by all documents ("MAPPOS.TGA"); made on first use.
    static zCView* posView;
};

// The open document of the built-ins, or null.
extern oCDoc* document;
