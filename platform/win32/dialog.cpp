// Modal dialogs painted in software and shown in an SDL window of their own.
#include "platform/win32/dialog.h"

#include "platform/win32/msgbox.h"
#include "platform/win32/msgpump.h"
#include "platform/win32/thread.h"
#include "platform/win32/timer.h"
#include "platform/win32/window_sdl.h"

#include <SDL.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace win32 {
namespace {

constexpr std::uint32_t kFace = 0xC0C0C0;
constexpr std::uint32_t kText = 0x000000;
constexpr std::uint32_t kCaptionPlain = 0x000080;
constexpr std::uint32_t kBarFace = 0x202040;

std::mutex g_lock;
std::string g_autoPress;
bool g_autoPressSet = false;
DialogObserver g_observer;

std::string AutoPress() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_autoPressSet) return g_autoPress;
    const char* env = std::getenv("KORVAD_DIALOG_PRESS");
    return env ? env : "";
}

void Observe(const Dialog& d) {
    DialogObserver o;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        o = g_observer;
    }
    if (o) o(d);
}

bool NobodyCanAnswer() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void PrintDialog(const Dialog& d) {
    if (d.GetTemplate().printed) return;
    std::fprintf(stderr, "[%s]\n", d.GetTitle().c_str());
    for (const DialogControl& c : d.GetTemplate().controls)
        if (c.visible && !c.text.empty() && c.kind != ControlKind::Button)
            std::fprintf(stderr, "%s\n", c.text.c_str());
    std::fflush(stderr);
}

void PaintControl(Pixmap& p, const DialogControl& c, int ox, int oy) {
    RECT r{c.rect.left + ox, c.rect.top + oy, c.rect.right + ox, c.rect.bottom + oy};
    switch (c.kind) {
    case ControlKind::Label:
    case ControlKind::Field: {
        int x0 = r.left, width = r.right - r.left;
        if (c.kind == ControlKind::Field) {
            p.Fill(r, 0xFFFFFF);
            p.Edge(r, false);
            x0 += 3;
            width -= 6;
        }
        int y = r.top + (c.kind == ControlKind::Field ? 3 : 0);
        for (const std::string& line : WrapText(c.text, width, c.kind == ControlKind::Label)) {
            if (y + TextHeight() > r.bottom) break;
            int x =
                c.rightAlign ? r.left + width - TextWidth(line, 1, false, c.kind == ControlKind::Label) : x0;
            if (c.rightAlign && c.kind == ControlKind::Field) x -= 0;
            DrawText(p, x, y, line, kText, 1, false, c.kind == ControlKind::Label);
            y += kDialogLineHeight;
        }
        break;
    }
    case ControlKind::Button: {
        p.Fill(r, kFace);
        p.Edge(r, true);
        if (c.isDefault) p.Frame(r, 0x000000);
        int w = TextWidth(c.text, 1, false, true);
        DrawText(p, r.left + (r.right - r.left - w) / 2, r.top + (r.bottom - r.top - 7) / 2, c.text, kText, 1,
                 false, true);
        break;
    }
    case ControlKind::Group: {
        RECT f{r.left, r.top + 4, r.right, r.bottom};
        p.Frame(f, 0x808080);
        int w = TextWidth(c.text, 1, false, true);
        p.Fill(RECT{r.left + 6, r.top, r.left + 10 + w, r.top + 9}, kFace);
        DrawText(p, r.left + 8, r.top + 1, c.text, kText, 1, false, true);
        break;
    }
    case ControlKind::Bar: {
        p.Fill(r, kBarFace);
        int scale = (r.bottom - r.top) >= 18 ? 2 : 1;
        int w = TextWidth(c.text, scale, true);
        DrawText(p, r.left + (r.right - r.left - w) / 2, r.top + (r.bottom - r.top - TextHeight(scale)) / 2,
                 c.text, 0xFFFFFF, scale, true);
        break;
    }
    }
}

} // namespace

