/*
 * Asks the user a question by laying out a small dialog and running it modally, unless an
 * installed handler answers instead. The text is wrapped and measured first, the box is sized
 * around it and its button row, and the dialog's result is the id of the button pressed. The
 * control order matters: the label comes first and the buttons follow, and both the default button
 * and the answer for a closed box are taken from that order.
 */
#include "platform/win32/msgbox.h"

#include "platform/win32/dialog.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace win32 {

namespace {
std::mutex g_lock;
MessageBoxHandler g_handler;

constexpr int kMargin = 12;
constexpr int kTextWidth = 420;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 20;
constexpr int kButtonGap = 8;

// The box as a dialog: its text (the first control) wrapped above a row of buttons, centred; the
// first button is the default.
DialogTemplate BoxTemplate(const std::string& text, const std::string& caption, unsigned int type) {
    std::vector<std::pair<int, const char*>> buttons;
    // The low four bits choose the buttons; icon and topmost flags lie above them and do not
    // affect the layout. An unlisted value gets a single OK, so there is at least one button.
    switch (type & 0xF) {
    case MB_OKCANCEL:
        buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        break;
    default:
        buttons = {{IDOK, "OK"}};
    }
    int widest = 0;
    const std::vector<std::string> lines = WrapText(text, kTextWidth);
    for (const std::string& l : lines)
        widest = std::max(widest, TextWidth(l));
    // The gap after the last button is taken off again: two buttons need 2 * (72 + 8) - 8 = 152.
    const int rowWidth = static_cast<int>(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // At least one line of height is reserved, even for no text.
    const int textHeight = std::max<int>(1, static_cast<int>(lines.size())) * kDialogLineHeight;
    DialogTemplate tpl;
    tpl.title = caption;
    tpl.printed = true;
    // Short texts shrink the box below kTextWidth, but never below the button row. A single word
    // wider than kTextWidth widens it, as wrapping does not split words.
    tpl.width = std::max(widest, rowWidth) + 2 * kMargin;
    tpl.height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    DialogControl label;
    label.text = text;
    label.rect = {kMargin, kMargin, tpl.width - kMargin, kMargin + textHeight};
    tpl.controls.push_back(label);
    int x = (tpl.width - rowWidth) / 2;
    const int y = tpl.height - kMargin - kButtonHeight;
    for (const auto& [id, name] : buttons) {
        DialogControl b;
        b.id = id;
        b.kind = ControlKind::Button;
        b.text = name;
        b.rect = {x, y, x + kButtonWidth, y + kButtonHeight};
        // Only the label is in the list when the first button is built, so the size is 1 for that
        // button alone.
        b.isDefault = tpl.controls.size() == 1;
        tpl.controls.push_back(b);
        x += kButtonWidth + kButtonGap;
    }
    return tpl;
}

class BoxHandler : public DialogHandler {
public:
    explicit BoxHandler(int onClose) : m_onClose(onClose) {}
    void OnCommand(Dialog& d, int id) override { d.End(id); }
    void OnClose(Dialog& d) override { d.End(m_onClose); }

private:
    int m_onClose;
};
} // namespace

int MessageBox(const std::string& text, const std::string& caption, unsigned int type) {
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Copied so that the handler runs without the lock; it may then show another box or
        // replace the handler without deadlocking.
        handler = g_handler;
    }
    if (handler) return handler(text, caption, type);
    // the log has the line whether or not anybody sees the box
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    // closed unanswered (no display, or nobody to press a button): its first button, the default
    const DialogTemplate tpl = BoxTemplate(text, caption, type);
    // Index 0 is the label, so index 1 is the first button.
    BoxHandler box(tpl.controls[1].id);
    return static_cast<int>(RunModalDialog(tpl, box));
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = std::move(handler);
}

} // namespace win32
