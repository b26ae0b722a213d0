/*
 * Tests that ListFiller fills a QListWidget from its line callback, all at once for a short list
 * and in batches across event-loop turns for a long one. Each test calls Restart, then
 * SetCurrentRow, drains the fill, and checks the lines, the current row and that no
 * currentRowChanged was raised.
 */
#include "viewer/qt/ListFiller.h"

#include "tests/viewer/qt/TestApp.h"

#include <QListWidget>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

namespace viewer::qt {
namespace {

class ListFillerTest : public testing::WithApp, public ::testing::Test {
protected:
    QListWidget list;
    int generation = 1;
    // Lines are "<generation>:<index>", so a line left from an earlier fill shows.
    ListFiller filler{list, [this](int i) { return std::to_string(generation) + ":" + std::to_string(i); }};

    // Later batches come only as the event loop runs, so this spins it until Filling() turns
    // false.
    void FinishFill() {
        while (filler.Filling()) QCoreApplication::processEvents();
    }
    void ExpectLines(int count) {
        ASSERT_EQ(list.count(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(list.item(i)->text().toStdString(), std::to_string(generation) + ":" + std::to_string(i));
    }
};

TEST_F(ListFillerTest, AShortListFillsAtOnce) {
    QSignalSpy rows(&list, &QListWidget::currentRowChanged);
    filler.Restart(10);
    filler.SetCurrentRow(3);
    EXPECT_FALSE(filler.Filling());
    ExpectLines(10);
    EXPECT_EQ(list.currentRow(), 3);
    EXPECT_EQ(rows.count(), 0);  // the model chose the row; the list raises nothing
}

TEST_F(ListFillerTest, ALongListFillsBehindAndTakesItsRowWhenItComes) {
    // The count is large enough that Restart leaves Filling() true after its first batch.
    const int count = 400000;
    QSignalSpy rows(&list, &QListWidget::currentRowChanged);
    filler.Restart(count);
    filler.SetCurrentRow(count - 1);
    ASSERT_TRUE(filler.Filling());  // one batch now, the rest later
    EXPECT_LT(list.count(), count);
    // Row 399999 does not exist yet, so no row is current until the fill reaches it.
    EXPECT_EQ(list.currentRow(), -1);
    FinishFill();
    ExpectLines(count);
    EXPECT_EQ(list.currentRow(), count - 1);
    EXPECT_EQ(rows.count(), 0);
}

TEST_F(ListFillerTest, ANewListDuringAFillReplacesIt) {
    filler.Restart(400000);
    ASSERT_TRUE(filler.Filling());
    // Raising the generation before the second Restart makes ExpectLines fail on any line left
    // from the abandoned fill.
    generation = 2;
    filler.Restart(5);
    filler.SetCurrentRow(-1);
    FinishFill();
    ExpectLines(5);
    EXPECT_EQ(list.currentRow(), -1);
}

}  // namespace
}  // namespace viewer::qt
