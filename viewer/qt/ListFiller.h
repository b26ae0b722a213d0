#pragma once
// Fills a list widget with many lines a batch at a time from the event loop,
// so that the window keeps answering while a folder of many thousands of
// files comes into view. The model behind the list holds every line from
// the start; only the widget catches up. A short list is filled at once.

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

    ListFiller(QListWidget& list, Line line);

    // Empties the list and starts filling it with `count` lines: as many as
    // one batch allows now, the rest on later turns of the event loop.
    void Restart(int count);
    // Makes `row` the current line (-1 for none) without raising the list's
    // signals: at once when the line is there, else as soon as it is.
    void SetCurrentRow(int row);
    bool Filling() const { return next_ < count_; }

private:
    void FillBatch();
    void ApplyCurrentRow();

    QPointer<QListWidget> list_;
    Line line_;
    QTimer* timer_;
    int count_ = 0;
    int next_ = 0;
    int currentRow_ = -1;
};

}  // namespace viewer::qt
