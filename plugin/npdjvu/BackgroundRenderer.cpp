/*
 * Renders pages on one worker thread that the constructor starts and the destructor stops and
 * joins. Submit queues jobs, skipping any with the same generation and key already queued or
 * running. Run takes them oldest first and renders outside the lock. It then puts each result in a
 * list for TakeDone and calls the finished hook. Keep prunes the queue and the results, and
 * Pending and WaitIdle read the same state under one mutex.
 */
#include "plugin/npdjvu/BackgroundRenderer.h"

#include <algorithm>

namespace npdjvu {

// thread_ is the last member declared, so every other member is built before Run starts using
// them.
BackgroundRenderer::BackgroundRenderer() : thread_([this] { Run(); }) {}

BackgroundRenderer::~BackgroundRenderer() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
        // Jobs not yet started are dropped, so a render under way is the only one that still
        // finishes before the join.
        queue_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

void BackgroundRenderer::Submit(std::uint64_t generation, const RenderKey& key, std::shared_ptr<djvu::Page> page,
                                const djvu::RenderOptions& options) {
    if (!page) return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        auto same = [&](const Job& j) { return j.generation == generation && j.key == key; };
        // current_ points at the job Run holds on its own stack, and is only read under the mutex
        // while Run has it set.
        if ((current_ && same(*current_)) || std::any_of(queue_.begin(), queue_.end(), same)) return;
        queue_.push_back(Job{generation, key, std::move(page), options});
    }
    wake_.notify_one();
}

void BackgroundRenderer::Keep(std::uint64_t generation, const std::vector<RenderKey>& wanted) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::erase_if(queue_, [&](const Job& j) {
        return j.generation != generation || std::find(wanted.begin(), wanted.end(), j.key) == wanted.end();
    });
    // Finished results of another generation are dropped too, so TakeDone never returns them.
    std::erase_if(done_, [&](const Done& d) { return d.generation != generation; });
    // The queue may just have emptied with nothing running, which is what WaitIdle waits for.
    if (!running_ && queue_.empty()) idle_.notify_all();
}

bool BackgroundRenderer::Pending(std::uint64_t generation, const RenderKey& key) const {
    std::lock_guard<std::mutex> hold(mutex_);
    auto same = [&](const Job& j) { return j.generation == generation && j.key == key; };
    auto finished = [&](const Done& d) { return d.generation == generation && d.key == key; };
    return (current_ && same(*current_)) || std::any_of(queue_.begin(), queue_.end(), same) ||
           std::any_of(done_.begin(), done_.end(), finished);
}

std::vector<BackgroundRenderer::Done> BackgroundRenderer::TakeDone() {
    std::lock_guard<std::mutex> hold(mutex_);
    // Leaves done_ empty, so each result is taken at most once.
    return std::exchange(done_, {});
}

void BackgroundRenderer::WaitIdle() {
    std::unique_lock<std::mutex> hold(mutex_);
    idle_.wait(hold, [&] { return !running_ && queue_.empty(); });
}

void BackgroundRenderer::SetFinishedHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> hold(mutex_);
    finished_ = std::move(hook);
}

void BackgroundRenderer::Run() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        wake_.wait(hold, [&] { return stop_ || !queue_.empty(); });
        if (stop_) break;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        running_ = true;
        // Lets Submit and Pending see the running job while the lock is released for rendering.
        current_ = &job;
        hold.unlock();
        Done done;
        done.generation = job.generation;
        done.key = job.key;
        done.image = job.page->render(job.options);
        done.problems = job.page->problems();
        job.page.reset();   // its decoded layers go before the next job
        hold.lock();
        current_ = nullptr;
        done_.push_back(std::move(done));
        // The hook is told before the renderer counts as idle, so whoever
        // waits for idleness finds the hook's work done too.
        if (finished_) {
            // The hook is copied so it can be called without the lock, and a SetFinishedHook
            // during the call cannot destroy the one running.
            std::function<void()> finished = finished_;
            hold.unlock();
            finished();
            hold.lock();
        }
        running_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    // Reached only on stop, with the queue cleared by the destructor, so a WaitIdle caller is
    // released.
    running_ = false;
    idle_.notify_all();
}

}  // namespace npdjvu
