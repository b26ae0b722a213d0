// The PDF pages view: only the pages in view are rendered and asked for
// their size, pages of another size are laid out once seen, zoom, the
// part-only rendering of pages too large to render whole, and the first
// page rendered on a worker while the document changes under it.

#include "viewer/qt/PdfPagesView.h"

#include "tests/viewer/qt/TestApp.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace viewer::qt {
namespace {

// Pages of the given sizes, page i filled with ColourOf(i + firstColour).
QColor ColourOf(int page) { return QColor::fromHsv((page * 47) % 360, 220, 200); }

QString WritePdf(const QTemporaryDir& dir, const std::vector<QPageSize>& sizes, const QString& name = "doc.pdf",
                 int firstColour = 0) {
    const QString path = dir.filePath(name);
    QPdfWriter writer(path);
    writer.setPageSize(sizes.front());
    QPainter painter(&writer);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(sizes[i]);
            writer.newPage();
        }
        painter.fillRect(QRect(0, 0, writer.width(), writer.height()), ColourOf(static_cast<int>(i) + firstColour));
    }
    return path;
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30 &&
           std::abs(a.blue() - b.blue()) < 30;
}

class PdfPagesViewTest : public testing::WithApp, public ::testing::Test {
protected:
    void Open(const std::vector<QPageSize>& sizes) {
        ASSERT_EQ(document.load(WritePdf(dir, sizes)), QPdfDocument::Error::None);
        view.resize(600, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetDocument(&document);
    }
    // The colour the view shows at a point of its viewport.
    QColor At(QPoint point) { return view.viewport()->grab().toImage().pixelColor(point); }
    void ScrollToPage(int page) { view.verticalScrollBar()->setValue(view.PageRect(page).top()); }

    QTemporaryDir dir;
    QPdfDocument document;
    PdfPagesView view;
};

TEST_F(PdfPagesViewTest, RendersOnlyThePagesInView) {
    Open(std::vector<QPageSize>(300, QPageSize(QPageSize::A4)));
    EXPECT_TRUE(Near(At({300, 100}), ColourOf(0)));
    EXPECT_EQ(view.PagesRendered(), 1) << "an A4 page at 588 pixels wide fills the 400 pixels";
    // Every page is laid out, as tall as the first, before it was seen.
    EXPECT_GT(view.verticalScrollBar()->maximum(), 299 * view.PageRect(0).height());
    ScrollToPage(150);
    EXPECT_TRUE(Near(At({300, 100}), ColourOf(150)));
    EXPECT_LE(view.PagesRendered(), 3);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_TRUE(Near(At({300, 300}), ColourOf(299)));
    EXPECT_LE(view.PagesRendered(), 5);
}

TEST_F(PdfPagesViewTest, PagesOfAnotherSizeAreLaidOutWhenSeen) {
    QPageSize wide(QSizeF(400, 100), QPageSize::Millimeter);
    Open({QPageSize(QPageSize::A5), QPageSize(QPageSize::A5), wide, QPageSize(QPageSize::A5)});
    const QRect firstGuess = view.PageRect(2);
    EXPECT_EQ(firstGuess.size(), view.PageRect(0).size()) << "unseen, taken as large as the first";
    ScrollToPage(2);
    view.viewport()->grab();
    const QRect seen = view.PageRect(2);
    EXPECT_GT(seen.width(), firstGuess.width() * 2) << "the wide page is wider than the view at the same scale";
    EXPECT_LT(seen.height(), firstGuess.height() / 2);
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    // The page after it moved up and still shows where it now lies.
    ScrollToPage(3);
    const QRect fourth = view.PageRect(3);
    view.horizontalScrollBar()->setValue(fourth.center().x() - 300);
    EXPECT_TRUE(Near(At({300, 50}), ColourOf(3)));
}

TEST_F(PdfPagesViewTest, CtrlWheelAndKeysZoomWithinLimits) {
    Open({QPageSize(QPageSize::A4), QPageSize(QPageSize::A4)});
    const int width = view.PageRect(0).width();
    QWheelEvent up(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &up);
    EXPECT_DOUBLE_EQ(view.ZoomFactor(), 1.25);
    EXPECT_NEAR(view.PageRect(0).width(), width * 1.25, 2);
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view.ZoomFactor(), 0.8);
    // A wheel without Ctrl scrolls and leaves the zoom.
    QWheelEvent down(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &down);
    EXPECT_DOUBLE_EQ(view.ZoomFactor(), 0.8);
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    for (int i = 0; i < 30; ++i) QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view.ZoomFactor(), 8.0);
}

