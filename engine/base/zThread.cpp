/*
 * Builds a timed lock and a restartable thread on the win32 wrappers, with ending a thread being
 * cooperative: EndThread raises the termination flag and then blocks until ThreadProc returns by
 * itself.
 */
#include "engine/base/zThread.h"

#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

zCCriticalSection::zCCriticalSection() : m_cs(std::make_unique<win32::CriticalSection>()) {}

zCCriticalSection::~zCCriticalSection() = default;

bool zCCriticalSection::Lock(int timeoutMs) {
    return m_cs->Enter(timeoutMs < 0 ? -1 : timeoutMs);
}

void zCCriticalSection::Unlock() {
    m_cs->Leave();
}

zCThread::zCThread() : m_thread(std::make_unique<win32::Thread>()) {}

zCThread::~zCThread() {
    // a derived class should have ended the thread; the body must not outlive it
    SetTerminationRequested(true);
    m_thread->Join();
}

bool zCThread::BeginThread() {
    if (m_thread->IsRunning()) return false;
    m_thread->Join(); // a finished run
    // Must be cleared before the start, or the new ThreadProc would see the request left by an
    // earlier EndThread.
    m_terminate.store(false);
    return m_thread->Start([this] { m_exitCode.store(ThreadProc()); }, GetThreadName());
}

void zCThread::EndThread() {
    SetTerminationRequested(true);
    m_thread->Join();
}

bool zCThread::IsThreadRunning() const {
    return m_thread->IsRunning();
}

void zCThread::SleepThread(unsigned int ms) {
    win32::Sleep(ms);
}
