#pragma once
// Work handed from a worker thread to the thread that owns an object. Each
// owner thread gets a message-only window of the window layer; a task posted
// for the thread is queued with it and announced by a message to that
// window, so the thread's own message loop runs it: the headless loop when
// it drains its posted messages, the Qt backend from Qt's event loop. One
// message runs one task, so a stream of tasks interleaves with the thread's
// other messages (input, timers, paints) instead of holding the loop.

#include <cstdint>
#include <functional>

#include "platform/PlatformApi.h"
#include "platform/window/Window.h"

PLATFORM_API_BEGIN
namespace platform::net {

using ThreadTasksId = std::uint64_t;

// The queue of the calling thread; its window is made on the first call.
// A thread's queue and the tasks still in it go away when the thread ends.
ThreadTasksId CurrentThreadTasks();

// Queues a task for the owner thread; it runs when that thread dispatches
// the message announcing it. Safe from any thread. A task for a thread that
// has ended is dropped (destroyed without running), as is a task whose
// announcing message could not be posted.
void PostThreadTask(ThreadTasksId owner, std::function<void()> task);

// The owner's window that the announcing messages go to; null for a
// queue that is gone.
HWND ThreadTasksWindow(ThreadTasksId owner);

// Tasks queued for the owner and not yet run.
std::size_t PendingThreadTasks(ThreadTasksId owner);

}  // namespace platform::net
PLATFORM_API_END