TEST_F(PdfPagesViewTest, AHugePageIsRenderedWhereItIsInView) {
    Open({QPageSize(QPageSize::A4)});
    view.Zoom(10);  // eight times: 4700 x 6650 pixels, too large to render whole
    ASSERT_GT(qint64(view.PageRect(0).width()) * view.PageRect(0).height(), 4096 * 4096);
    view.verticalScrollBar()->setValue(3000);
    view.horizontalScrollBar()->setValue(2000);
    const QImage shot = view.viewport()->grab().toImage();
    const QSize port = view.viewport()->size();
    for (QPoint p : {QPoint(5, 5), QPoint(port.width() - 5, port.height() - 5), QPoint(300, 200)})
        EXPECT_TRUE(Near(shot.pixelColor(p), ColourOf(0))) << p.x() << "," << p.y();
}

// The library leaves the paper transparent and gives translucent ink its
// own alpha: the view shows each on white paper, at the page's first and
// last pixels of a line too (the width here is not a multiple of four),
// wherever the view was scrolled before.
TEST_F(PdfPagesViewTest, InkIsLaidOnWhitePaper) {
    const QString path = dir.filePath("ink.pdf");
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        const int third = writer.height() / 3;
        painter.fillRect(QRect(0, 0, writer.width() / 2, third), QColor(0, 0, 255));
        painter.fillRect(QRect(0, third, writer.width(), third), QColor(0, 0, 255, 128));
        painter.fillRect(QRect(0, 2 * third, writer.width() / 2, third), QColor(255, 0, 0, 64));
    }
    ASSERT_EQ(document.load(path), QPdfDocument::Error::None);
    view.resize(603, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetDocument(&document);
    const QRect page = view.PageRect(0);
    ASSERT_NE(page.width() % 4, 0);
    view.verticalScrollBar()->setMaximum(page.bottom());
    struct Case {
        const char* what;
        double y;  // down the page, 0 to 1
        double x;  // across it
        QColor shown;
    };
    // From the middle up, then down to the bottom: rows are laid on white
    // as they come into view, above and below those laid before.
    const Case cases[] = {
        {"half-transparent ink", 0.5, 0, QColor(127, 127, 255)},
        {"half-transparent ink, last pixel", 0.5, 1, QColor(127, 127, 255)},
        {"solid ink", 1.0 / 6, 0, QColor(0, 0, 255)},
        {"bare paper beside solid ink, last pixel", 1.0 / 6, 1, QColor(255, 255, 255)},
        {"quarter-transparent red", 5.0 / 6, 0.25, QColor(255, 191, 191)},
        {"bare paper", 5.0 / 6, 0.75, QColor(255, 255, 255)},
        {"bare paper, last pixel", 5.0 / 6, 1, QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        const int y = page.top() + static_cast<int>(c.y * page.height());
        const int x = c.x >= 1 ? page.right() : page.left() + static_cast<int>(c.x * page.width());
        view.verticalScrollBar()->setValue(std::max(0, y - 200));
        // The grab has the screen's pixels: several to a point on a scaled screen.
        const QImage shot = view.viewport()->grab().toImage();
        const QColor shown = shot.pixelColor(
            (QPointF(x - view.horizontalScrollBar()->value(), y - view.verticalScrollBar()->value()) *
             shot.devicePixelRatio())
                .toPoint());
        EXPECT_NEAR(shown.red(), c.shown.red(), 3) << c.what;
        EXPECT_NEAR(shown.green(), c.shown.green(), 3) << c.what;
        EXPECT_NEAR(shown.blue(), c.shown.blue(), 3) << c.what;
        // Drawn on a target of 24-bit pixels, which the view does not
        // write itself: the same colours.
        QImage other(view.viewport()->size(), QImage::Format_RGB888);
        other.fill(Qt::black);
        view.viewport()->render(&other);
        const QColor drawn =
            other.pixelColor(x - view.horizontalScrollBar()->value(), y - view.verticalScrollBar()->value());
        EXPECT_NEAR(drawn.red(), c.shown.red(), 3) << c.what << ", 24-bit";
        EXPECT_NEAR(drawn.green(), c.shown.green(), 3) << c.what << ", 24-bit";
        EXPECT_NEAR(drawn.blue(), c.shown.blue(), 3) << c.what << ", 24-bit";
    }
    EXPECT_EQ(view.PagesRendered(), 1) << "one rendering serves every part of the page";
}

// A shown view starts rendering a new document's first page on its worker
// at once. Whatever happens before the first paint, the paint shows the
// document the view has then, at the size it has then, and the library is
// never used by two threads at once (the document is closed and loaded
// again in the middle, as the PDF pane does).
TEST_F(PdfPagesViewTest, WhatHappensWhileTheFirstPageRendersIsShown) {
    const QString first = WritePdf(dir, {QPageSize(QPageSize::A4), QPageSize(QPageSize::A4)}, "first.pdf");
    // The second's page is as large as the first's, in another colour; the
    // third's is wide and short.
    const QString second = WritePdf(dir, {QPageSize(QPageSize::A4)}, "second.pdf", 5);
    const QString third = WritePdf(dir, {QPageSize(QSizeF(300, 100), QPageSize::Millimeter)}, "third.pdf", 9);
    QPdfDocument other;
    ASSERT_EQ(other.load(second), QPdfDocument::Error::None);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QColor desk = view.palette().color(QPalette::Dark);

    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        QSize viewSize;
        QColor atTop;     // 60 pixels down the view's middle
        QColor atBottom;  // 40 pixels above its bottom
    };
    const Case cases[] = {
        {"nothing", [] {}, {600, 400}, ColourOf(0), ColourOf(0)},
        {"the same document object closed and loaded with another file",
         [&] {
             view.SetDocument(nullptr);
             document.close();
             ASSERT_EQ(document.load(third), QPdfDocument::Error::None);
             view.SetDocument(&document);
         },
         {600, 400}, ColourOf(9), desk},
        {"another document object", [&] { view.SetDocument(&other); }, {600, 400}, ColourOf(5), ColourOf(5)},
        {"no document", [&] { view.SetDocument(nullptr); }, {600, 400}, desk, desk},
        {"the view made wider", [&] { view.resize(900, 400); }, {900, 400}, ColourOf(0), ColourOf(0)},
    };
    for (const Case& c : cases) {
        view.SetDocument(nullptr);
        document.close();
        ASSERT_EQ(document.load(first), QPdfDocument::Error::None);
        view.resize(600, 400);
        QCoreApplication::processEvents();
        view.SetDocument(&document);
        c.meanwhile();
        ASSERT_EQ(view.size(), c.viewSize) << c.what;
        const QImage shot = view.viewport()->grab().toImage();
        const int middle = view.viewport()->width() / 2;
        const QPoint top(middle, 60), bottom(middle, view.viewport()->height() - 40);
        EXPECT_TRUE(Near(shot.pixelColor(top), c.atTop)) << c.what;
        EXPECT_TRUE(Near(shot.pixelColor(bottom), c.atBottom)) << c.what;
        if (view.Document()) {
            // The page fills the view's width less the gaps, whatever the
            // width was when its rendering started.
            EXPECT_EQ(view.PageRect(0).width(), view.viewport()->width() - 12) << c.what;
            const QRect page = view.PageRect(0);
            EXPECT_TRUE(Near(shot.pixelColor(page.left() + page.width() * 9 / 10, 60), c.atTop)) << c.what;
        }
    }
}

