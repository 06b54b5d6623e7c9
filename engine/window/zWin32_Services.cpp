// The window layer's services: allocator of last resort, version and debugger queries, trace,
// and the "Out of Memory" and "Application Error" dialogs.
#include "engine/window/zWin32.h"

#include "engine/window/zWin32_Dialogs.h"
#include "engine/base/zError.h"
#include "platform/win32/memstatus.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Serves out zero-filled memory blocks that carry their size in front, formats trace lines and KB
// figures, and runs two modal dialogs. When sysAlloc gets no memory it opens the out-of-memory
// dialog, whose retry button calls the same RawAlloc, and the process ends if no block comes back.
// Both dialogs pair a template of controls with a handler that fills them by id, and both handlers
// rely on zCWinDialogHandler for cursor and caption. The allocation hook is a plain global read on
// every allocation, while the last trace line is kept under a mutex.
zTWinAllocFunc g_alloc = nullptr;
std::mutex g_traceLock;
zSTRING g_lastTrace;

// Blocks carry their size in front, so a resize can zero what it adds.
constexpr std::size_t kHeader = 16;

// Returns null on failure and leaves the reaction to the caller. A hook set through
// winSetAllocFunc must return memory that std::free accepts, because sysFree hands it there.
void* RawAlloc(std::size_t bytes) {
    // Without this test a request near SIZE_MAX would wrap when the header is added and yield a
    // tiny block.
    if (bytes > SIZE_MAX - kHeader) return nullptr;
    void* p = g_alloc ? g_alloc(bytes + kHeader) : std::malloc(bytes + kHeader);
    if (!p) return nullptr;
    std::memset(p, 0, bytes + kHeader);
    // The header holds the caller's size, not the enlarged one: a request for 100 bytes takes 116
    // and stores 100. memcpy avoids any assumption about the type of the raw memory.
    std::memcpy(p, &bytes, sizeof bytes);
    return static_cast<char*>(p) + kHeader;
}

// Valid only for pointers that RawAlloc returned; with any other pointer the 16 bytes in front are
// not a header.
std::size_t SizeOf(void* block) {
    std::size_t n = 0;
    std::memcpy(&n, static_cast<char*>(block) - kHeader, sizeof n);
    return n;
}

std::string Format(const char* format, va_list args) {
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy, taken before that
    // call.
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format ? format : "", args);
    std::string out;
    // vsnprintf returns the full length without the terminator, so 511 characters still fit in the
    // buffer and 512 need the second pass. A negative result, a formatting error, falls through
    // both branches and gives an empty string.
    if (n >= static_cast<int>(sizeof small)) {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        out.assign(big.data(), static_cast<std::size_t>(n));
    } else if (n > 0) {
        out.assign(small, static_cast<std::size_t>(n));
    }
    va_end(copy);
    return out;
}

zSTRING Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
zSTRING Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = Format(format, args);
    va_end(args);
    return zSTRING(s.c_str());
}

} // namespace

// Never returns null: the caller gets a zeroed block or the process ends here.
void* sysAlloc(std::size_t bytes) {
    if (void* p = RawAlloc(bytes)) return p;
    if (void* p = winOutOfMemoryDialog(bytes)) return p;
    libExit();
    // _Exit runs no atexit handlers or static destructors and need not flush streams, so buffered
    // output is written out first.
    std::fflush(nullptr);
    std::_Exit(zEXIT_OUT_OF_MEMORY);
}

// Always moves to a new block, so pointers into the old one are invalid after success. A size of 0
// does not free: it gives a new block with no usable bytes.
void* sysReAlloc(void* block, std::size_t bytes) {
    if (!block) {
        void* p = RawAlloc(bytes);
        if (!p)
            sysHardExit("Could not resize memory block %08X to %u Kb (%u zBYTEs)\nError code %d", 0u,
                        static_cast<unsigned>((bytes + 512) / 1024), static_cast<unsigned>(bytes), 12);
        return p;
    }
    const std::size_t old = SizeOf(block);
    void* p = RawAlloc(bytes);
    if (!p) {
        // The old block is neither freed nor changed on this path. The sizes in the message are
        // rounded to the nearest KB, so 1535 bytes read as 1 and 1536 as 2.
        sysHardExit("Could not resize memory block %08X to %u Kb (%u zBYTEs)\nError code %d",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block)),
                    static_cast<unsigned>((bytes + 512) / 1024), static_cast<unsigned>(bytes), 12);
        return nullptr;
    }
    // Copies the smaller of the two sizes. Growing from 100 to 160 bytes copies 100, and the other
    // 60 are already zero from RawAlloc.
    std::memcpy(p, block, old < bytes ? old : bytes);
    sysFree(block);
    return p;
}

