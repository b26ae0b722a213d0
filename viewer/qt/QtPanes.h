#pragma once
// The pane components of the real window. The text, GIF, web, PDF and Flash
// panes are real components; the panes whose viewers are not written yet are placeholders
// that say so on screen and accept every call, remembering what they were
// given, so that the window's logic runs unchanged.

#include "platform/fs/FileSystem.h"
#include "platform/media/MpvPlayer.h"
#include "platform/panes/PaneSet.h"
#include "viewer/qt/QtFlashPlayer.h"
#include "viewer/qt/LazyDocumentPanes.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QBuffer;
class QByteArray;
class QLabel;
class QMovie;
class QTextEdit;

namespace viewer::qt {

// The rich text box: rich text documents and every other file shown as
// plain text. A file longer than the pane reads shows its head, with a
// notice in the pane's corner that says so.
class QtRichTextBox final : public platform::panes::IRichTextBox {
public:
    explicit QtRichTextBox(platform::IFileSystem& fs);
    ~QtRichTextBox() override;

    bool LoadFile(const std::string& path) override;
    bool SaveFile(const std::string& path, platform::panes::RichTextFormat format) override;
    std::optional<std::string> Text() const override;
    bool SetText(const std::string& text) override;

    QTextEdit* Widget() const;
    // The notice shown while the pane holds only the head of a file.
    QLabel* HeadNotice() const;

private:
    void ShowText(const std::string& text, bool head);
    // Shows or hides the notice that only the file's head is shown.
    void ShowNotice(bool head);

    platform::IFileSystem& fs_;
    QPointer<QTextEdit> edit_;
    QPointer<QLabel> notice_;  // a child of the text view
    bool sized_ = false;       // whether the notice has been measured
};

// A pane that is not available yet: a widget with a clear notice.
QLabel* MakePlaceholder(const QString& what);

// The animated GIF control: plays the animation over and over and takes
// its size, as the real control does. A file it cannot show leaves it empty.
class QtGifControl final : public platform::panes::IGifControl {
public:
    explicit QtGifControl(const platform::IFileSystem& fs);
    ~QtGifControl() override;
    bool SetFileName(const std::string& path) override;
    std::optional<std::pair<int, int>> Extent() const override { return extent_; }

    QLabel* Widget() const;
    QMovie* Movie() const { return movie_.get(); }

private:
    // Stops and forgets the animation shown; the pane is empty.
    void Clear();

    const platform::IFileSystem& fs_;
    QPointer<QLabel> label_;
    // The file's bytes and the device the movie reads them from, which
    // outlive the movie.
    std::unique_ptr<QByteArray> data_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QMovie> movie_;
    std::optional<std::pair<int, int>> extent_;
};

class PlaceholderDjVuControl final : public platform::panes::IDjVuControl {
public:
    std::optional<std::string> SRC() const override { return src; }
    bool SetSRC(const std::string& value) override {
        src = value;
        return true;
    }
    std::string src;
};

// The Save As dialog over the Windows paths of the file system.
class QtCommonDialog final : public platform::panes::ICommonDialog {
public:
    explicit QtCommonDialog(const platform::IFileSystem& fs) : fs_(fs) {}
    std::string FileName() const override { return fileName_; }
    void SetFileName(const std::string& fileName) override { fileName_ = fileName; }
    std::string InitDir() const override { return initDir_; }
    void SetInitDir(const std::string& folder) override { initDir_ = folder; }
    bool ShowSave() override;
    void SetParent(QWidget* parent) { parent_ = parent; }

private:
    const platform::IFileSystem& fs_;
    std::string fileName_, initDir_;
    QPointer<QWidget> parent_;
};

// Every pane component of the main window, with the widget each shows in.
// The widgets are made without a parent; the binder places them in the
// window, which then owns them.
class QtPanes {
public:
    // `audioOutput` is the media player's: "" for the system's sound, "null"
    // for none.
    explicit QtPanes(platform::IFileSystem& fs, std::string audioOutput = {});
    ~QtPanes();
    QtPanes(const QtPanes&) = delete;
    QtPanes& operator=(const QtPanes&) = delete;

    platform::panes::PaneSet Set();
    // The widget of a pane by its design name; null for panes without one.
    QWidget* WidgetFor(std::string_view name) const;

    QtRichTextBox RTF1;
    platform::media::MpvPlayer MM1;
    LazyWebBrowser Web1;
    LazyPdfControl PDF1;
    QtFlashPlayer Flash1;
    QtGifControl Gif;
    PlaceholderDjVuControl DjVu1;
    QtCommonDialog CD1;

private:
    std::vector<std::pair<platform::panes::PaneId, QPointer<QWidget>>> widgets_;
};

}  // namespace viewer::qt
