#pragma once
// Rendered pages kept for drawing, the least recently used let go first so
// that the kept bytes stay within a budget. The page just added always
// stays, so the cache holds at most its budget plus one page.

#include <cstddef>
#include <list>
#include <memory>

#include "plugin/djvu/Image.h"
#include "plugin/djvu/Page.h"

namespace npdjvu {

// One rendering of a page: at which scale, in which mode and rotation
// (degrees clockwise, added to the page's own).
struct RenderKey {
    int page = 0;
    double scale = 1;
    djvu::DisplayMode mode = djvu::DisplayMode::Color;
    int rotation = 0;
    bool operator==(const RenderKey&) const = default;
};

class PageCache {
public:
    explicit PageCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

    // Null when the rendering is not kept; a hit counts as a use.
    std::shared_ptr<const djvu::RgbImage> Find(const RenderKey& key);
    bool Contains(const RenderKey& key) const;
    // The largest kept rendering of the key's page in its mode and rotation
    // at another scale; null when none. Not a use.
    std::shared_ptr<const djvu::RgbImage> FindOtherScale(const RenderKey& key) const;
    // The bytes of a kept rendering, 0 when it is not kept; not a use.
    std::size_t BytesOf(const RenderKey& key) const;
    void Insert(const RenderKey& key, std::shared_ptr<const djvu::RgbImage> image);
    void Clear();
    void SetBudget(std::size_t budgetBytes);

    std::size_t Bytes() const { return bytes_; }
    std::size_t Budget() const { return budget_; }
    std::size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        RenderKey key;
        std::shared_ptr<const djvu::RgbImage> image;
    };
    void Trim();

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;   // most recently used first
};

}  // namespace npdjvu