DialogControl* Dialog::Find(int id) {
    for (DialogControl& c : m_tpl.controls)
        if (c.id == id && id != 0) return &c;
    return nullptr;
}

const DialogControl* Dialog::Find(int id) const {
    for (const DialogControl& c : m_tpl.controls)
        if (c.id == id && id != 0) return &c;
    return nullptr;
}

bool Dialog::SetItemText(int id, const std::string& text) {
    DialogControl* c = Find(id);
    if (!c) return false;
    c->text = text;
    return true;
}

std::string Dialog::GetItemText(int id) const {
    const DialogControl* c = Find(id);
    return c ? c->text : std::string();
}

bool Dialog::ShowItem(int id, bool show) {
    DialogControl* c = Find(id);
    if (!c) return false;
    c->visible = show;
    return true;
}

bool Dialog::IsItemVisible(int id) const {
    const DialogControl* c = Find(id);
    return c && c->visible;
}

void Dialog::SetCaptionImages(const Pixmap* active, const Pixmap* inactive) {
    m_captionActive = active;
    m_captionInactive = inactive;
}

void Dialog::SetTimer(std::uintptr_t id, unsigned int ms) {
    KillTimer(id);
    m_timers.push_back(Timer{id, ms, timeGetTime() + ms});
}

void Dialog::KillTimer(std::uintptr_t id) {
    for (std::size_t i = 0; i < m_timers.size(); ++i)
        if (m_timers[i].id == id) {
            m_timers.erase(m_timers.begin() + static_cast<long>(i));
            return;
        }
}

void Dialog::End(std::intptr_t result) {
    if (m_ended) return;
    m_ended = true;
    m_result = result;
}

RECT Dialog::CaptionRect() const {
    return RECT{kBorder, kBorder, kBorder * 2 + m_tpl.width - kBorder, kBorder + kCaptionHeight};
}

RECT Dialog::ClientRect() const {
    return RECT{kBorder, kBorder + kCaptionHeight, kBorder + m_tpl.width,
                kBorder + kCaptionHeight + m_tpl.height};
}

void Dialog::Paint() {
    const int w = m_tpl.width + 2 * kBorder, h = m_tpl.height + kCaptionHeight + 2 * kBorder;
    m_pixels.Resize(w, h, kFace);
    m_pixels.Edge(RECT{0, 0, w, h}, true);
    RECT cap = CaptionRect();
    const Pixmap* image = m_active ? m_captionActive : m_captionInactive;
    if (image && image->width > 0) {
        m_pixels.Blit(*image, cap.left, cap.top);
    } else {
        m_pixels.Fill(cap, m_active ? kCaptionPlain : 0x808080);
        DrawText(m_pixels, cap.left + 4, cap.top + 5, m_tpl.title, 0xFFFFFF);
    }
    RECT client = ClientRect();
    for (const DialogControl& c : m_tpl.controls)
        if (c.visible) PaintControl(m_pixels, c, client.left, client.top);
}

int Dialog::ButtonAt(int x, int y) const {
    RECT client = ClientRect();
    for (const DialogControl& c : m_tpl.controls)
        if (c.visible && c.kind == ControlKind::Button && x >= c.rect.left + client.left &&
            x < c.rect.right + client.left && y >= c.rect.top + client.top && y < c.rect.bottom + client.top)
            return c.id;
    return 0;
}

int Dialog::ButtonByText(const std::string& text) const {
    for (const DialogControl& c : m_tpl.controls)
        if (c.visible && c.kind == ControlKind::Button && c.text == text) return c.id;
    return 0;
}

int Dialog::DefaultButton() const {
    for (const DialogControl& c : m_tpl.controls)
        if (c.visible && c.kind == ControlKind::Button && c.isDefault) return c.id;
    return 0;
}

