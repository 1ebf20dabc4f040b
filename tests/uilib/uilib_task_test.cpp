// The one path from workers to the UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ui_automation.h"
#include "ui_task.h"

namespace {

// Counts the tasks freed, run or not.
struct Tracked {
    static std::atomic<int> alive;
    Tracked() { ++alive; }
    Tracked(const Tracked&) { ++alive; }
    ~Tracked() { --alive; }
};
std::atomic<int> Tracked::alive{0};

class UiTaskTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(UiTaskInit()); }
    void TearDown() override { UiTaskShutdown(); }
};

TEST_F(UiTaskTest, WorkerTasksRunOnTheUiThreadInOrder) {
    const DWORD ui = GetCurrentThreadId();
    std::vector<int> order;
    std::vector<DWORD> threads;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            UiTaskPost([&, i] {
                order.push_back(i);
                threads.push_back(GetCurrentThreadId());
            });
    });
    worker.join();
    UiTaskRunPending();   // every task was queued before the join
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    for (DWORD t : threads) EXPECT_EQ(t, ui);
}

TEST_F(UiTaskTest, TaskFromTheUiThreadRunsAtOnce) {
    bool ran = false;
    EXPECT_TRUE(UiTaskPost([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST_F(UiTaskTest, SendWaitsForTheUiThreadsAnswer) {
    int answer = 0;
    std::atomic<bool> sent{false};
    std::thread worker([&] { sent = UiTaskSend([&] { answer = 42; }); });
    // The sent task runs while this thread pumps; bounded, and the worker is
    // joined before anything is asserted.
    for (int i = 0; i < 1000 && !sent; ++i) UiPumpMessages(5);
    const bool answered = sent;
    if (!answered) UiTaskShutdown();   // lets a worker still waiting go
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, 42);
}

TEST_F(UiTaskTest, TasksOfAnOwnerThatWentAreDroppedAndFreed) {
    auto owner = std::make_unique<CUiTaskOwner>();
    UiTaskOwnerRef ref = owner->Ref();
    int ran = 0;
    std::thread([&, ref] {
        Tracked tracked;
        UiTaskPost(ref, [&ran, tracked] { ++ran; });
    }).join();
    owner.reset();
    bool sendRan = true;
    std::thread([&, ref] { sendRan = UiTaskSend(ref, [&] { ++ran; }); }).join();
    UiTaskRunPending();   // the dropped post is still queued: it runs nothing and is freed
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(sendRan);
    EXPECT_EQ(Tracked::alive, 0);
}

// A task still queued at shutdown was leaked with its payload.
TEST_F(UiTaskTest, ShutdownFreesQueuedTasksAndDropsLaterOnes) {
    int ran = 0;
    std::thread([&] {
        Tracked tracked;
        for (int i = 0; i < 10; ++i) UiTaskPost([&ran, tracked] { ++ran; });
    }).join();
    EXPECT_EQ(Tracked::alive, 10);
    UiTaskShutdown();
    EXPECT_EQ(Tracked::alive, 0);
    bool posted = true;
    std::thread([&] {
        Tracked tracked;
        posted = UiTaskPost([&ran, tracked] { ++ran; });
    }).join();
    EXPECT_FALSE(posted);
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_EQ(ran, 0);
}

}  // namespace
