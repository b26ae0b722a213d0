// The document panes of the real program, offscreen: a rich text file, a
// PDF (in the pane and full screen), a Flash movie's card and web pages from
// a file and from a server on 127.0.0.1, each checked by what the window
// shows.

#include "viewer/qt/ViewerApp.h"

#include "platform/fs/HostFileSystem.h"
#include "tests/support/SampleSwf.h"
#include "tests/support/StandInFileSystem.h"
#include "tests/viewer/qt/TestApp.h"
#include "viewer/panes/RichText.h"
#include "viewer/qt/LazyDocumentPanes.h"
#include "viewer/qt/QtFlashPlayer.h"

#include <QAbstractScrollArea>
#include <QEventLoop>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <fstream>

namespace viewer::qt {
namespace {

// A PDF whose pages are each filled with one colour.
void WritePdf(const std::filesystem::path& path, const std::vector<QColor>& pages) {
    QPdfWriter writer(QString::fromStdString(path.string()));
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) writer.newPage();
        painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), pages[i]);
    }
}

// How many pixels of an image are close to a colour.
int CountNear(const QImage& image, QColor color, int tolerance = 40) {
    int count = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) < tolerance && std::abs(p.green() - color.green()) < tolerance &&
                std::abs(p.blue() - color.blue()) < tolerance)
                ++count;
        }
    }
    return count;
}

// Whether a widget comes to show a colour over at least a share of its
// area within the time. It looks every 100 ms from a running event loop,
// as the program's own: the web engine moves what it loads through the
// window's thread, which a loop of waits and sleeps would slow down.
bool Shows(QWidget* widget, QColor color, int timeoutMs = 15000, double share = 0.2) {
    auto looks = [&] {
        const QImage image = widget->grab().toImage();
        return !image.isNull() && CountNear(image, color) * 4 > share * image.width() * image.height();
    };
    if (looks()) return true;
    QEventLoop loop;
    bool shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (looks()) {
            shown = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(100);
    loop.exec();
    return shown;
}

class DocumentPanesEndToEndTest : public testing::WithApp, public ::testing::Test {
protected:
    DocumentPanesEndToEndTest() {
        c.MakeFolder("Windows/system32");
        for (std::string_view component : kComponents)
            c.Write("Program Files/Viewer/" + std::string(component), "component");
        c.MakeFolder("Docs");
        fs = std::make_unique<platform::HostFileSystem>(
            std::vector<platform::DriveEntry>{{'C', c.path(), "SYSTEM"}});
        options.fs = fs.get();
        options.dialogs = &dialogs;
        options.programFolder = "C:\\Program Files\\Viewer";
        options.endProgram = [] {};
        app = std::make_unique<ViewerApp>(options);
    }

    void StartIn(const QString& file) {
        app->Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->Window()));
        app->Window().resize(1300, 1000);
        // A first start complains about the missing settings file.
        dialogs.ClearLog();
        ASSERT_EQ(app->Form().Dir1.SetPath("C:\\Docs"), platform::FsError::None);
        app->Form().File1.SetPath("C:\\Docs");
        Choose(file);
    }

    void Choose(const QString& name) {
        app->Form().File1.Refresh();
        for (int i = 0; i < app->Form().File1.ListCount(); ++i) {
            if (app->Form().File1.List(i) == name.toStdString()) {
                app->Form().File1.SetListIndex(i);
                app->Form().File1.RaiseClick();
                return;
            }
        }
        FAIL() << name.toStdString() << " is not listed";
    }

    // Whether the page a pane's Flash movie plays in is muted.
    static bool MovieMuted(QWidget* pane) {
        auto* view = pane->findChild<QWebEngineView*>("Flash.movie");
        return view != nullptr && view->page()->isAudioMuted();
    }

    testsupport::TempFolder c;
    std::unique_ptr<platform::HostFileSystem> fs;
    platform::ui::FakeDialogs dialogs;
    ViewerOptions options;
    std::unique_ptr<ViewerApp> app;
};