// The view and the document may go at once while the first page renders:
// the view waits for its worker, so the document is free to go after it.
TEST_F(PdfPagesViewTest, AViewDestroyedWhileTheFirstPageRendersLeavesTheDocumentFree) {
    ASSERT_EQ(document.load(WritePdf(dir, std::vector<QPageSize>(3, QPageSize(QPageSize::A3)))),
              QPdfDocument::Error::None);
    for (int round = 0; round < 5; ++round) {
        auto* shown = new PdfPagesView;
        shown->resize(500, 300);
        shown->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        shown->SetDocument(&document);
        delete shown;
    }
    // The document still serves a view of its own, and so do a new parent
    // with both its view and its document as children.
    Open({QPageSize(QPageSize::A4)});
    EXPECT_TRUE(Near(At({300, 100}), ColourOf(0)));
    auto* frame = new QWidget;
    frame->resize(500, 300);
    frame->show();
    auto* child = new PdfPagesView(frame);
    child->resize(500, 300);
    child->show();
    auto* owned = new QPdfDocument(child);
    ASSERT_EQ(owned->load(WritePdf(dir, {QPageSize(QPageSize::A4)}, "owned.pdf")), QPdfDocument::Error::None);
    child->SetDocument(owned);
    delete frame;
}

// A new document's first frame shows its page; the scroll bars, held back
// for it, show the new document's range in a frame after, whatever comes
// between (no paint of the view, the view hidden and shown again).
TEST_F(PdfPagesViewTest, TheScrollBarFollowsTheFirstPage) {
    ASSERT_EQ(document.load(WritePdf(dir, std::vector<QPageSize>(40, QPageSize(QPageSize::A4)))),
              QPdfDocument::Error::None);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QScrollBar* bar = view.verticalScrollBar();
    // What the window shows where the bar is, against the bar drawn afresh.
    auto barOnScreen = [&] {
        const QRect at(bar->mapTo(&view, QPoint()), bar->size());
        return QGuiApplication::primaryScreen()->grabWindow(view.winId(), at.x(), at.y(), at.width(), at.height()).toImage();
    };
    auto showsRange = [&] {
        for (int i = 0; i < 100; ++i) {
            QCoreApplication::processEvents();
            const QImage fresh = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (barOnScreen().convertToFormat(QImage::Format_RGB32) == fresh) return true;
            QTest::qWait(10);
        }
        return false;
    };
    struct Case {
        const char* what;
        QPdfDocument* shown;
        std::function<void()> then;
    };
    const Case cases[] = {
        {"a document", &document, [] {}},
        {"no document", nullptr, [] {}},
        {"a document, the view hidden before its paint",
         &document,
         [&] {
             view.hide();
             view.show();
         }},
        {"a document, then none before the paint", &document, [&] { view.SetDocument(nullptr); }},
    };
    for (const Case& c : cases) {
        view.SetDocument(c.shown);
        c.then();
        EXPECT_TRUE(showsRange()) << c.what;
        EXPECT_EQ(bar->maximum() > 0, view.Document() != nullptr) << c.what;
    }
    // The bar in the window really changes with the range.
    view.SetDocument(nullptr);
    ASSERT_TRUE(showsRange());
    const QImage empty = barOnScreen();
    view.SetDocument(&document);
    ASSERT_TRUE(showsRange());
    EXPECT_NE(barOnScreen(), empty);
}

TEST_F(PdfPagesViewTest, WithoutADocumentItShowsNoPage) {
    view.resize(300, 200);
    view.SetDocument(nullptr);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.PageRect(0), QRect());
    EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(150, 100).rgb(), view.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(view.PagesRendered(), 0);
}

}  // namespace
}  // namespace viewer::qt
