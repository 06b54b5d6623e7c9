#pragma once
// Threads and locks: zCCriticalSection (a recursive lock with a time limit) and zCThread (a
// thread object whose ThreadProc runs on its own thread: the resource loader, the splash).

#include <atomic>
#include <memory>

namespace win32 {
class CriticalSection;
class Thread;
} // namespace win32

class zCCriticalSection {
public:
    zCCriticalSection();
    virtual ~zCCriticalSection();
    zCCriticalSection(const zCCriticalSection&) = delete;
    zCCriticalSection& operator=(const zCCriticalSection&) = delete;

    // Waits at most timeoutMs (-1: without limit); true when the lock is held. The holder may
    // lock again and unlocks as often.
    bool Lock(int timeoutMs = -1);
    void Unlock();

private:
    std::unique_ptr<win32::CriticalSection> m_cs;
};

// Holds a critical section for a scope.
class zCCriticalSectionLock {
public:
    explicit zCCriticalSectionLock(zCCriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
    ~zCCriticalSectionLock() { m_cs.Unlock(); }
    zCCriticalSectionLock(const zCCriticalSectionLock&) = delete;
    zCCriticalSectionLock& operator=(const zCCriticalSectionLock&) = delete;

private:
    zCCriticalSection& m_cs;
};

class zCThread {
public:
    zCThread();
    // Ends the thread (EndThread) first.
    virtual ~zCThread();
    zCThread(const zCThread&) = delete;
    zCThread& operator=(const zCThread&) = delete;

    // Starts ThreadProc on a new thread; false when it runs already or cannot start.
    virtual bool BeginThread();
    // Asks the thread to end and waits for it. Not from the thread itself.
    virtual void EndThread();
    bool IsThreadRunning() const;
    // Set by EndThread; ThreadProc polls it.
    bool GetTerminationRequested() const { return m_terminate.load(); }
    void SetTerminationRequested(bool on) { m_terminate.store(on); }

    // Gives up the processor for ms milliseconds (on the calling thread).
    static void SleepThread(unsigned int ms);

protected:
    // The thread's work; returns when done or when termination is requested. Its result is
    // kept for GetExitCode.
    virtual unsigned int ThreadProc() = 0;
    // The name the thread shows in debuggers.
    virtual const char* GetThreadName() const { return "zCThread"; }

public:
    unsigned int GetExitCode() const { return m_exitCode; }

private:
    std::unique_ptr<win32::Thread> m_thread;
    std::atomic<bool> m_terminate{false};
    std::atomic<unsigned int> m_exitCode{0};
};
