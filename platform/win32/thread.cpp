/*
 * Runs a body on a std::thread and offers the id, name and sleep calls for the calling thread.
 * Start launches a lambda that names its thread, runs the body and clears the running flag; Join,
 * which the destructor also calls, waits for it. A body that has returned still has to be joined
 * before Start accepts another.
 */
#include "platform/win32/thread.h"

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace win32 {

struct Thread::Impl {
    std::thread thread;
    std::atomic<bool> running{false};
};

Thread::Thread() : m(std::make_unique<Impl>()) {}

Thread::~Thread() {
    Join();
}

bool Thread::Start(std::function<void()> body, const char* name) {
    if (m->thread.joinable()) return false;
    std::string threadName = name ? name : "";
    // Set before the thread exists; set afterwards, it could overwrite the false of a body that
    // had already returned.
    m->running = true;
    try {
        m->thread = std::thread([this, body = std::move(body), threadName] {
            if (!threadName.empty()) SetCurrentThreadName(threadName.c_str());
            body();
            m->running = false;
        });
    } catch (const std::system_error&) {
        m->running = false;
        return false;
    }
    return true;
}

void Thread::Join() {
    // A thread cannot join itself, so a call from within the body returns at once.
    if (m->thread.joinable() && m->thread.get_id() != std::this_thread::get_id()) m->thread.join();
}

bool Thread::IsRunning() const {
    return m->running;
}

std::uint64_t GetCurrentThreadId() {
    return static_cast<std::uint64_t>(gettid());
}

void SetCurrentThreadName(const char* name) {
    // pthread_setname_np refuses names over 15 characters, and the zeroed buffer keeps a cut name
    // terminated.
    char cut[16] = {};
    for (int i = 0; i < 15 && name && name[i]; ++i)
        cut[i] = name[i];
    pthread_setname_np(pthread_self(), cut);
}

void Sleep(std::uint32_t ms) {
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace win32
