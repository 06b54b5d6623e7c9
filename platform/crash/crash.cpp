/*
 * Catches fatal signals, hands the state at the fault to a registered filter and supplies what
 * that filter needs to describe the fault and write it out. SetCrashHandlerFilter installs
 * Handler, which fills a CrashContext and calls the filter; the description functions turn that
 * context into text, and ReportWriter or the file helpers store it. Text is built in fixed buffers
 * and written with plain system calls, because a crash can leave the heap locked or damaged.
 * Afterwards Handler puts the earlier signal action back and raises the signal again.
 */
#include "platform/crash/crash.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace crash {

// What the filter gets to see of one fault. info and uc point to data the kernel made for this
// signal delivery, so neither they nor the context may be used after the filter returns.
struct CrashContext {
    int signal;
    siginfo_t* info;
    ucontext_t* uc;
    void* frames[64];
    int count;
    int first; // index of the faulting instruction's frame
    // Position of the stack walk, mutable so that the walk can move on through the const pointer
    // the filter holds. There is one position per context, so two walks cannot be interleaved.
    mutable int next;
    bool nested;
};

namespace {

// The position in this array is also the index into g_previous; IndexOf links the two.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kNumSignals = sizeof(kSignals) / sizeof(kSignals[0]);

std::atomic<CrashFilter> g_filter{nullptr};
// Holds the actions found at installation and is meaningful only while g_installed is true.
struct sigaction g_previous[kNumSignals];
bool g_installed = false;
// Thread id of the first thread that faulted, 0 until then. It is not reset, since the process is
// expected to end.
std::atomic<pid_t> g_owner{0};
std::atomic<int> g_depth{0};
char g_programName[256] = "";
// A stack overflow leaves no room on the normal stack for a handler, so the handler runs on these
// 64 KiB.
alignas(16) char g_altStack[1 << 16];

// Copies at most size - 1 characters and ends with a null: "abcdef" into 4 bytes gives "abc". A
// null src gives an empty string, and size 0 writes nothing.
void CopyCut(char* dst, std::size_t size, const char* src) {
    if (!size) return;
    std::size_t i = 0;
    for (; src && src[i] && i + 1 < size; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

// Does its work once and then keeps the name. SetCrashHandlerFilter calls it early, so the name is
// already there when a fault comes.
void FillProgramName() {
    if (g_programName[0]) return;
    char path[1024];
    // readlink adds no terminating null, hence the byte kept free for it.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        CopyCut(g_programName, sizeof g_programName, "program");
        return;
    }
    path[n] = 0;
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/') base = p + 1;
    CopyCut(g_programName, sizeof g_programName, base);
}

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

int IndexOf(int sig) {
    for (int i = 0; i < kNumSignals; ++i)
        if (kSignals[i] == sig) return i;
    return -1;
}

// 0 means unknown, which is the answer on processors other than x86-64; GetFaultReason then leaves
// the address out.
std::uintptr_t InstructionPointer(const ucontext_t* uc) {
#if defined(__x86_64__)
    return uc ? static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]) : 0;
#else
    (void)uc;
    return 0;
#endif
}

void Handler(int sig, siginfo_t* info, void* ucv) {
    int saved = errno;
    pid_t self = gettid();
    // one report per process: a second faulting thread waits for the first to end the process;
    // a fault inside the filter itself runs the filter once more, marked as nested
    pid_t none = 0;
    // Two contexts, so that a fault inside the filter does not overwrite the one the interrupted
    // filter was reading. Being static, they also take no room on the signal stack.
    static CrashContext contexts[2];
    CrashContext* ctxp = &contexts[0];
    // On failure the exchange puts the present owner into none, which then tells a fault of this
    // same thread from one of another thread.
    if (!g_owner.compare_exchange_strong(none, self)) {
        if (none != self) {
            for (;;) {
                struct timespec ts = {1, 0};
                nanosleep(&ts, nullptr);
            }
        }
        // The first nested fault sees 0 and goes on to the second context. The next sees 1 and
        // ends the process at once, with 139 for SIGSEGV (128 + 11).
        if (g_depth.fetch_add(1) >= 1) _exit(128 + sig);
        ctxp = &contexts[1];
    }
    CrashContext& ctx = *ctxp;
    ctx.nested = ctxp != &contexts[0];
    ctx.signal = sig;
    ctx.info = info;
    ctx.uc = static_cast<ucontext_t*>(ucv);
    ctx.count = backtrace(ctx.frames, 64);
    ctx.first = 0;
    std::uintptr_t ip = InstructionPointer(ctx.uc);
    // The trace begins with the handler's own frames. If the interrupted instruction is found at
    // place 2, first becomes 2 and the report starts there; without a match first stays 0 and the
    // report shows the whole trace.
    for (int i = 0; i < ctx.count; ++i)
        if (reinterpret_cast<std::uintptr_t>(ctx.frames[i]) == ip) {
            ctx.first = i;
            break;
        }
    ctx.next = ctx.first;

    CrashFilter filter = g_filter.load();
    if (filter) filter(&ctx);

    // hand over to whoever was there before (or the default action) and let it end the process
    int idx = IndexOf(sig);
    // sa_handler may be read only when SA_SIGINFO is clear, because both kinds of handler can
    // share the same storage.
    if (idx >= 0 && !(g_previous[idx].sa_flags & SA_SIGINFO) && g_previous[idx].sa_handler == SIG_IGN)
        signal(sig, SIG_DFL); // an ignored fault would only come back
    else if (idx >= 0)
        sigaction(sig, &g_previous[idx], nullptr);
    else
        signal(sig, SIG_DFL);
    // Restored before raise, so that the earlier handler finds the errno of the interrupted code.
    // SA_NODEFER left the signal unblocked, so raise delivers it right here.
    errno = saved;
    raise(sig);
}

} // namespace

