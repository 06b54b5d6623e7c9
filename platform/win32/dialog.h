#pragma once
// Stand-in for modal dialogs from resources: a template of controls (labels, buttons, group
// boxes, read-only fields, owner-drawn headline bars) that the stand-in paints in software into a
// pixel buffer and shows in a window of its own, with a handler that fills the controls and hears
// the buttons. Tests read the painted buffer and the control texts through an observer and close
// a dialog by pressing one of its buttons by text. Runs on the calling thread.
#include "platform/win32/paint.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win32 {

enum class ControlKind {
    Label,  // static text, wrapped to its width
    Button, // push button; the default one also answers Return
    Group,  // group box frame with its title
    Field,  // sunken read-only text field (multi-line, may scroll nothing)
    Bar,    // owner-drawn headline: bold text, centred on one line, on a dark bar
};

struct DialogControl {
    int id = 0; // 0 for texts that nothing changes
    ControlKind kind = ControlKind::Label;
    std::string text;
    RECT rect{0, 0, 0, 0}; // in the client area, pixels
    bool rightAlign = false;
    bool isDefault = false;
    bool visible = true;
};

struct DialogTemplate {
    std::string title;
    int width = 0; // client size in pixels
    int height = 0;
    std::vector<DialogControl> controls;
    // its texts went to standard error already: closed unseen, it prints nothing more
    bool printed = false;
};

class Dialog {
public:
    explicit Dialog(const DialogTemplate& tpl) : m_tpl(tpl) {}

    bool SetItemText(int id, const std::string& text);
    std::string GetItemText(int id) const;
    bool ShowItem(int id, bool show);
    bool IsItemVisible(int id) const;
    void SetTitle(const std::string& title) { m_tpl.title = title; }
    const std::string& GetTitle() const { return m_tpl.title; }
    const DialogTemplate& GetTemplate() const { return m_tpl; }
    // The painted caption image for the active and the inactive state (null: a plain caption);
    // the stand-in keeps the pointers, the caller keeps the images alive while the dialog runs.
    void SetCaptionImages(const Pixmap* active, const Pixmap* inactive);
    bool IsActive() const { return m_active; }
    // WM_TIMER-like ticks to the handler every ms milliseconds.
    void SetTimer(std::uintptr_t id, unsigned int ms);
    void KillTimer(std::uintptr_t id);
    // Ends the modal loop with result.
    void End(std::intptr_t result);
    bool HasEnded() const { return m_ended; }
    std::intptr_t Result() const { return m_result; }
    // The whole dialog as painted last (frame, caption, client area).
    const Pixmap& GetPixels() const { return m_pixels; }
    // Where the caption and the client area lie in GetPixels.
    RECT CaptionRect() const;
    RECT ClientRect() const;
    // Paints the dialog into GetPixels.
    void Paint();
    // The control that a click at (x, y) of GetPixels hits (a visible button), or 0.
    int ButtonAt(int x, int y) const;
    // The id of the visible button whose text (with '&') is text, or 0.
    int ButtonByText(const std::string& text) const;
    int DefaultButton() const;

    // Frame border and caption height of the stand-in's dialogs in pixels.
    static constexpr int kBorder = 3;
    static constexpr int kCaptionHeight = 18;

    struct Timer {
        std::uintptr_t id;
        unsigned int ms;
        std::uint32_t due;
    };
    std::vector<Timer>& Timers() { return m_timers; }
    void SetActive(bool active) { m_active = active; }

private:
    DialogControl* Find(int id);
    const DialogControl* Find(int id) const;

    DialogTemplate m_tpl;
    Pixmap m_pixels;
    const Pixmap* m_captionActive = nullptr;
    const Pixmap* m_captionInactive = nullptr;
    std::vector<Timer> m_timers;
    bool m_ended = false;
    bool m_active = true;
    std::intptr_t m_result = 0;
};

// What a dialog does; the default closing answers IDCANCEL (2).
class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    virtual void OnInit(Dialog&) {}
    virtual void OnTimer(Dialog&, std::uintptr_t) {}
    virtual void OnCommand(Dialog&, int) {}
    virtual void OnClose(Dialog& dialog) { dialog.End(2); }
    virtual void OnActivate(Dialog&, bool) {}
};

// Shows the dialog modally until the handler ends it; returns the result. Without a usable
// display, or under the offscreen and dummy video drivers with no button to press set (nobody
// could answer), the dialog's texts go to standard error and it is closed as by its close box.
std::intptr_t RunModalDialog(const DialogTemplate& tpl, DialogHandler& handler);

// Presses the button with this text (with '&', e.g. "&End Task") in every dialog once it is
// painted; empty: none. When nothing is set here the environment's KORVAD_DIALOG_PRESS is used
// (for a helper or child process). Thread-safe.
void SetDialogAutoPress(const std::string& buttonText);
// Sees every dialog after its first painting and again before it closes. Thread-safe.
using DialogObserver = std::function<void(const Dialog&)>;
void SetDialogObserver(DialogObserver observer);

} // namespace win32
