#pragma once
// The window layer's dialogs as the stand-in's templates, and the common handling they share
// (the painted caption, the cursor, the foreground). Main thread, or the failing thread.
#include "engine/window/zWin32_Caption.h"
#include "platform/win32/dialog.h"

// Control ids of the dialogs.
enum : int {
    IDC_OOM_RETRY = 1042,
    IDC_OOM_HEADLINE = 1043,
    IDC_OOM_PHYS = 1044,
    IDC_OOM_SWAP = 1045,
    IDC_OOM_LOAD = 1046,
    IDC_OOM_PHYS_FREE = 1047,
    IDC_OOM_SWAP_FREE = 1048,
    IDC_OOM_FREE = 1050,
    IDC_OOM_REQUIRED = 1051,
    IDC_OOM_DIFFERENCE = 1052,
    IDC_CANCEL = 1010,
    IDC_QUIT = 1003,
    IDC_APPERR_TEXT = 1023,
    IDC_APPERR_BAR = 1071,
    IDC_EXC_BAR = 1054,
    IDC_END_TASK = 1055,
    IDC_EXC_DESCRIPTION = 1057,
    IDC_EXC_REGISTERS = 1058,
    IDC_EXC_SEGMENTS = 1059,
    IDC_EXC_POSITIONS = 1060,
    IDC_CALLSTACK = 1062,
    IDC_ASSERT_BAR = 1063,
    IDC_ASSERT_CONDITION = 1065,
    IDC_ASSERT_FILE = 1066,
    IDC_ASSERT_REASON = 1067,
    IDC_ASSERT_REASON_LABEL = 1068,
    IDC_DEBUG = 1073,
};

win32::DialogTemplate winOutOfMemoryTemplate();
win32::DialogTemplate winApplicationErrorTemplate();
win32::DialogTemplate winCrashTemplate();
// bounds: the bounds dialog (resource 150) instead of the assertion dialog (148).
win32::DialogTemplate winAssertTemplate(bool bounds);

// What every dialog of the window layer does: the painted caption (close button only), the
// cursor shown, the caption redrawn on activation.
class zCWinDialogHandler : public win32::DialogHandler {
public:
    void OnInit(win32::Dialog& dialog) override;
    void OnActivate(win32::Dialog& dialog, bool active) override;

protected:
    CUSTOMCAPTION m_caption;
};