bool SetCrashHandlerFilter(CrashFilter filter) {
    FillProgramName();
    if (!filter) {
        // Cleared before the actions are restored: a fault in between still reaches Handler, which
        // then skips the filter and only hands over.
        g_filter.store(nullptr);
        if (g_installed) {
            for (int i = 0; i < kNumSignals; ++i)
                sigaction(kSignals[i], &g_previous[i], nullptr);
            g_installed = false;
        }
        return true;
    }
    // the unwinder loads its library on first use: do that now, not inside the handler
    void* warm[4];
    backtrace(warm, 4);

    // The alternate stack is set for the calling thread only, so call this on the thread whose
    // stack overflow is to be reported.
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ss.ss_flags = 0;
    sigaltstack(&ss, nullptr);

    g_filter.store(filter);
    // A later call only exchanges the filter. Installing again would store Handler in g_previous
    // as its own predecessor, and the hand-over would lead back to it.
    if (g_installed) return true;
    struct sigaction sa {};
    sa.sa_sigaction = Handler;
    sigemptyset(&sa.sa_mask);
    // SA_NODEFER: a fault inside the filter re-enters and ends the process instead of hanging
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    bool ok = true;
    // A signal that cannot be hooked does not stop the others; the result is then false, but the
    // rest are active and a null filter still restores them.
    for (int i = 0; i < kNumSignals; ++i)
        if (sigaction(kSignals[i], &sa, &g_previous[i]) != 0) ok = false;
    g_installed = true;
    return ok;
}

CrashFilter GetCrashHandlerFilter() {
    return g_filter.load();
}

// ---- LineBuffer -----------------------------------------------------------------------

LineBuffer& LineBuffer::Add(const char* s, std::size_t n) {
    // n is an upper limit, as a null character ends the copy earlier. Text that does not fit is
    // dropped, with one byte kept for the terminator.
    for (std::size_t i = 0; i < n && s[i] && len + 1 < sizeof text; ++i)
        text[len++] = s[i];
    text[len] = 0;
    return *this;
}

// The largest std::size_t stands for no limit, so only the terminator or a full buffer ends the
// copy.
LineBuffer& LineBuffer::Add(const char* s) {
    return Add(s ? s : "", static_cast<std::size_t>(-1));
}

LineBuffer& LineBuffer::Dec(long long v) {
    char tmp[24];
    int n = 0;
    // Negating as unsigned also works for the smallest long long, whose positive value does not
    // fit the signed type.
    unsigned long long u =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        tmp[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u && n < 22);
    if (v < 0) tmp[n++] = '-';
    // The digits come out last first: -42 is collected as '2', '4', '-' and turned round here.
    char out[24];
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return Add(out, static_cast<std::size_t>(n));
}

// digits is a least width, filled with zeros, and not a limit: 0x1f with 8 digits gives
// "0x0000001f", while a longer value keeps all its digits, up to 16.
LineBuffer& LineBuffer::Hex(std::uint64_t v, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    char tmp[20];
    int n = 0;
    do {
        tmp[n++] = kDigits[v & 15];
        v >>= 4;
    } while ((v || n < digits) && n < 16);
    char out[20] = {'0', 'x'};
    for (int i = 0; i < n; ++i)
        out[2 + i] = tmp[n - 1 - i];
    return Add(out, static_cast<std::size_t>(n + 2));
}

// ---- descriptions ---------------------------------------------------------------------