void sysFree(void* block) {
    if (block) std::free(static_cast<char*>(block) - kHeader);
}

// Passing null goes back to std::malloc. The pointer has no lock, so set it while no other thread
// allocates.
void winSetAllocFunc(zTWinAllocFunc func) {
    g_alloc = func;
}

zTWindowsVersionInformation GetWinVersion() {
    win32::OSVERSIONINFO v;
    win32::GetVersionEx(&v);
    zTWindowsVersionInformation info;
    if (v.platformId == win32::VER_PLATFORM_WIN32s) {
        info.versionCode = 9;
    } else if (v.platformId == win32::VER_PLATFORM_WIN32_WINDOWS) {
        // On this platform the minor version alone decides: 0 gives code 0, 90 gives 2 and
        // anything else, such as 10, gives 1.
        info.versionCode = v.minorVersion == 0 ? 0 : v.minorVersion == 90 ? 2 : 1;
    } else if (v.majorVersion == 3 || v.majorVersion == 4) {
        info.versionCode = 7;
    } else if (v.majorVersion == 5) {
        info.versionCode = 8;
    } else {
        info.versionCode = 10;
    }
    info.versionText =
        zSTRING(static_cast<int>(v.majorVersion)) + "." + zSTRING(static_cast<int>(v.minorVersion));
    // Windows 95, 98 and Me repeat the version number in the high word of the build number, so
    // only the low 16 bits are kept.
    info.build = static_cast<int>(v.buildNumber & 0xFFFF);
    return info;
}

bool sysGotDebugger() {
    return win32::IsDebuggerPresent();
}

// Replaces the previous line, so winGetLastTrace sees just the latest one. The lock is held while
// formatting too, which keeps the stored line whole when several threads trace.
void TRACE(const char* format, ...) {
    std::lock_guard<std::mutex> guard(g_traceLock);
    va_list args;
    va_start(args, format);
    std::string line = Format(format, args);
    va_end(args);
    line += "\r\n";
    g_lastTrace = zSTRING(line.c_str());
}

zSTRING winGetLastTrace() {
    std::lock_guard<std::mutex> guard(g_traceLock);
    return g_lastTrace;
}

void cfgFetchTopic(const char*) {}
int cfgSetBinary(const char*, const void*, int) {
    return 0;
}
int cfgGetBinary(const char*, void*, int) {
    return 0; // nothing is stored: the caller keeps its defaults
}

// Rounds to the nearest KB and groups the digits with dots: 1234567890 bytes become 1205633 KB and
// read "1.205.633".
zSTRING winFormatKB(long long bytes) {
    const bool negative = bytes < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
    // does not fit in the signed type.
    unsigned long long v =
        negative ? 0ULL - static_cast<unsigned long long>(bytes) : static_cast<unsigned long long>(bytes);
    v = (v + 512) / 1024;
    std::vector<unsigned> groups;
    // Groups are collected lowest first. The body runs at least once, so 0 still yields one group
    // and groups.back() is valid.
    do {
        groups.push_back(static_cast<unsigned>(v % 1000));
        v /= 1000;
    } while (v);
    std::string out = negative ? "-" : "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", groups.back());
    out += buf;
    for (std::size_t i = groups.size() - 1; i-- > 0;) {
        // Groups after the leading one are padded to three digits; otherwise 1005 KB would read
        // "1.5".
        std::snprintf(buf, sizeof buf, ".%03u", groups[i]);
        out += buf;
    }
    return zSTRING(out.c_str());
}

// ---- dialogs -------------------------------------------------------------------------------

void zCWinDialogHandler::OnInit(win32::Dialog& dialog) {
    // ShowCursor moves a counter by one per call and the cursor is visible from 0 up, so a state
    // of -2 takes two calls.
    while (winCursorShowState < 0)
        winCursorShowState = win32::ShowCursor(true);
    m_caption = CUSTOMCAPTION();
    m_caption.buttons = CC_BUTTON_CLOSE;
    ccDrawCaption(dialog, m_caption, true);
}

void zCWinDialogHandler::OnActivate(win32::Dialog& dialog, bool active) {
    // Activation can arrive before OnInit has set up the caption, and then there is nothing to
    // redraw.
    if (m_caption.rendered) ccDrawCaption(dialog, m_caption, active);
}

