/*
 * Per-thread task queues, each announced through a message-only window. The first
 * CurrentThreadTasks on a thread builds a thread_local Owner that makes the window and registers
 * its Queue in g_queues under a fresh id; PostThreadTask appends a task and posts kRunTask
 * carrying that id, and the window procedure pops and runs one task per message. Queues are
 * shared_ptrs, so a poster or runner that fetched one keeps it alive after the owner erases it.
 * g_queuesLock and a queue's lock are never held together.
 */
#include "platform/net/ThreadTasks.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace platform::net {

namespace {

// Announces one queued task; wParam names the queue.
constexpr UINT kRunTask = WM_USER + 0x5A1;

struct Queue {
    std::mutex lock;
    std::deque<std::function<void()>> tasks;
    HWND window = nullptr;
};

std::mutex g_queuesLock;
std::map<ThreadTasksId, std::shared_ptr<Queue>> g_queues;
// Ids are not reused, so a stale id finds no queue instead of a later thread's.
std::atomic<ThreadTasksId> g_nextId{1};

std::shared_ptr<Queue> QueueOf(ThreadTasksId id) {
    std::lock_guard<std::mutex> hold(g_queuesLock);
    auto it = g_queues.find(id);
    return it == g_queues.end() ? nullptr : it->second;
}

// The task is moved out and run after the lock is released, so it may post to its own queue; a
// message finds nothing when the queue is gone or already emptied.
void RunOneTask(ThreadTasksId id) {
    std::shared_ptr<Queue> queue = QueueOf(id);
    if (!queue) return;
    std::function<void()> task;
    {
        std::lock_guard<std::mutex> hold(queue->lock);
        if (queue->tasks.empty()) return;
        task = std::move(queue->tasks.front());
        queue->tasks.pop_front();
    }
    task();
}

LRESULT TaskWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunTask) {
        RunOneTask(static_cast<ThreadTasksId>(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* TaskWindowClass() {
    // Registered once, by whichever thread first asks for the class.
    static const std::string name = [] {
        std::string generated = GenerateClassName("ThreadTasks:");
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &TaskWindowProcedure;
        windowClass.lpszClassName = generated.c_str();
        RegisterClassA(&windowClass);
        return generated;
    }();
    return name.c_str();
}

// The calling thread's queue and window, for the thread's life.
struct Owner {
    // If CreateWindowExA fails the window stays null, and every post to this queue fails and drops
    // its task.
    Owner() : id(g_nextId++), queue(std::make_shared<Queue>()) {
        queue->window =
            CreateWindowExA(0, TaskWindowClass(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        std::lock_guard<std::mutex> hold(g_queuesLock);
        g_queues[id] = queue;
    }
    ~Owner() {
        {
            std::lock_guard<std::mutex> hold(g_queuesLock);
            // Erased first so new posts find no queue and drop their tasks; leftovers die when
            // left goes out of scope.
            g_queues.erase(id);
        }
        if (queue->window) DestroyWindow(queue->window);
        // What never ran is destroyed here, outside the lock: a task's
        // captures may release objects that post again.
        std::deque<std::function<void()>> left;
        {
            std::lock_guard<std::mutex> hold(queue->lock);
            left.swap(queue->tasks);
        }
    }
    ThreadTasksId id;
    std::shared_ptr<Queue> queue;
};

}  // namespace

ThreadTasksId CurrentThreadTasks() {
    // One Owner per thread, built on its first call and destroyed when the thread ends.
    thread_local Owner owner;
    return owner.id;
}

void PostThreadTask(ThreadTasksId owner, std::function<void()> task) {
    std::shared_ptr<Queue> queue = QueueOf(owner);
    if (!queue) return;   // the owner thread has ended: the task is dropped here
    {
        std::lock_guard<std::mutex> hold(queue->lock);
        queue->tasks.push_back(std::move(task));
    }
    if (PostMessageA(queue->window, kRunTask, static_cast<WPARAM>(owner), 0)) return;
    // Nobody will hear of it: take the newest task back and let it go.
    std::function<void()> dropped;
    std::lock_guard<std::mutex> hold(queue->lock);
    if (!queue->tasks.empty()) {
        dropped = std::move(queue->tasks.back());
        queue->tasks.pop_back();
    }
}

HWND ThreadTasksWindow(ThreadTasksId owner) {
    std::shared_ptr<Queue> queue = QueueOf(owner);
    return queue ? queue->window : nullptr;
}

std::size_t PendingThreadTasks(ThreadTasksId owner) {
    std::shared_ptr<Queue> queue = QueueOf(owner);
    if (!queue) return 0;
    std::lock_guard<std::mutex> hold(queue->lock);
    return queue->tasks.size();
}

}  // namespace platform::net