int GetSignalNumber(const CrashContext* c) {
    return c ? c->signal : 0;
}
bool IsNestedFault(const CrashContext* c) {
    return c && c->nested;
}

const char* GetShortName(const CrashContext* c) {
    if (!c) return "";
    // Without signal information the code is 0, which selects the general wording for SIGILL and
    // SIGFPE.
    int code = c->info ? c->info->si_code : 0;
    switch (c->signal) {
    case SIGSEGV:
        return "Access Violation";
    case SIGBUS:
        return "Page Fault";
    case SIGILL:
        return code == ILL_PRVOPC ? "Private Instruction" : "Illegal Opcode";
    case SIGFPE:
        return (code == FPE_INTDIV || code == FPE_FLTDIV) ? "Divide by Zero" : "Floating Point Exception";
    case SIGABRT:
        return "Abort";
    default:
        return "";
    }
}

// Builds one sentence in a local buffer and cuts it to size at the end, for instance: caused an
// access violation (SIGSEGV) at address 0x00401000 by attempting to "read" from address
// 0x00000000.
const char* GetFaultReason(const CrashContext* c, char* buf, std::size_t size) {
    LineBuffer b;
    if (!c) {
        CopyCut(buf, size, "");
        return buf;
    }
    int code = c->info ? c->info->si_code : 0;
    switch (c->signal) {
    case SIGSEGV:
        b.Add("caused an access violation");
        break;
    case SIGBUS:
        b.Add("caused a Page Fault");
        break;
    case SIGILL:
        b.Add(code == ILL_PRVOPC ? "attempted to execute a Priviledged Instruction"
                                 : "attempted to execute an Illegal Instruction");
        break;
    case SIGFPE:
        if (code == FPE_INTDIV)
            b.Add("performed a Divide by Zero");
        else if (code == FPE_FLTDIV)
            b.Add("performed a floating-point Divide by Zero");
        else
            b.Add("caused a floating-point exception");
        break;
    case SIGABRT:
        b.Add("was aborted");
        break;
    default:
        b.Add("received a fatal signal");
        break;
    }
    b.Add(" (").Add(SignalName(c->signal)).Add(")");
    std::uintptr_t ip = InstructionPointer(c->uc);
    if (ip) b.Add(" at address ").Hex(ip, 8);
    // For these two signals si_addr is the memory address that was accessed, so only they get this
    // part.
    if ((c->signal == SIGSEGV || c->signal == SIGBUS) && c->info) {
        bool write = false;
#if defined(__x86_64__)
        // page-fault error code: bit 1 set for a write
        if (c->uc) write = (c->uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#endif
        b.Add(" by attempting to ").Add(write ? "\"write\" to" : "\"read\" from").Add(" address ");
        b.Hex(reinterpret_cast<std::uintptr_t>(c->info->si_addr), 8);
    }
    b.Add(".");
    CopyCut(buf, size, b.text);
    return buf;
}

const char* GetRegisterString(const CrashContext* c, char* buf, std::size_t size) {
    LineBuffer b;
#if defined(__x86_64__)
    if (c && c->uc) {
        const greg_t* g = c->uc->uc_mcontext.gregs;
        struct {
            const char* name;
            int reg;
        } regs[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
                    {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"RIP", REG_RIP}};
        for (const auto& r : regs) {
            if (b.len) b.Add(" ");
            b.Add(r.name).Add("=").Hex(static_cast<std::uint64_t>(g[r.reg]), 16);
        }
    }
#endif
    if (!b.len) b.Add("registers not available");
    CopyCut(buf, size, b.text);
    return buf;
}

// Even when the result is false, out is set: zeros, accessWrite -1 for unknown, and the signal,
// code and access address if there is a context to take them from.
bool GetRegisters(const CrashContext* c, CrashRegisters& out) {
    std::memset(&out, 0, sizeof out);
    out.accessWrite = -1;
    if (!c) return false;
    out.signal = c->signal;
    out.code = c->info ? c->info->si_code : 0;
    if ((c->signal == SIGSEGV || c->signal == SIGBUS) && c->info)
        out.accessAddress = reinterpret_cast<std::uintptr_t>(c->info->si_addr);
#if defined(__x86_64__)
    if (!c->uc) return false;
    const greg_t* g = c->uc->uc_mcontext.gregs;
    out.rax = static_cast<std::uint64_t>(g[REG_RAX]);
    out.rbx = static_cast<std::uint64_t>(g[REG_RBX]);
    out.rcx = static_cast<std::uint64_t>(g[REG_RCX]);
    out.rdx = static_cast<std::uint64_t>(g[REG_RDX]);
    out.rsi = static_cast<std::uint64_t>(g[REG_RSI]);
    out.rdi = static_cast<std::uint64_t>(g[REG_RDI]);
    out.rbp = static_cast<std::uint64_t>(g[REG_RBP]);
    out.rsp = static_cast<std::uint64_t>(g[REG_RSP]);
    out.rip = static_cast<std::uint64_t>(g[REG_RIP]);
    // cs, gs, fs and ss share one word; the data segments are flat and not saved
    const std::uint64_t seg = static_cast<std::uint64_t>(g[REG_CSGSFS]);
    // Four 16-bit fields, lowest first: 0x002b000000000033 gives cs 0x33, gs 0, fs 0 and ss 0x2b.
    out.cs = static_cast<std::uint16_t>(seg & 0xFFFF);
    out.gs = static_cast<std::uint16_t>((seg >> 16) & 0xFFFF);
    out.fs = static_cast<std::uint16_t>((seg >> 32) & 0xFFFF);
    out.ss = static_cast<std::uint16_t>((seg >> 48) & 0xFFFF);
    if (c->signal == SIGSEGV || c->signal == SIGBUS) {
        out.accessWrite = (g[REG_ERR] & 2) != 0 ? 1 : 0;
        const std::uint64_t a = out.accessAddress;
        // A guess from distance: the address lies less than 4096 bytes above the stack pointer or
        // less than 1 MiB below it. An access 8 bytes below rsp counts; a null pointer does not,
        // as 0 plus 1 MiB stays below a usual stack address.
        out.stackOverflow = a < out.rsp + 4096 && a + (1u << 20) > out.rsp && c->signal == SIGSEGV;
    }
    return true;
#else
    return false;
#endif
}

namespace {

// Finds the mapping of an address in /proc/self/maps: module path and offset in the file.
bool FindModule(std::uintptr_t addr, char* path, std::size_t pathSize, std::uintptr_t* offset) {
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char chunk[4096];
    char line[1024];
    std::size_t ll = 0;
    bool found = false;
    // Moves p past the digits it reads and stops at the first other character, so the caller can
    // check the separator. It knows lower-case digits only, which is how the maps file prints
    // them.
    auto parseHex = [](const char*& p) {
        std::uintptr_t v = 0;
        for (;; ++p) {
            char ch = *p;
            int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
            if (d < 0) break;
            v = v * 16 + static_cast<std::uintptr_t>(d);
        }
        return v;
    };
    auto handle = [&](const char* l) {
        const char* p = l;
        std::uintptr_t lo = parseHex(p);
        if (*p != '-') return;
        ++p;
        std::uintptr_t hi = parseHex(p);
        // The end of a mapping is exclusive: an address equal to hi belongs to the next one.
        if (addr < lo || addr >= hi) return;
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p; // permissions
        while (*p == ' ')
            ++p;
        std::uintptr_t off = parseHex(p);
        for (int field = 0; field < 2; ++field) { // device, inode
            while (*p == ' ')
                ++p;
            while (*p && *p != ' ')
                ++p;
        }
        while (*p == ' ')
            ++p;
        // An anonymous mapping has no path; it still counts as found and is shown as "?".
        const char* name = *p ? p : "?";
        const char* base = name;
        for (const char* q = name; *q; ++q)
            if (*q == '/') base = q + 1;
        // The offset is that in the file, not in the mapping: address 0x1234 in a mapping from
        // 0x1000 with file offset 0x200 gives 0x434.
        CopyCut(path, pathSize, base);
        *offset = addr - lo + off;
        found = true;
    };
    ssize_t n;
    while (!found && (n = read(fd, chunk, sizeof chunk)) > 0) {
        for (ssize_t i = 0; i < n && !found; ++i) {
            // A line may be split between two reads, so it is gathered in line and handled at its
            // newline. Characters past 1023 are dropped, which can only shorten the path at the
            // end.
            if (chunk[i] == '\n') {
                line[ll] = 0;
                handle(line);
                ll = 0;
            } else if (ll + 1 < sizeof line) {
                line[ll++] = chunk[i];
            }
        }
    }
    close(fd);
    return found;
}

} // namespace

// Gives for instance "#0 game+0x1a2b [0x00401a2b]", or "?" in place of module and offset when no
// mapping holds the address. The maps file is read anew for each frame.
const char* FormatStackFrame(int index, void* address, char* buf, std::size_t size) {
    LineBuffer b;
    b.Add("#").Dec(index).Add(" ");
    char module[256];
    std::uintptr_t off = 0;
    auto addr = reinterpret_cast<std::uintptr_t>(address);
    if (FindModule(addr, module, sizeof module, &off))
        b.Add(module).Add("+").Hex(off);
    else
        b.Add("?");
    b.Add(" [").Hex(addr, 8).Add("]");
    CopyCut(buf, size, b.text);
    return buf;
}

const char* GetFirstStackTraceString(const CrashContext* c, char* buf, std::size_t size) {
    if (!c) return nullptr;
    // Starts the walk again at the faulting frame, so a filter may go through the trace more than
    // once.
    c->next = c->first;
    return GetNextStackTraceString(c, buf, size);
}

const char* GetNextStackTraceString(const CrashContext* c, char* buf, std::size_t size) {
    if (!c || c->next >= c->count) return nullptr;
    int i = c->next++;
    // Numbered from the faulting frame: with first 2, frame 2 is shown as #0 and frame 3 as #1.
    return FormatStackFrame(i - c->first, c->frames[i], buf, size);
}

void CaptureStackTrace(StackTrace& trace, int skip) {
    void* frames[80];
    int n = backtrace(frames, 80);
    // With skip 2 the first frame kept is 3; a negative skip counts as 0. The local array is
    // larger than the trace, so that skipped frames need not shorten a deep one.
    int from = 1 + (skip > 0 ? skip : 0); // frame 0 is this function
    trace.count = 0;
    for (int i = from; i < n && trace.count < 64; ++i)
        trace.frames[trace.count++] = frames[i];
}

const char* ProgramName() {
    FillProgramName();
    return g_programName;
}

// ---- ReportWriter ---------------------------------------------------------------------

bool ReportWriter::Open(const char* path, bool append) {
    // Lets a writer be opened again without leaking its earlier descriptor.
    Close();
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    m_fd = open(path, flags, 0644);
    m_owned = m_fd >= 0;
    return m_fd >= 0;
}

void ReportWriter::OpenStandardError() {
    Close();
    m_fd = 2;
    // Standard error belongs to the process, so Close only forgets it.
    m_owned = false;
}

void ReportWriter::Text(const char* s) {
    if (m_fd < 0 || !s) return;
    std::size_t n = std::strlen(s);
    // write may take only part of the text or be interrupted by a signal, so the rest is tried
    // again. Any other failure drops the remainder silently, and the report goes on.
    while (n > 0) {
        ssize_t w = write(m_fd, s, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

void ReportWriter::Line(const char* s) {
    Text(s);
    Text("\n");
}

void ReportWriter::Close() {
    if (m_owned && m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_owned = false;
}

void ReportWriter::Modules() {
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Line("(module list not available)");
        return;
    }
    char chunk[4096];
    char line[1024];
    std::size_t ll = 0;
    auto emit = [&](char* l) {
        // "start-end perms offset dev inode path": keep executable mappings of files
        char* perms = std::strchr(l, ' ');
        // perms points to the space before "r-xp", so the execute flag is at 3 and the offset
        // field starts at 6.
        if (!perms || perms[1] == 0 || perms[3] != 'x') return;
        // Looked up before the nulls are put in below, since the search could not get past them.
        char* path = std::strchr(l, '/');
        if (!path) return;
        *perms = 0;
        char* offset = perms + 6;
        char* offEnd = std::strchr(offset, ' ');
        if (offEnd) *offEnd = 0;
        // The line is now cut behind the address range, and the output reads "start-end offset
        // path".
        Text(l);
        Text(" ");
        Text(offset);
        Text(" ");
        Line(path);
    };
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n') {
                line[ll] = 0;
                emit(line);
                ll = 0;
            } else if (ll + 1 < sizeof line) {
                line[ll++] = chunk[i];
            }
        }
    }
    close(fd);
}

// Refuses a symbolic link as the last part of the path and gives a new file to its owner alone. An
// existing file is emptied but keeps its permissions. Returns -1 on failure.
int CreateHandOverFile(const char* path) {
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void WriteAll(int fd, const char* s, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

void CloseFile(int fd) { ::close(fd); }

void RemoveFile(const char* path) { ::unlink(path); }

unsigned long GetProcessId() { return static_cast<unsigned long>(::getpid()); }

// True means that the child was started and waited for, not that the program succeeded: a failed
// execv ends the child with 127, and the status is not passed on. The child leaves by _exit, so
// the parent's exit handlers and buffered output are not run twice. argv must end with a null
// pointer.
bool RunAndWait(const char* program, char* const argv[]) {
    pid_t child = ::fork();
    if (child == 0) {
        ::execv(program, argv);
        ::_exit(127);
    }
    if (child < 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

// Ends at once, without destructors, exit handlers or flushing of buffered streams.
void ExitNow(int code) { ::_exit(code); }

} // namespace crash
