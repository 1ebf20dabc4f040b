/*
 * Starts a thread on a heap object that Entry reads for the procedure and parameter. The object
 * keeps the thread handle for waits until the owner deletes it, which also closes the handle.
 */
#include "worker_thread.h"

CWorkerThread::~CWorkerThread() {
    if (m_hThread) CloseHandle(m_hThread);
}

DWORD WINAPI CWorkerThread::Entry(LPVOID self) {
    auto* thread = static_cast<CWorkerThread*>(self);
    UINT result = thread->m_pfnProc(thread->m_pParam);
    if (thread->m_bAutoDelete) delete thread;
    return result;
}

CWorkerThread* CWorkerThread::Start(ThreadProc proc, LPVOID param) {
    auto* thread = new CWorkerThread(proc, param);
    // The thread is created suspended so that automatic deletion is off before Entry runs;
    // otherwise Entry could delete the object that Start returns.
    thread->m_hThread = CreateThread(nullptr, 0, &Entry, thread, CREATE_SUSPENDED, &thread->m_nThreadID);
    if (!thread->m_hThread) {
        delete thread;
        return nullptr;
    }
    thread->m_bAutoDelete = false;
    ResumeThread(thread->m_hThread);
    return thread;
}

bool CWorkerThread::HasEnded() const {
    // A zero wait; false as well when there is no handle.
    return Wait(0);
}

bool CWorkerThread::Wait(DWORD timeoutMs) const {
    return m_hThread && WaitForSingleObject(m_hThread, timeoutMs) == WAIT_OBJECT_0;
}
