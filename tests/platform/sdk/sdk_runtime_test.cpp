#include "platform/sdk/sdk_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/test_world.h"

// Work starts at once on the worker; its result arrives on the engine clock, not the wall clock,
// so a headless run at any speed sees it in the same frame.
TEST(SdkRuntime, AsyncResultArrivesOnTheEngineClockOnTheWorkerThread) {
    for (int run = 0; run < 2; ++run) {
        TestWorld world;
        auto& rt = SdkRuntime::Get();
        const auto mainId = std::this_thread::get_id();
        std::thread::id workId, arriveId, mainContId;
        int arrivedFrame = -1, mainFrame = -1;
        SdkTask<int> task;
        task.ContinueWithOnMainThread([&](SdkTask<int> t) {
            mainContId = std::this_thread::get_id();
            mainFrame = Time::frameCount;
            EXPECT_EQ(t.Result(), 42);
        });
        rt.Async(
            0.51, [&] { workId = std::this_thread::get_id(); },
            [&, task]() mutable {
                arriveId = std::this_thread::get_id();
                arrivedFrame = Time::frameCount;
                task.Complete(42);
            });
        world.Step(30);  // 0.5 s
        EXPECT_EQ(arrivedFrame, -1);
        EXPECT_FALSE(task.IsCompleted());
        // The work runs on a thread of its own; a loaded machine may not have run it yet. Once it is
        // done, the result must arrive at the frame that reaches its due time.
        std::atomic<bool> ran{false};
        SdkRuntime::Get().Async(0, [&ran] { ran = true; }, {});
        for (int i = 0; i < 20000 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world.Step(1);
        EXPECT_EQ(arrivedFrame, 31) << "due at 0.51 s: the first frame whose clock reaches it";
        EXPECT_TRUE(task.IsCompleted());
        EXPECT_NE(workId, mainId);
        EXPECT_NE(arriveId, mainId);
        EXPECT_EQ(mainContId, mainId);
        EXPECT_EQ(mainFrame, 31);
    }
}

TEST(SdkRuntime, ContinuationAddedAfterCompletionStillRunsWhereAsked) {
    TestWorld world;
    SdkRuntime::Get();
    SdkTask<int> task;
    task.Complete(7);
    bool onWorker = false, onMain = false;
    const auto mainId = std::this_thread::get_id();
    task.ContinueWith([&](SdkTask<int>) { onWorker = std::this_thread::get_id() != mainId; });
    task.ContinueWithOnMainThread([&](SdkTask<int>) { onMain = std::this_thread::get_id() == mainId; });
    EXPECT_FALSE(onWorker || onMain) << "never inside the call that adds it";
    world.Step(1);
    EXPECT_TRUE(onWorker);
    EXPECT_TRUE(onMain);
}

TEST(SdkRuntime, TimersRunInDueOrderAndPostedCallsOnTheNextFrame) {
    TestWorld world;
    auto& rt = SdkRuntime::Get();
    std::vector<std::string> order;
    rt.After(0.2, [&] { order.push_back("b"); });
    rt.After(0.1, [&] { order.push_back("a"); });
    rt.After(0.2, [&] { order.push_back("c"); });
    rt.Post([&] { order.push_back("posted"); });
    EXPECT_TRUE(order.empty());
    world.Step(1);
    EXPECT_EQ(order, std::vector<std::string>{"posted"});
    world.Advance(0.25);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "a", "b", "c"}));
}

TEST(SdkRuntime, EngineResetDropsPendingWorkWithoutRunningIt) {
    bool arrived = false;
    {
        TestWorld world;
        SdkRuntime::Get().Async(1.0, [] {}, [&] { arrived = true; });
        world.Step(1);
    }
    EXPECT_EQ(SdkRuntime::Current(), nullptr);
    EXPECT_FALSE(arrived);
}
