#pragma once
// Work handed from a worker thread to the thread that owns an object: each
// thread has a queue, filled from anywhere and drained by its owner. This is
// the one place where asynchronous notifications cross threads, so that it
// can be routed into a window's message queue instead.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/PlatformApi.h"

PLATFORM_API_BEGIN
namespace platform::net {

using ThreadTasksId = std::uint64_t;

// The queue of the calling thread.
ThreadTasksId CurrentThreadTasks();

// Queues a task for the owner thread; it runs when that thread drains its
// queue. Safe from any thread.
void PostThreadTask(ThreadTasksId owner, std::function<void()> task);

// Runs the calling thread's queued tasks, also those queued while it runs,
// at most `limit` of them; answers how many ran.
std::size_t RunThreadTasks(std::size_t limit = static_cast<std::size_t>(-1));

// Waits until the calling thread has a queued task or the time is up.
bool WaitThreadTasks(std::chrono::milliseconds timeout);

}  // namespace platform::net
PLATFORM_API_END