TEST_F(DocumentPanesEndToEndTest, RichTextShowsFormattedAndSavesWhatReadsBack) {
    c.Write("Docs/letter.rtf",
            "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
            "\\pard\\qc\\f0\\fs96\\b\\cf1 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\b0\\cf0\\par\\pard\\fs24 {\\i second}}");
    StartIn("letter.rtf");
    auto* edit = qobject_cast<QTextEdit*>(app->Binder().WidgetOf("RTF1"));
    ASSERT_NE(edit, nullptr);
    ASSERT_FALSE(edit->isHidden());
    EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("Привет\nsecond"));
    // Large red letters, centred: red shows, and only away from the left edge.
    const QImage shot = edit->viewport()->grab().toImage();
    EXPECT_GT(CountNear(shot, Qt::red), 50);
    EXPECT_EQ(CountNear(shot.copy(0, 0, shot.width() / 4, shot.height()), Qt::red), 0);

    // Save as: the file reads back with the same text and formats.
    dialogs.ClearLog();
    app->Panes().CD1.SetFileName("");
    ASSERT_TRUE(app->Panes().RTF1.SaveFile("C:\\Docs\\copy.rtf", platform::panes::RichTextFormat::Rtf));
    std::ifstream in(c.path() / "Docs" / "copy.rtf", std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const textpane::RichDocument back = textpane::ReadRtf(saved);
    EXPECT_EQ(textpane::PlainTextOf(back), "Привет\nsecond");
    ASSERT_EQ(back.paragraphs.size(), 2u);
    EXPECT_EQ(back.paragraphs[0].alignment, textpane::Alignment::Center);
    ASSERT_FALSE(back.paragraphs[0].runs.empty());
    EXPECT_TRUE(back.paragraphs[0].runs[0].format.bold);
    EXPECT_EQ(back.paragraphs[0].runs[0].format.color, std::optional<std::uint32_t>(0xFF0000));
    EXPECT_EQ(back.paragraphs[0].runs[0].format.halfPoints, 96);
    EXPECT_TRUE(back.paragraphs[1].runs[0].format.italic);
}

TEST_F(DocumentPanesEndToEndTest, PdfFillsThePaneScrollsAndOpensFullScreen) {
    WritePdf(c.path() / "Docs" / "book.pdf", {QColor(200, 30, 30), QColor(30, 30, 200), QColor(30, 160, 30)});
    c.Write("Docs/locked.pdf", "%PDF-1.7\n1 0 obj <</Type/Catalog>> endobj\ntrailer <</Root 1 0 R>>\n%%EOF");
    c.Write("Docs/empty.pdf", "");
    StartIn("book.pdf");
    QWidget* pane = app->Binder().WidgetOf("PDF1");
    ASSERT_FALSE(pane->isHidden());
    EXPECT_EQ(pane->geometry(), QRect(272, 48, 1000, 897));
    EXPECT_TRUE(DocumentModuleLoaded());
    EXPECT_TRUE(Shows(pane, QColor(200, 30, 30)));
    // Scrolled to the end, the last page shows.
    auto* area = pane->findChild<QAbstractScrollArea*>();
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    EXPECT_TRUE(Shows(pane, QColor(30, 160, 30)));

    // Full screen: the document over the screen, the close button on top.
    app->Form().FULL.RaiseClick();
    QMainWindow* full = app->WindowOf("FULLPDF");
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(full));
    EXPECT_TRUE(Shows(full, QColor(200, 30, 30)));
    QPushButton* button = nullptr;
    for (QPushButton* b : full->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8("Закрыть")) button = b;
    ASSERT_NE(button, nullptr);
    const QPoint middle = button->mapTo(full, button->rect().center());
    EXPECT_EQ(full->childAt(middle), button) << "nothing lies over the button";
    EXPECT_TRUE(dialogs.MessageTexts().empty());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(app->WindowOf("FULLPDF"), nullptr);

    // Damaged or empty: the pane stays empty, full screen says "Ошибка!".
    for (const char* name : {"locked.pdf", "empty.pdf"}) {
        dialogs.ClearLog();
        Choose(name);
        EXPECT_FALSE(pane->isHidden());
        EXPECT_FALSE(Shows(pane, QColor(200, 30, 30), 300)) << name;
        app->Form().FULL.RaiseClick();
        EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{"Ошибка!"}) << name;
        ASSERT_NE(app->WindowOf("FULLPDF"), nullptr);
        app->Root().Unload("FULLPDF");
    }
}

