#pragma once
// Renders pages on a thread of its own. The caller's thread hands over a
// page of its own (its decoded layers die with it) and the options; it later
// collects the finished renderings. Jobs not started yet are dropped when
// the reader has moved on, and everything of an older document when a new
// one begins. The caller collects the renderings; a hook, when set, is told
// on the rendering thread each time one has finished, so the caller can
// arrange to collect it on its own thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plugin/djvu/Page.h"
#include "plugin/npdjvu/PageCache.h"

namespace npdjvu {

class BackgroundRenderer {
public:
    struct Done {
        std::uint64_t generation = 0;
        RenderKey key;
        djvu::Result<djvu::RgbImage> image{djvu::Error{}};
        std::vector<djvu::Error> problems;
    };

    BackgroundRenderer();
    ~BackgroundRenderer();
    BackgroundRenderer(const BackgroundRenderer&) = delete;
    BackgroundRenderer& operator=(const BackgroundRenderer&) = delete;

    // Queues a rendering unless the same one is queued or running.
    void Submit(std::uint64_t generation, const RenderKey& key, std::shared_ptr<djvu::Page> page,
                const djvu::RenderOptions& options);
    // Drops the queued jobs that are not wanted any more, and every job of
    // another generation.
    void Keep(std::uint64_t generation, const std::vector<RenderKey>& wanted);
    // Whether a rendering is queued, running, or finished and not taken yet.
    bool Pending(std::uint64_t generation, const RenderKey& key) const;
    std::vector<Done> TakeDone();
    // Waits until nothing is queued or running (for tests and shutdown).
    void WaitIdle();
    // Called on the rendering thread after each finished rendering; it must
    // not call back into the renderer.
    void SetFinishedHook(std::function<void()> hook);

private:
    struct Job {
        std::uint64_t generation;
        RenderKey key;
        std::shared_ptr<djvu::Page> page;
        djvu::RenderOptions options;
    };
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    bool running_ = false;
    Job* current_ = nullptr;
    std::vector<Done> done_;
    bool stop_ = false;
    std::function<void()> finished_;
    std::thread thread_;
};

}  // namespace npdjvu