namespace {

void Present(SDL_Window* window, const Pixmap& p) {
    if (!window) return;
    // a software-painted dialog needs no GPU texture behind its surface
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    if (SDL_ConvertPixels(p.width, p.height, SDL_PIXELFORMAT_RGB888, p.pixels.data(), p.width * 4,
                          surface->format->format, surface->pixels, surface->pitch) == 0)
        SDL_UpdateWindowSurface(window);
}

int MnemonicButton(const Dialog& d, SDL_Keycode key) {
    for (const DialogControl& c : d.GetTemplate().controls) {
        if (!c.visible || c.kind != ControlKind::Button) continue;
        std::size_t amp = c.text.find('&');
        if (amp != std::string::npos && amp + 1 < c.text.size() &&
            std::tolower(static_cast<unsigned char>(c.text[amp + 1])) == static_cast<int>(key))
            return c.id;
    }
    return 0;
}

} // namespace

std::intptr_t RunModalDialog(const DialogTemplate& tpl, DialogHandler& handler) {
    Dialog d(tpl);
    handler.OnInit(d);
    if (d.HasEnded()) return d.Result();
    d.Paint();
    Observe(d);
    const std::string press = AutoPress();

    SDL_Window* window = nullptr;
    const bool video = EnsureSdlVideo();
    if (video)
        window = SDL_CreateWindow(d.GetTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  d.GetPixels().width, d.GetPixels().height, SDL_WINDOW_SHOWN);
    if (!window && press.empty()) {
        PrintDialog(d);
        handler.OnClose(d);
        if (!d.HasEnded()) d.End(IDCANCEL);
        return d.Result();
    }
    // nobody can press a button on a display no one sees
    const bool answerless = NobodyCanAnswer();
    if (window) {
        SDL_RaiseWindow(window);
        Present(window, d.GetPixels());
    }
    const std::uint32_t id = window ? SDL_GetWindowID(window) : 0;
    bool pressed = false;
    while (!d.HasEnded()) {
        if (!press.empty() && !pressed) {
            pressed = true;
            int button = d.ButtonByText(press);
            if (button) {
                Observe(d);
                handler.OnCommand(d, button);
                continue;
            }
        }
        if (answerless) {
            PrintDialog(d);
            Observe(d);
            handler.OnClose(d);
            if (!d.HasEnded()) d.End(IDCANCEL);
            break;
        }
        SDL_Event e;
        while (window && !d.HasEnded() && SDL_PollEvent(&e)) {
            if (e.type == SDL_MOUSEBUTTONUP && e.button.windowID == id &&
                e.button.button == SDL_BUTTON_LEFT) {
                if (int b = d.ButtonAt(e.button.x, e.button.y)) handler.OnCommand(d, b);
            } else if (e.type == SDL_KEYDOWN && e.key.windowID == id) {
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                    if (int b = d.DefaultButton()) handler.OnCommand(d, b);
                } else if (e.key.keysym.sym == SDLK_ESCAPE) {
                    handler.OnClose(d);
                } else if (int b = MnemonicButton(d, e.key.keysym.sym)) {
                    handler.OnCommand(d, b);
                }
            } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == id) {
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) handler.OnClose(d);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    d.SetActive(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                    handler.OnActivate(d, d.IsActive());
                }
            } else if (e.type == SDL_QUIT) {
                // the program is asked to end: the dialog closes, the request stays for the program
                RaiseQuitRequest();
                handler.OnClose(d);
            }
        }
        const std::uint32_t now = timeGetTime();
        for (std::size_t i = 0; i < d.Timers().size() && !d.HasEnded(); ++i) {
            Dialog::Timer& t = d.Timers()[i];
            if (static_cast<std::int32_t>(now - t.due) >= 0) {
                t.due = now + t.ms;
                handler.OnTimer(d, t.id);
            }
        }
        if (d.HasEnded()) break;
        d.Paint();
        Present(window, d.GetPixels());
        Sleep(10);
    }
    d.Paint();
    Observe(d);
    if (window) SDL_DestroyWindow(window);
    return d.Result();
}

void SetDialogAutoPress(const std::string& buttonText) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_autoPress = buttonText;
    g_autoPressSet = !buttonText.empty();
}

void SetDialogObserver(DialogObserver observer) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_observer = std::move(observer);
}

} // namespace win32