// Without the Flash player, a movie shows the card of its header.
TEST_F(DocumentPanesEndToEndTest, FlashShowsItsHeaderCardAndStopsForFullScreen) {
    UseFlashPlayerFrom(QString());
    struct Restore {
        ~Restore() { UseFlashPlayerFrom(std::nullopt); }
    } restore;
    std::ifstream in(std::filesystem::path(VIEWER_SOURCE_DIR) / "tests/viewer/panes/swf_corpus/zlib.swf",
                     std::ios::binary);
    c.Write("Docs/movie.swf", std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    StartIn("movie.swf");
    ASSERT_FALSE(app->Binder().WidgetOf("Flash1")->isHidden());
    QLabel* card = app->Panes().Flash1.Card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(app->Panes().Flash1.Playing());
    EXPECT_TRUE(card->text().contains(QString::fromUtf8("Размер кадра: 550 x 400"))) << card->text().toStdString();
    EXPECT_TRUE(card->text().contains(QString::fromUtf8("Частота кадров: 24")));
    app->Form().FULL.RaiseClick();
    QMainWindow* full = app->WindowOf("FullFLASH");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(card->text().isEmpty()) << "the movie in the main window is unloaded";
    bool found = false;
    for (QLabel* label : full->findChildren<QLabel*>())
        found = found || label->text().contains(QString::fromUtf8("550 x 400"));
    EXPECT_TRUE(found);
}

// With the Flash player the build fetched, the movie plays: a blue stage
// with a red rectangle in its middle, scaled to fit the pane; "0" unloads
// it, and choosing the file again plays it again.
TEST_F(DocumentPanesEndToEndTest, FlashPlaysFittedInThePaneUntilUnloaded) {
    if (FlashPlayerFolder().isEmpty()) GTEST_SKIP() << "the build has no Flash player (npm was missing)";
    const QColor stage(30, 60, 200), red(220, 20, 20);
    c.Write("Docs/movie.swf", testsupport::MakeSwf(200, 150, 0x1E3CC8, {{50, 40, 100, 70, 0xDC1414}}));
    StartIn("movie.swf");
    QWidget* pane = app->Binder().WidgetOf("Flash1");
    ASSERT_FALSE(pane->isHidden());
    EXPECT_TRUE(app->Panes().Flash1.Playing());
    ASSERT_TRUE(Shows(pane, red, 60000, 0.1)) << "the movie played";
    EXPECT_FALSE(MovieMuted(pane)) << "with sound";
    // 200 x 150 fitted into 1000 x 897: five times larger, 73 pixels from
    // the top; the rectangle is 500 x 350 in the middle of the stage.
    QImage shot = pane->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1000, 897));
    EXPECT_GT(CountNear(shot.copy(250 + 10, 273 + 10, 480, 330), red), 480 * 330 / 4 * 9 / 10);
    EXPECT_GT(CountNear(shot.copy(20, 100, 200, 600), stage), 200 * 600 / 4 * 9 / 10) << "the stage left of it";
    EXPECT_EQ(CountNear(shot.copy(0, 0, 1000, 60), red) + CountNear(shot.copy(0, 0, 1000, 60), stage), 0)
        << "the band above the stage is the page's";

    ASSERT_TRUE(app->Panes().Flash1.SetMovie("0"));
    EXPECT_FALSE(app->Panes().Flash1.Playing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return CountNear(pane->grab().toImage(), red) == 0; }, 5000));
    Choose("movie.swf");
    EXPECT_TRUE(Shows(pane, red, 30000, 0.1));

    // A movie whose header lies about its length and whose body breaks off:
    // the player shows the empty white stage the header describes (550 x
    // 400, fitted), and the program goes on.
    const std::string header("FWS\x0A\xFF\xFF\x00\x00"
                             "\x78\x00\x05\x5F\x00\x00\x0F\xA0\x00\x00\x18\x01\x00",
                             21);
    c.Write("Docs/liar.swf", header + "broken off");
    Choose("liar.swf");
    EXPECT_TRUE(app->Panes().Flash1.Playing());
    EXPECT_TRUE(Shows(pane, Qt::white, 30000, 0.7));
    EXPECT_FALSE(Shows(pane, red, 300, 0.01));
    EXPECT_TRUE(app->Panes().Flash1.SetMovie("0"));
}

