/*
 * Fills a list widget in batches. Restart resets the counters and adds the first batch at once; a
 * single-shot timer with zero interval then calls FillBatch on later turns of the event loop until
 * next_ reaches count_. Every addition and row change happens with the list's signals blocked, and
 * the wanted current row is applied again after each batch.
 */
#include "viewer/qt/ListFiller.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>

namespace viewer::qt {

// Parented to the list, so the filler is deleted when the list is.
ListFiller::ListFiller(QListWidget& list, Line line) : QObject(&list), list_(&list), line_(std::move(line)) {
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] { FillBatch(Batch::Later); });
}

void ListFiller::Restart(int count) {
    // Stopping the timer first keeps a pending batch of the old contents from running after the
    // reset.
    timer_->stop();
    count_ = count;
    next_ = 0;
    if (list_) {
        const QSignalBlocker quiet(list_);
        list_->clear();
    }
    // What shows first goes in now, the rest after the window has painted.
    FillBatch(Batch::First);
}

void ListFiller::SetCurrentRow(int row) {
    currentRow_ = row;
    ApplyCurrentRow();
}

void ListFiller::ApplyCurrentRow() {
    // A row not yet added waits, since each batch calls this again and it takes effect once next_
    // passes the row; -1 is always below next_ and clears the current row.
    if (!list_ || currentRow_ >= next_) return;
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(currentRow_);
}

void ListFiller::FillBatch(Batch batch) {
    if (!list_) return;
    QElapsedTimer clock;
    clock.start();
    // Lines go in by the thousand, each thousand converted in one go.
    while (next_ < count_ && clock.elapsed() < kBatchMilliseconds) {
        // Example: count 2500 gives chunks of 1024, 1024 and 452. A First batch stops after one
        // chunk, a Later one goes on while under 15 ms; a missing line becomes empty text.
        const int end = std::min(count_, next_ + kFirstLines);
        QStringList texts;
        texts.reserve(end - next_);
        for (int i = next_; i < end; ++i) texts.push_back(QString::fromStdString(line_(i).value_or(std::string())));
        const QSignalBlocker quiet(list_);
        list_->addItems(texts);
        next_ = end;
        if (batch == Batch::First) break;
    }
    ApplyCurrentRow();
    if (next_ < count_) timer_->start();
}

}  // namespace viewer::qt
