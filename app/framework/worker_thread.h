#pragma once
// A worker thread object that outlives its thread: created suspended,
// automatic deletion off, then resumed. Its owner may test the thread with a
// zero wait, terminate it, and delete the object itself.
#include <windows.h>

class CWorkerThread {
public:
    using ThreadProc = UINT (*)(LPVOID param);

    ~CWorkerThread();

    // Starts proc(param) on a new thread; nullptr when the thread cannot be
    // created (the caller keeps ownership of param then).
    static CWorkerThread* Start(ThreadProc proc, LPVOID param);

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    bool m_bAutoDelete = true;

    // True once the thread has ended (a zero wait succeeds).
    bool HasEnded() const;
    // Blocks until the thread ends or timeoutMs passes; true when it ended.
    bool Wait(DWORD timeoutMs) const;

private:
    CWorkerThread(ThreadProc proc, LPVOID param) : m_pfnProc(proc), m_pParam(param) {}
    static DWORD WINAPI Entry(LPVOID self);
    ThreadProc m_pfnProc;
    LPVOID m_pParam;
};