namespace {

using win32::ControlKind;
using win32::DialogControl;

// The four numbers are left, top, right and bottom edges, not a width and height. Controls that no
// handler addresses get id 0.
DialogControl Ctl(int id, ControlKind kind, const char* text, int l, int t, int r, int b, bool right = false,
                  bool def = false) {
    DialogControl c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    c.rect = RECT{l, t, r, b};
    c.rightAlign = right;
    c.isDefault = def;
    return c;
}

class OutOfMemoryHandler : public zCWinDialogHandler {
public:
    explicit OutOfMemoryHandler(std::size_t bytes) : m_bytes(bytes) {}
    // Stays null unless a retry succeeds; whoever ran the dialog then owns the block.
    void* block = nullptr;

    void OnInit(win32::Dialog& d) override {
        d.SetItemText(IDC_OOM_HEADLINE,
                      Printf("%s has run out of memory!\nCould not allocate %d KB memory block", APP_NAME,
                             static_cast<int>((m_bytes + 512) / 1024))
                          .ToStdString());
        d.SetItemText(IDC_OOM_REQUIRED, winFormatKB(static_cast<long long>(m_bytes)).ToStdString());
        d.SetTimer(0xCAFE, 250);
        // A handler that overrides OnInit has to call the base version itself, or the cursor and
        // caption are not set up.
        zCWinDialogHandler::OnInit(d);
        Update(d);
    }
    void OnTimer(win32::Dialog& d, std::uintptr_t) override { Update(d); }
    void OnCommand(win32::Dialog& d, int id) override {
        if (id == IDC_OOM_RETRY) {
            block = RawAlloc(m_bytes);
            // A failed retry leaves the dialog open, so the user can free more memory and press
            // the button again.
            if (block) d.End(1);
        } else if (id == IDC_CANCEL) {
            d.End(0);
        }
    }
    void OnClose(win32::Dialog& d) override { d.End(0); }

private:
    void Update(win32::Dialog& d) {
        win32::MemoryStatus s;
        win32::GlobalMemoryStatus(s);
        // Skips rewriting the fields while the reading is unchanged. m_shown forces the first
        // pass, when m_last holds no reading yet.
        if (m_shown && std::memcmp(&s, &m_last, sizeof s) == 0) return;
        m_shown = true;
        m_last = s;
        // The sum is taken in bytes and rounded once, so it can differ by one from the fields
        // above it: 600 and 600 bytes each show 1 KB, and their 1200 bytes also show 1.
        const long long free = static_cast<long long>(s.availPhys + s.availPageFile);
        d.SetItemText(IDC_OOM_PHYS, winFormatKB(static_cast<long long>(s.totalPhys)).ToStdString());
        d.SetItemText(IDC_OOM_PHYS_FREE, winFormatKB(static_cast<long long>(s.availPhys)).ToStdString());
        d.SetItemText(IDC_OOM_SWAP, winFormatKB(static_cast<long long>(s.totalPageFile)).ToStdString());
        d.SetItemText(IDC_OOM_SWAP_FREE, winFormatKB(static_cast<long long>(s.availPageFile)).ToStdString());
        d.SetItemText(IDC_OOM_FREE, winFormatKB(free).ToStdString());
        // Goes negative when the request exceeds what is free: 100 MB free against 150 MB required
        // shows "-51.200".
        d.SetItemText(IDC_OOM_DIFFERENCE, winFormatKB(free - static_cast<long long>(m_bytes)).ToStdString());
        d.SetItemText(IDC_OOM_LOAD, Printf("%u%%", s.memoryLoad).ToStdString());
    }
    std::size_t m_bytes;
    win32::MemoryStatus m_last;
    bool m_shown = false;
};

class ApplicationErrorHandler : public zCWinDialogHandler {
public:
    explicit ApplicationErrorHandler(const zSTRING& message) : m_message(message) {}
    void OnInit(win32::Dialog& d) override {
        d.SetItemText(IDC_APPERR_TEXT,
                      Printf("%s signaled the following internal error:\n\n%s", APP_NAME, m_message.ToChar())
                          .ToStdString());
        zCWinDialogHandler::OnInit(d);
    }
    void OnCommand(win32::Dialog& d, int id) override {
        if (id == IDC_QUIT) d.End(0);
    }
    void OnClose(win32::Dialog& d) override { d.End(0); }

private:
    zSTRING m_message;
};

} // namespace

