/*
 * Renderings are kept in a list ordered by last use, and bytes_ holds the sum of their pixel
 * bytes. Find and Insert put an entry at the front, and Trim drops entries from the back. Each
 * lookup is a linear search on the exact key, scale included.
 */
#include "plugin/npdjvu/PageCache.h"

#include <algorithm>

namespace npdjvu {

std::shared_ptr<const djvu::RgbImage> PageCache::Find(const RenderKey& key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == entries_.end()) return nullptr;
    // splice relinks the found node to the front without copying it, so the hit becomes the last
    // to be trimmed.
    entries_.splice(entries_.begin(), entries_, it);
    return entries_.front().image;
}

std::shared_ptr<const djvu::RgbImage> PageCache::FindOtherScale(const RenderKey& key) const {
    std::shared_ptr<const djvu::RgbImage> best;
    for (const Entry& e : entries_) {
        if (e.key.page != key.page || e.key.mode != key.mode || e.key.rotation != key.rotation) continue;
        // Width alone decides the largest. On equal widths the first found stays, which is the
        // more recently used.
        if (!best || e.image->width > best->width) best = e.image;
    }
    return best;
}

bool PageCache::Contains(const RenderKey& key) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
}

std::size_t PageCache::BytesOf(const RenderKey& key) const {
    for (const Entry& e : entries_)
        if (e.key == key) return e.image->pixels.size();
    return 0;
}

void PageCache::Insert(const RenderKey& key, std::shared_ptr<const djvu::RgbImage> image) {
    if (!image) return;
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (it != entries_.end()) {
        // The old rendering's bytes come off before the new ones are added, so bytes_ never counts
        // one key twice.
        bytes_ -= it->image->pixels.size();
        entries_.erase(it);
    }
    bytes_ += image->pixels.size();
    entries_.push_front(Entry{key, std::move(image)});
    Trim();
}

void PageCache::Clear() {
    entries_.clear();
    bytes_ = 0;
}

void PageCache::SetBudget(std::size_t budgetBytes) {
    budget_ = budgetBytes;
    Trim();
}

void PageCache::Trim() {
    // The size check keeps the newest entry even when it alone exceeds the budget.
    while (bytes_ > budget_ && entries_.size() > 1) {
        bytes_ -= entries_.back().image->pixels.size();
        entries_.pop_back();
    }
}

}  // namespace npdjvu
