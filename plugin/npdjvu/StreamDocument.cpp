/*
 * Turns chunks that arrive at any offset into an in-order byte stream for the djvu::Document
 * decoder. Bytes that continue the held prefix go to the decoder at once. Chunks that start beyond
 * it wait in pending_, keyed by offset, until DrainPending can feed them on as the gaps close.
 * Held and pending bytes together are kept within byteLimit_; past it, overflowed_ refuses every
 * further write. Problems are queued as text for TakeProblems, and End closes the stream, adding
 * notes for gaps, early stops and missing pages.
 */
#include "plugin/npdjvu/StreamDocument.h"

#include <algorithm>
#include <limits>

namespace npdjvu {

StreamDocument::StreamDocument(std::size_t byteLimit)
    : document_(std::make_shared<djvu::Document>()), byteLimit_(byteLimit) {}

std::int32_t StreamDocument::Write(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    if (ended_ || overflowed_) return -1;
    if (!data || size == 0) return 0;
    // The answer is int32, so a larger chunk is cut to INT32_MAX bytes, and only that many are
    // reported taken.
    const auto taken = static_cast<std::int32_t>(std::min<std::size_t>(size, std::numeric_limits<std::int32_t>::max()));
    size = static_cast<std::size_t>(taken);
    const std::uint64_t have = BytesInOrder();
    if (offset + size <= have) return taken;   // all of it is held already
    if (offset > have) {
        // Ahead of the order: kept until the gap before it is filled.
        if (pending_.size() >= kMaxPendingChunks && !pending_.count(offset)) {
            overflowed_ = true;
            Note("the stream sent too many pieces out of order; the rest of it is not read");
            return -1;
        }
        auto& slot = pending_[offset];
        // A chunk at an offset already pending replaces the one there only when it is longer; a
        // shorter or equal one is reported taken without being stored.
        if (slot.size() >= size) return taken;
        // The limit counts held and pending bytes, with the old chunk at this offset swapped for
        // the new one.
        if (have + pendingBytes_ - slot.size() + size > byteLimit_) {
            overflowed_ = true;
            Note("the document is larger than the " + std::to_string(byteLimit_ >> 20) +
                 " MiB the viewer holds; the rest of it is not read");
            return -1;
        }
        pendingBytes_ = pendingBytes_ - slot.size() + size;
        slot.assign(data, data + size);
        return taken;
    }
    // Overlap with the held prefix is skipped: with 100 bytes held, a 30-byte chunk at offset 90
    // appends its last 20.
    const std::size_t skip = static_cast<std::size_t>(have - offset);
    Append(data + skip, size - skip);
    // Appending may close the gap before pending chunks, so they are drained before the decoder is
    // checked for errors.
    DrainPending();
    CheckDocument();
    // Append may have reached the limit and cut the chunk, which turns the answer into -1.
    return overflowed_ ? -1 : taken;
}

void StreamDocument::Append(const std::uint8_t* data, std::size_t size) {
    if (overflowed_) return;
    // At the limit, the chunk is cut to the room left, so the decoder gets bytes exactly up to the
    // limit; every later Append returns at once.
    if (BytesInOrder() + pendingBytes_ + size > byteLimit_) {
        overflowed_ = true;
        Note("the document is larger than the " + std::to_string(byteLimit_ >> 20) +
             " MiB the viewer holds; the rest of it is not read");
        const std::size_t room = byteLimit_ > BytesInOrder() + pendingBytes_
                                     ? static_cast<std::size_t>(byteLimit_ - BytesInOrder() - pendingBytes_)
                                     : 0;
        size = std::min(size, room);
    }
    document_->append(data, size);
}

void StreamDocument::DrainPending() {
    while (!pending_.empty()) {
        // pending_ is ordered by offset, so only its first entry can continue the held bytes; when
        // that entry starts past them, a gap remains and draining stops.
        auto first = pending_.begin();
        const std::uint64_t have = BytesInOrder();
        if (first->first > have) break;
        std::vector<std::uint8_t> bytes = std::move(first->second);
        const std::uint64_t offset = first->first;
        pending_.erase(first);
        // The chunk leaves the pending count before it is appended, so Append's limit check does
        // not count its bytes twice.
        pendingBytes_ -= bytes.size();
        // A chunk lying wholly inside the held bytes is dropped; one that overlaps them is
        // appended past the overlap.
        if (offset + bytes.size() > have) {
            const std::size_t skip = static_cast<std::size_t>(have - offset);
            Append(bytes.data() + skip, bytes.size() - skip);
        }
    }
}

void StreamDocument::End(bool complete) {
    // Only the first call has any effect.
    if (ended_) return;
    ended_ = true;
    // A pending chunk means a gap, so the stream does not count as whole even when the sender says
    // it is.
    endedComplete_ = complete && pending_.empty();
    if (!pending_.empty())
        Note("the stream left a gap at byte " + std::to_string(BytesInOrder()) + "; what follows it is not read");
    pending_.clear();
    pendingBytes_ = 0;
    document_->finish();
    CheckDocument();
    // A damaged document has already been noted by CheckDocument, so the early stop is not
    // reported on top of it.
    if (!complete && !Broken())
        Note("the document stopped arriving after " + std::to_string(BytesInOrder()) + " bytes");
    // Pages whose bytes never came. Component files fetched on their own
    // come after the index file has ended.
    const int count = PageCount();
    // Skipped as well while the page count is unknown (-1) or zero.
    if (!Broken() && count > 0 && !document_->componentsComeLater()) {
        int missing = 0, first = -1;
        for (int i = 0; i < count; ++i)
            if (!PageReady(i)) {
                if (first < 0) first = i;
                ++missing;
            }
        if (missing > 0)
            Note(std::to_string(missing) + " of " + std::to_string(count) + " pages did not arrive, the first is page " +
                 std::to_string(first + 1));
    }
}

djvu::Result<std::shared_ptr<djvu::Page>> StreamDocument::Page(int index) {
    return document_->page(index);
}

void StreamDocument::CheckDocument() {
    // Only the decoder's first error is reported.
    if (documentErrorNoted_ || !document_->error()) return;
    documentErrorNoted_ = true;
    Note("the document is damaged: " + document_->error()->describe());
}

void StreamDocument::NotePageProblem(int index, const std::string& text) {
    if (index < 0) return;
    if (pageProblemNoted_.size() <= static_cast<std::size_t>(index)) {
        // Indices above kMaxComponents are not recorded at all, which bounds how far
        // pageProblemNoted_ can grow.
        if (index > static_cast<int>(djvu::limits::kMaxComponents)) return;
        pageProblemNoted_.resize(static_cast<std::size_t>(index) + 1, false);
    }
    if (pageProblemNoted_[static_cast<std::size_t>(index)]) return;
    pageProblemNoted_[static_cast<std::size_t>(index)] = true;
    Note("page " + std::to_string(index + 1) + ": " + text);
}

void StreamDocument::Note(std::string text) { problems_.push_back(std::move(text)); }

// The queue is left empty, so each problem is handed out only once.
std::vector<std::string> StreamDocument::TakeProblems() { return std::exchange(problems_, {}); }

}  // namespace npdjvu
