#pragma once
// The pages of a PDF one under another, the first page fitted to the view's
// width, scrolled and zoomed (Ctrl with the wheel, or Ctrl + and Ctrl -).
// Only the pages in view are rendered, and a page's size is asked of the
// library only when the page comes into view: a document of many pages
// shows its first page as soon as the library has rendered that page.
// Until its size is known a page is taken to be as large as the first.
//
// A document given to a shown view starts its first page rendering on a
// worker at once, while the window handles its events and lays the view
// out; the first paint of the page waits for that rendering (or makes it,
// if the worker has not started yet), and the scroll bars show the new
// document's range in the frame after the page's. The library is used by
// one thread at a time: while the view shows a document, the document is
// used only through the view, so set another document (or none) before
// closing or loading it, and delete the view before the document.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <vector>

class QPdfDocument;

namespace viewer::qt {

class PdfPagesView final : public QAbstractScrollArea {
public:
    explicit PdfPagesView(QWidget* parent = nullptr);
    ~PdfPagesView() override;

    // Shows `document` from its first page, fitted to the width; null or a
    // document without pages shows nothing. Waits for the worker to finish
    // with the document shown before, so that document is free on return.
    void SetDocument(QPdfDocument* document);
    QPdfDocument* Document() const { return document_; }

    // Steps of 1.25 times larger (positive) or smaller, within 0.1 to 8
    // times the fitted width.
    void Zoom(int steps);
    double ZoomFactor() const { return zoom_; }

    // Where a page lies in the scrolled contents, in pixels, as far as the
    // view knows its size; and how many pages it has rendered so far.
    QRect PageRect(int page) const;
    int PagesRendered() const { return rendered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSizeF PagePoints(int page) const;
    // Pixels per point.
    double Scale() const;
    int ContentsHeight() const;
    int ContentsWidth() const;
    void UpdateScrollBars();
    // Asks the library for the sizes of the pages now in view; true when
    // one differed from the guess.
    bool LearnSizesInView();
    struct Rendered;
    // A rendering holding the part of the page in view (all of the page
    // unless it is very large), from the cache or made now.
    Rendered& Render(int page, QRect pageRect, QRect visible);
    // Starts the first page rendering on the worker when the view is shown
    // and the page is not too large to render whole.
    void StartFirstPage();
    // Ends the worker's part: a rendering it has started is waited for, one
    // it has not is taken back (and made here when `keep`); a rendering made
    // is kept among the cached ones when `keep`. Afterwards the library is
    // this thread's alone.
    void FinishWorker(bool keep);
    // Keeps the scroll bars from repainting (they show what they showed)
    // until released.
    void HoldScrollBars(bool hold);
    // After a paint of the viewport: lets held scroll bars repaint in the
    // next frame.
    void ReleaseScrollBarsLater();

    QPointer<QPdfDocument> document_;
    int pageCount_ = 0;
    std::vector<QSizeF> points_;  // empty: not asked yet
    QSizeF first_;
    double zoom_ = 1.0;
    int rendered_ = 0;

    struct Rendered {
        int page;
        QSize scaled;  // the whole page's size in pixels
        QRect part;    // the part rendered, in page pixels
        QImage image;
        // The image's rows from laidTop to laidBottom are laid on white
        // paper; the others still hold the library's transparent rendering.
        // A paint into the window lays rows on white as it copies them; a
        // paint elsewhere lays the rows it shows in place first.
        int laidTop = 0;
        int laidBottom = 0;
    };
    std::deque<Rendered> cache_;

    // The first page's rendering handed to the worker, if any: whichever
    // thread comes to it first makes it.
    struct FirstPageJob;
    std::shared_ptr<FirstPageJob> pending_;
    QThreadPool worker_;
    bool barsHeld_ = false;
};

}  // namespace viewer::qt