// The left column is laid out as a sum: physical plus swap gives free memory, minus required, with
// the difference beside it. Fields start empty because the handler fills them by id.
win32::DialogTemplate winOutOfMemoryTemplate() {
    win32::DialogTemplate t;
    t.title = "Out of Memory";
    t.width = 340;
    t.height = 300;
    auto& c = t.controls;
    c.push_back(Ctl(IDC_OOM_HEADLINE, ControlKind::Label, "", 10, 8, 330, 30));
    c.push_back(
        Ctl(0, ControlKind::Label,
            "You can gain free memory by closing other running applications or freeing up more space on "
            "your Windows swap drive.",
            10, 36, 330, 66));
    c.push_back(Ctl(0, ControlKind::Group, "Available memory", 8, 72, 332, 160));
    c.push_back(Ctl(IDC_OOM_PHYS_FREE, ControlKind::Field, "", 16, 88, 110, 100, true));
    c.push_back(Ctl(0, ControlKind::Label, "KB Physical free", 116, 90, 230, 100));
    c.push_back(Ctl(0, ControlKind::Label, "+", 6, 106, 14, 116));
    c.push_back(Ctl(IDC_OOM_SWAP_FREE, ControlKind::Field, "", 16, 104, 110, 116, true));
    c.push_back(Ctl(0, ControlKind::Label, "KB Swap file free", 116, 106, 230, 116));
    c.push_back(Ctl(IDC_OOM_FREE, ControlKind::Field, "", 16, 120, 110, 132, true));
    c.push_back(Ctl(0, ControlKind::Label, "KB Free memory", 116, 122, 230, 132));
    c.push_back(Ctl(0, ControlKind::Label, "-", 6, 138, 14, 148));
    c.push_back(Ctl(IDC_OOM_REQUIRED, ControlKind::Field, "", 16, 136, 110, 148, true));
    c.push_back(Ctl(0, ControlKind::Label, "KB Required", 116, 138, 230, 148));
    c.push_back(Ctl(IDC_OOM_DIFFERENCE, ControlKind::Field, "", 236, 136, 326, 148, true));
    c.push_back(Ctl(0, ControlKind::Label, "KB Difference", 236, 122, 326, 132));
    c.push_back(Ctl(0, ControlKind::Group, "Memory status", 8, 166, 332, 230));
    c.push_back(Ctl(IDC_OOM_PHYS, ControlKind::Field, "", 16, 182, 110, 194, true));
    c.push_back(Ctl(0, ControlKind::Label, "KB Physical memory", 116, 184, 230, 194));
    c.push_back(Ctl(IDC_OOM_SWAP, ControlKind::Field, "", 16, 198, 110, 210, true));
    c.push_back(Ctl(0, ControlKind::Label, "KB Swap file", 116, 200, 230, 210));
    c.push_back(Ctl(0, ControlKind::Label, "Memory load", 236, 184, 326, 194));
    c.push_back(Ctl(IDC_OOM_LOAD, ControlKind::Field, "", 236, 198, 326, 210, true));
    c.push_back(Ctl(0, ControlKind::Label,
                    "You can make more memory available now and press the retry button.", 10, 238, 330, 262));
    c.push_back(Ctl(IDC_OOM_RETRY, ControlKind::Button, "&Retry", 90, 270, 170, 292, false, true));
    c.push_back(Ctl(IDC_CANCEL, ControlKind::Button, "&Cancel", 180, 270, 260, 292));
    return t;
}

win32::DialogTemplate winApplicationErrorTemplate() {
    win32::DialogTemplate t;
    t.title = "Application Error";
    t.width = 340;
    t.height = 170;
    t.controls.push_back(Ctl(IDC_APPERR_BAR, ControlKind::Bar, "Fatal Application Error", 0, 0, 340, 30));
    t.controls.push_back(Ctl(IDC_APPERR_TEXT, ControlKind::Label, "", 10, 40, 330, 130));
    t.controls.push_back(Ctl(IDC_QUIT, ControlKind::Button, "&Quit", 130, 140, 210, 162, false, true));
    return t;
}

// Ignores the dialog's result code and goes by the handler's block, so cancelling or closing
// returns null.
void* winOutOfMemoryDialog(std::size_t bytes) {
    OutOfMemoryHandler h(bytes);
    win32::RunModalDialog(winOutOfMemoryTemplate(), h);
    return h.block;
}

// Blocks until the user quits or closes the dialog, then returns; ending the process is left to
// the caller.
void winApplicationErrorDialog(const zSTRING& message) {
    ApplicationErrorHandler h(message);
    win32::RunModalDialog(winApplicationErrorTemplate(), h);
}
