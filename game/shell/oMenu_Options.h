#pragma once
// The menu script's built-ins of the options pages: choice boxes that only the running machine
// can fill (3D devices, screen resolutions, sound providers), the apply step of each page, and
// "PlayVideo"; the rule for the offered screen resolutions; the change handler of
// [SOUND] musicEnabled. Main thread only (the built-ins run inside the menu loop).
#include "engine/base/zstring.h"

class zCOptionEntry;

// Registers the seven built-ins with the menu parser; call after zCMenu::CreateParser and
// before zCMenu::Startup. 1 (0 without a menu parser).
int DefineMenuScriptFunctions();

// 1 when the menus offer the mode: 16 or 32 bits and at least 800 x 600; with [INTERNAL]
// extendedMenu that is all, else at most 1600 x 1200 with a width to height ratio of 1.3 .. 1.4.
int VidIsResolutionValid(int width, int height, int bpp);

// The built-ins (script signatures: string parameter for Update_ChoiceBox and PlayVideo).
int Update_ChoiceBox();
int Apply_Options_Performance();
int Apply_Options_Video();
int Apply_Options_Audio();
int Apply_Options_Game();
int Apply_Options_Controls();
int Menu_PlayVideo();

// The text of a choice box: the choices joined by "|" ("" for a name that has none, and for
// the provider box of a sound system without a provider choice). filled: whether the name is
// one this code fills.
zSTRING oMenuChoiceBoxText(const zSTRING& itemName, bool& filled);

// Plays "MENU_APPLY" of the sound script, else "TORCH_ENLIGHT"; nothing without either.
void oMenuPlayApplySound();

// The change handler of [SOUND] musicEnabled: music on or off, the volumes clamped to 0 .. 1.
// Returns 1.
int ChangeMusicEnabled(zCOptionEntry& entry);

// The controls page's choice of the keyboard: [INTERNAL] keyboardLayoutIndex (temporary), 0
// German, 1 English. oMenuOfferKeyboardLayout puts the layout of [GAME] keyboardLayout there and
// installs the change handler, which writes the chosen layout to [GAME] keyboardLayout, reloads
// the key names and the typed characters and shows the new names on an open key-binding page.
void oMenuOfferKeyboardLayout();
int ChangeKeyboardLayout(zCOptionEntry& entry);
