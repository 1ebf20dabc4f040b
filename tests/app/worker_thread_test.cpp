/*
 * Starts a CWorkerThread whose function blocks on an event and returns 7. It checks that the
 * object is not auto-deleted and reports not ended until the event is set. After Wait it still
 * exposes m_hThread for the exit code, and the test deletes it.
 */
#include <gtest/gtest.h>

#include "framework/worker_thread.h"

namespace {

UINT WaitForEvent(LPVOID param) {
    WaitForSingleObject((HANDLE)param, INFINITE);
    return 7;
}

TEST(WorkerThread, ObjectOutlivesItsThreadAndAZeroWaitTellsTheState) {
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CWorkerThread* worker = CWorkerThread::Start(&WaitForEvent, release);
    ASSERT_NE(worker, nullptr);
    EXPECT_FALSE(worker->m_bAutoDelete);
    EXPECT_FALSE(worker->HasEnded());

    SetEvent(release);
    ASSERT_TRUE(worker->Wait(10000));
    EXPECT_TRUE(worker->HasEnded()) << "the object is still there after the thread ended";
    DWORD exitCode = 0;
    GetExitCodeThread(worker->m_hThread, &exitCode);
    EXPECT_EQ(exitCode, 7u);
    delete worker;
    CloseHandle(release);
}

}  // namespace
