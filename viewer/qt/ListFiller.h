#pragma once
// Fills a list widget with many lines a batch at a time from the event loop,
// so that the window keeps answering while a folder of many thousands of
// files comes into view. The model behind the list holds every line from
// the start; only the widget catches up. A list of up to kFirstLines lines
// is filled at once; of a longer one that many lines go in at once, which
// fill any window, and the rest on later turns of the event loop.

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

class QListWidget;
class QTimer;

namespace viewer::qt {

class ListFiller final : public QObject {
public:
    // `line` gives the text of line `index` of the model.
    using Line = std::function<std::optional<std::string>(int index)>;
    // The longest a batch may take; a turn of the event loop comes between batches.
    static constexpr int kBatchMilliseconds = 15;
    // Lines converted and added in one go, and all a restart adds at once.
    static constexpr int kFirstLines = 1024;

    ListFiller(QListWidget& list, Line line);

    // Empties the list and starts filling it with `count` lines: up to
    // kFirstLines now, the rest on later turns of the event loop.
    void Restart(int count);
    // Makes `row` the current line (-1 for none) without raising the list's
    // signals: at once when the line is there, else as soon as it is.
    void SetCurrentRow(int row);
    bool Filling() const { return next_ < count_; }

private:
    enum class Batch { First, Later };
    void FillBatch(Batch batch);
    void ApplyCurrentRow();

    QPointer<QListWidget> list_;
    Line line_;
    QTimer* timer_;
    int count_ = 0;
    int next_ = 0;
    int currentRow_ = -1;
};

}  // namespace viewer::qt
