#include "platform/net/ThreadTasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/Window.h"

using namespace platform;
using namespace platform::net;

namespace {

TEST(ThreadTasks, RunOnTheOwnersThreadOneAMessageInPostingOrder) {
    ThreadTasksId owner = CurrentThreadTasks();
    EXPECT_EQ(CurrentThreadTasks(), owner);   // one queue a thread
    HWND window = ThreadTasksWindow(owner);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(WindowThread(window), std::this_thread::get_id());

    std::vector<std::string> ran;
    std::thread::id ranOn;
    std::thread worker([&] {
        EXPECT_NE(CurrentThreadTasks(), owner);
        for (int i = 0; i < 3; ++i)
            PostThreadTask(owner, [&ran, &ranOn, i] {
                ran.push_back("task " + std::to_string(i));
                ranOn = std::this_thread::get_id();
            });
    });
    worker.join();
    EXPECT_TRUE(ran.empty());   // nothing runs before the owner's loop turns
    EXPECT_EQ(PendingThreadTasks(owner), 3u);

    // Each task is a message of its own: a peek finds them one by one.
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    DispatchMessageA(&message);
    EXPECT_EQ(ran, std::vector<std::string>{"task 0"});
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(PendingThreadTasks(owner), 2u);
    EXPECT_EQ(DrainPostedMessages(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"task 0", "task 1", "task 2"}));
    EXPECT_EQ(PendingThreadTasks(owner), 0u);
}

TEST(ThreadTasks, ATaskPostedWhileRunningWaitsForTheNextTurn) {
    ThreadTasksId owner = CurrentThreadTasks();
    int runs = 0;
    std::function<void()> again = [&] {
        if (++runs < 3) PostThreadTask(owner, again);
    };
    PostThreadTask(owner, again);
    EXPECT_EQ(DrainPostedMessages(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(WaitForPostedMessage(0));
    EXPECT_EQ(DrainPostedMessages(), 1u);
    EXPECT_EQ(DrainPostedMessages(), 1u);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(DrainPostedMessages(), 0u);
}

TEST(ThreadTasks, TasksOfAThreadThatEndedAreLetGoWithoutRunning) {
    // Tasks hold what they capture; a task that never runs must still let go.
    auto held = std::make_shared<int>(0);
    ThreadTasksId ended = 0;
    std::thread owner([&] {
        ended = CurrentThreadTasks();
        // Queued for this thread but never run: the thread ends first.
        PostThreadTask(ended, [held] { ++*held; });
        EXPECT_EQ(held.use_count(), 2);
    });
    owner.join();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(ThreadTasksWindow(ended), nullptr);
    // Later posts for it are dropped at once.
    PostThreadTask(ended, [held] { ++*held; });
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(*held, 0);
    EXPECT_EQ(PendingThreadTasks(ended), 0u);
}

}  // namespace
