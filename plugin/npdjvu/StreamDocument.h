#pragma once
// The document as a stream delivers it: bytes arrive in chunks at any
// offset, possibly out of order, overlapping, or never to the end. The
// model holds them within a byte limit, feeds the decoder in order, tells
// which pages can be decoded from what has arrived, and collects the
// problems to report, each once.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugin/djvu/Document.h"

namespace npdjvu {

class StreamDocument {
public:
    // The most bytes one document may hold, stream and pending chunks
    // together.
    static constexpr std::size_t kDefaultByteLimit = std::size_t{512} << 20;
    // The most chunks kept ahead of the order at once.
    static constexpr std::size_t kMaxPendingChunks = 4096;

    explicit StreamDocument(std::size_t byteLimit = kDefaultByteLimit);

    // Bytes at an offset of the document. Answers how many of them were
    // taken: all of them, also those already held; -1 once the limit is
    // reached or the stream has ended.
    std::int32_t Write(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
    // The stream has ended: completely (every byte sent) or not.
    void End(bool complete);

    bool Ended() const { return ended_; }
    // The stream ended with every byte sent and all of them held.
    bool ArrivedWhole() const { return ended_ && endedComplete_ && !overflowed_; }
    bool Overflowed() const { return overflowed_; }
    std::uint64_t BytesInOrder() const { return document_->bytesReceived(); }

    // -1 while the page count is not known yet.
    int PageCount() const { return document_->pageCount(); }
    bool PageReady(int index) const { return document_->pageReady(index); }
    bool Broken() const { return document_->error().has_value(); }
    // The page with all its bytes, or the reason why not (yet).
    djvu::Result<std::shared_ptr<djvu::Page>> Page(int index);
    // The page's size and resolution, read without opening the page where
    // it can be.
    djvu::Result<djvu::PageInfo> PageInfo(int index) { return document_->pageInfo(index); }
    djvu::Document& Decoder() { return *document_; }

    // Problems not reported yet, in the order they were found; each is
    // handed out once.
    std::vector<std::string> TakeProblems();
    // Records a problem of one page, once per page.
    void NotePageProblem(int index, const std::string& text);

private:
    void Append(const std::uint8_t* data, std::size_t size);
    void DrainPending();
    void Note(std::string text);
    void CheckDocument();

    std::shared_ptr<djvu::Document> document_;
    std::size_t byteLimit_;
    std::map<std::uint64_t, std::vector<std::uint8_t>> pending_;   // chunks that arrived ahead of the order
    std::size_t pendingBytes_ = 0;
    bool ended_ = false;
    bool endedComplete_ = false;
    bool overflowed_ = false;
    bool documentErrorNoted_ = false;
    std::vector<bool> pageProblemNoted_;
    std::vector<std::string> problems_;
};

}  // namespace npdjvu