// Full screen plays the movie there, and the main window's pane unloads it.
// The full-screen window takes over the pane's running player (its web
// view) instead of starting another, and the pane gets it back, emptied,
// when the window closes. A program run without sound plays movies muted.
TEST_F(DocumentPanesEndToEndTest, FlashPlaysFullScreenAndStopsInTheMainWindow) {
    if (FlashPlayerFolder().isEmpty()) GTEST_SKIP() << "the build has no Flash player (npm was missing)";
    app.reset();
    options.silent = true;
    app = std::make_unique<ViewerApp>(options);
    const QColor red(220, 20, 20);
    c.Write("Docs/movie.swf", testsupport::MakeSwf(200, 150, 0x1E3CC8, {{50, 40, 100, 70, 0xDC1414}}));
    StartIn("movie.swf");
    QWidget* pane = app->Binder().WidgetOf("Flash1");
    EXPECT_TRUE(app->Panes().Flash1.Playing());
    ASSERT_TRUE(Shows(pane, red, 60000, 0.1)) << "the movie played in the pane";
    const QPointer<QWebEngineView> running = pane->findChild<QWebEngineView*>("Flash.movie");
    ASSERT_NE(running, nullptr);
    app->Form().FULL.RaiseClick();
    QMainWindow* full = app->WindowOf("FullFLASH");
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(full));
    EXPECT_EQ(app->Panes().Flash1.Movie(), std::optional<std::string>("0"));
    EXPECT_FALSE(app->Panes().Flash1.Playing());
    EXPECT_EQ(full->findChild<QWebEngineView*>("Flash.movie"), running.data()) << "the pane's player, taken over";
    EXPECT_EQ(pane->findChild<QWebEngineView*>("Flash.movie"), nullptr);
    EXPECT_TRUE(Shows(full, red, 60000, 0.1));
    // The stage fitted to the window, the red rectangle in its middle and
    // the blue stage beside it; the "Закрыть" button stays above the movie.
    const QImage shot = full->grab().toImage();
    const QSize stage = QSize(200, 150).scaled(shot.size(), Qt::KeepAspectRatio);
    const QPoint middle(shot.width() / 2, shot.height() / 2);
    EXPECT_EQ(CountNear(shot.copy(QRect(middle - QPoint(20, 20), QSize(40, 40))), red), 20 * 20);
    EXPECT_EQ(CountNear(shot.copy(QRect(middle - QPoint(stage.width() * 2 / 5, 0), QSize(10, 10))),
                        QColor(30, 60, 200)),
              5 * 5);
    QPushButton* close = full->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    EXPECT_FALSE(close->visibleRegion().isEmpty());
    EXPECT_TRUE(MovieMuted(full));
    EXPECT_FALSE(Shows(pane, red, 500, 0.01)) << "the main window's movie is unloaded";

    app->Root().Unload("FullFLASH");
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->findChild<QWebEngineView*>("Flash.movie") != nullptr; }, 5000));
    ASSERT_NE(running, nullptr) << "the view outlives the full-screen window";
    EXPECT_EQ(pane->findChild<QWebEngineView*>("Flash.movie"), running.data()) << "back in the pane";
    EXPECT_TRUE(MovieMuted(pane));
    EXPECT_FALSE(app->Panes().Flash1.Playing());
    EXPECT_EQ(app->Panes().Flash1.Movie(), std::optional<std::string>("0"));
    EXPECT_FALSE(Shows(pane, red, 1000, 0.01)) << "the pane shows what it showed while the window was open";
    Choose("movie.swf");
    EXPECT_TRUE(Shows(pane, red, 30000, 0.1)) << "and plays the next movie in that view";
    EXPECT_EQ(pane->findChildren<QWebEngineView*>("Flash.movie").size(), 1);
}

// A movie chosen in the main window while the full-screen window holds the
// pane's player plays in a view of the pane's own; the view coming back
// when the window closes is let go, and the pane goes on playing.
TEST_F(DocumentPanesEndToEndTest, FlashPlaysAMovieChosenWhileFullScreenInANewView) {
    if (FlashPlayerFolder().isEmpty()) GTEST_SKIP() << "the build has no Flash player (npm was missing)";
    const QColor red(220, 20, 20), green(20, 200, 20);
    c.Write("Docs/movie.swf", testsupport::MakeSwf(200, 150, 0x1E3CC8, {{50, 40, 100, 70, 0xDC1414}}));
    c.Write("Docs/other.swf", testsupport::MakeSwf(200, 150, 0x1E3CC8, {{50, 40, 100, 70, 0x14C814}}));
    StartIn("movie.swf");
    QWidget* pane = app->Binder().WidgetOf("Flash1");
    ASSERT_TRUE(Shows(pane, red, 60000, 0.1));
    const QPointer<QWebEngineView> first = pane->findChild<QWebEngineView*>("Flash.movie");
    app->Form().FULL.RaiseClick();
    QMainWindow* full = app->WindowOf("FullFLASH");
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(Shows(full, red, 30000, 0.1));

    Choose("other.swf");
    EXPECT_TRUE(app->Panes().Flash1.Playing());
    EXPECT_TRUE(Shows(pane, green, 60000, 0.1));
    EXPECT_TRUE(Shows(full, red, 1000, 0.1)) << "the full-screen window keeps its movie";
    app->Root().Unload("FullFLASH");
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000)) << "the view that came back is let go";
    EXPECT_EQ(pane->findChildren<QWebEngineView*>("Flash.movie").size(), 1);
    EXPECT_TRUE(Shows(pane, green, 5000, 0.1));
    EXPECT_EQ(app->Panes().Flash1.Movie(), std::optional<std::string>("C:\\Docs\\other.swf"));
}

