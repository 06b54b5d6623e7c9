#pragma once
// The painted captions of the window layer's dialogs: a gradient with a soft shadowed title,
// rendered once per width into two images (inactive, active) and copied into the caption.
#include "platform/win32/dialog.h"

#include <cstdint>
#include <string>

// The system colours and metrics the caption is painted from (0x00RRGGBB); the defaults are the
// stand-in's desktop.
struct zTCaptionSystem {
    std::uint32_t captionInactive = 0x808080;
    std::uint32_t captionActive = 0x000080;
    std::uint32_t textInactive = 0xC0C0C0;
    std::uint32_t textActive = 0xFFFFFF;
    int captionHeight = 18;
    int buttonWidth = 16;
    int fontHeight = 7;
    int frameBorder = 3;
    int bpp = 32; // the screen's bits per pixel
};
zTCaptionSystem& ccSystem();

enum : int { CC_BUTTON_CLOSE = 1, CC_BUTTON_MAXIMIZE = 2, CC_BUTTON_MINIMIZE = 4 };

struct CUSTOMCAPTION {
    const win32::Pixmap* icon = nullptr;
    int buttons = 0;
    win32::Pixmap image; // both images: inactive rows, then active rows (and one spare row)
    int pitch = 0;       // row pitch of image in pixels
    int width = 0;       // outer window width at the last rendering
    int inset = 0;
    int captionWidth = 0;
    bool thickFrame = false;
    bool maximized = false;
    const std::uint8_t* texture = nullptr; // optional tint, 32 rows of textureWidth RGB bytes
    int textureWidth = 0;
    bool rendered = false;
    std::string title;
};

// A caption text colour as drawn: black becomes white, a dark colour is brightened until its
// weighted brightness reaches the threshold.
std::uint32_t ccTextColor(std::uint32_t color);
// Renders both images for a window of outerWidth pixels with the title. Nothing on an 8-bit
// display (the rendered flag stays clear).
void ccRenderCaption(int outerWidth, const std::string& title, CUSTOMCAPTION& caption);
// The inactive or active image alone (caption width x caption height); empty when not rendered.
win32::Pixmap ccCaptionImage(const CUSTOMCAPTION& caption, bool active);
// Copies the matching image into the dialog's caption (re-rendering when the width changed).
void ccDrawCaption(win32::Dialog& dialog, CUSTOMCAPTION& caption, bool active);
