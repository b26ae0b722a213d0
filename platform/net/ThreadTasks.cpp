#include "platform/net/ThreadTasks.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace platform::net {

namespace {

struct Queue {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
};

std::mutex g_queuesLock;
std::map<ThreadTasksId, std::shared_ptr<Queue>> g_queues;
std::atomic<ThreadTasksId> g_nextId{1};

std::shared_ptr<Queue> QueueOf(ThreadTasksId id) {
    std::lock_guard<std::mutex> hold(g_queuesLock);
    auto& queue = g_queues[id];
    if (!queue) queue = std::make_shared<Queue>();
    return queue;
}

}  // namespace

ThreadTasksId CurrentThreadTasks() {
    thread_local ThreadTasksId id = g_nextId++;
    return id;
}

void PostThreadTask(ThreadTasksId owner, std::function<void()> task) {
    auto queue = QueueOf(owner);
    {
        std::lock_guard<std::mutex> hold(queue->lock);
        queue->tasks.push_back(std::move(task));
    }
    queue->ready.notify_all();
}

std::size_t RunThreadTasks(std::size_t limit) {
    auto queue = QueueOf(CurrentThreadTasks());
    std::size_t ran = 0;
    while (ran < limit) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> hold(queue->lock);
            if (queue->tasks.empty()) return ran;
            task = std::move(queue->tasks.front());
            queue->tasks.pop_front();
        }
        task();
        ++ran;
    }
    return ran;
}

bool WaitThreadTasks(std::chrono::milliseconds timeout) {
    auto queue = QueueOf(CurrentThreadTasks());
    std::unique_lock<std::mutex> hold(queue->lock);
    return queue->ready.wait_for(hold, timeout, [&] { return !queue->tasks.empty(); });
}

}  // namespace platform::net