// The players on their own: a view taken over stays whole whichever of the
// two players ends first. When the taker's frame goes first the view goes
// back to the lender, emptied, and plays its next movie; when the lender
// goes first the taker keeps playing.
TEST_F(DocumentPanesEndToEndTest, FlashViewTakenOverOutlivesEitherPlayerEndingFirst) {
    if (FlashPlayerFolder().isEmpty()) GTEST_SKIP() << "the build has no Flash player (npm was missing)";
    const QColor red(220, 20, 20);
    c.Write("Docs/movie.swf", testsupport::MakeSwf(200, 150, 0x1E3CC8, {{50, 40, 100, 70, 0xDC1414}}));
    const std::string movie = "C:\\Docs\\movie.swf";
    // The web engine warns when a profile is released before its page (the
    // page may then crash); a view moving between frames must not do that.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.contains("profile")) warnings << m;
    });
    struct Restore {
        QtMessageHandler previous;
        ~Restore() { qInstallMessageHandler(previous); }
    } restore{previous};
    for (const bool lenderEndsFirst : {false, true}) {
        SCOPED_TRACE(lenderEndsFirst ? "the lender ends first" : "the taker's window goes first");
        auto lender = std::make_unique<QtFlashPlayer>(*fs);
        lender->Widget()->resize(400, 300);
        lender->Widget()->show();
        ASSERT_TRUE(lender->SetMovie(movie));
        ASSERT_TRUE(Shows(lender->Widget(), red, 60000, 0.1));
        const QPointer<QWebEngineView> view = lender->Widget()->findChild<QWebEngineView*>("Flash.movie");
        ASSERT_NE(view, nullptr);

        auto window = std::make_unique<QWidget>();
        auto taker = std::make_unique<QtFlashPlayer>(*fs);
        taker->Widget()->setParent(window.get());
        taker->Widget()->resize(400, 300);
        window->resize(400, 300);
        window->show();
        ASSERT_TRUE(taker->SetMovie(movie));
        EXPECT_TRUE(taker->Playing());
        EXPECT_FALSE(lender->Playing());
        EXPECT_EQ(window->findChild<QWebEngineView*>("Flash.movie"), view.data());
        EXPECT_TRUE(Shows(window.get(), red, 5000, 0.1)) << "the movie goes on in the taker's window";

        if (lenderEndsFirst) {
            lender.reset();
            EXPECT_NE(view, nullptr);
            EXPECT_TRUE(Shows(window.get(), red, 5000, 0.1));
            window.reset();  // the taker's frame with it
            EXPECT_TRUE(view.isNull());
            taker.reset();
        } else {
            window.reset();
            ASSERT_NE(view, nullptr) << "back with the lender";
            EXPECT_EQ(lender->Widget()->findChild<QWebEngineView*>("Flash.movie"), view.data());
            EXPECT_FALSE(Shows(lender->Widget(), red, 1000, 0.01)) << "emptied";
            taker.reset();
            ASSERT_TRUE(lender->SetMovie(movie));
            EXPECT_TRUE(Shows(lender->Widget(), red, 30000, 0.1));
            EXPECT_EQ(lender->Widget()->findChild<QWebEngineView*>("Flash.movie"), view.data());
            lender.reset();
            EXPECT_TRUE(view.isNull());
        }
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }
}

TEST_F(DocumentPanesEndToEndTest, WebPagesFromAFileAndFromALocalServer) {
    // A local page whose colours come from its style sheet and its script.
    c.Write("Docs/site.css", "body { background: rgb(0, 128, 0); margin: 0 }");
    c.Write("Docs/page.htm",
            "<html><head><link rel=stylesheet href=site.css></head><body>"
            "<div id=box style='width:400px;height:300px'></div>"
            "<script>document.getElementById('box').style.background = 'rgb(0, 0, 255)'</script></body></html>");
    StartIn("page.htm");
    QWidget* pane = app->Binder().WidgetOf("Web1");
    ASSERT_FALSE(pane->isHidden());
    // The engine's first start may be slow on a busy machine.
    EXPECT_TRUE(Shows(pane, QColor(0, 128, 0), 60000));
    EXPECT_TRUE(Shows(pane, QColor(0, 0, 255), 5000, 0.1)) << "the script ran";

    // The same pane from a server on this machine.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                if (!socket->readAll().contains("\r\n\r\n")) return;
                const QByteArray body = "<html><body style='background: rgb(255, 128, 0)'>served</body></html>";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/";
    ASSERT_TRUE(app->Panes().Web1.Navigate(url));
    EXPECT_TRUE(Shows(pane, QColor(255, 128, 0), 30000));
}

}  // namespace
}  // namespace viewer::qt
