#include "viewer/qt/QtPanes.h"

#include "kernel/WindowsPathRules.h"
#include "viewer/panes/PlainText.h"
#include "viewer/panes/TextPaneFile.h"
#include "viewer/qt/MediaPane.h"
#include "viewer/qt/RichTextDocument.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QTextEdit>


namespace viewer::qt {
namespace {

// A text view that can keep a strip above the text free for a notice.
class NoticeTextEdit final : public QTextEdit {
public:
    using QTextEdit::setViewportMargins;
};

// An animation larger than this is not loaded.
constexpr std::size_t kLargestAnimation = std::size_t{256} << 20;

}  // namespace

// QtRichTextBox

QtRichTextBox::QtRichTextBox(platform::IFileSystem& fs) : fs_(fs), edit_(new NoticeTextEdit) {
    edit_->setObjectName("RTF1.view");
    edit_->setAcceptRichText(false);
    edit_->setLineWrapMode(QTextEdit::WidgetWidth);
    // In a strip above the text, not in it: the text stays the file's.
    notice_ = new QLabel(QString::fromUtf8("Показано только начало файла: первые %1 Мбайт")
                             .arg(textpane::kLargestText >> 20),
                         edit_);
    notice_->setObjectName("RTF1.headNotice");
    notice_->setAutoFillBackground(true);
    notice_->setStyleSheet("QLabel { background: #fff3c0; color: #000000; padding: 2px 6px; }");
    // Sized when first shown: measuring it styles the label and loads its
    // font, which a start that shows no long file need not pay for.
    notice_->hide();
}

QtRichTextBox::~QtRichTextBox() {
    // Still without a window: nobody else will delete it.
    if (edit_ && edit_->parent() == nullptr) delete edit_.data();
}

QTextEdit* QtRichTextBox::Widget() const { return edit_; }

QLabel* QtRichTextBox::HeadNotice() const { return notice_; }

bool QtRichTextBox::LoadFile(const std::string& path) {
    if (!edit_) return false;
    if (!fs_.FileExists(path)) return false;
    // One byte more than is shown tells whether the file goes on.
    std::optional<std::string> head = fs_.ReadHead(path, textpane::kLargestText + 1);
    if (!head) return false;
    const bool cut = head->size() > textpane::kLargestText;
    if (cut) head->resize(textpane::kLargestText);
    // A rich text file is shown formatted; any other as plain text.
    if (textpane::LooksLikeRtf(*head)) {
        ShowRichDocument(*edit_->document(), textpane::ReadRtf(*head));
        ShowNotice(cut);
    } else {
        ShowText(textpane::PaneText(*head, cut), cut);
    }
    return true;
}

void QtRichTextBox::ShowText(const std::string& text, bool head) {
    edit_->setPlainText(QString::fromStdString(text));
    ShowNotice(head);
}

void QtRichTextBox::ShowNotice(bool head) {
    if (!notice_) return;
    if (head && !sized_) {
        notice_->adjustSize();
        notice_->move(edit_->frameWidth(), edit_->frameWidth());
        sized_ = true;
    }
    notice_->setVisible(head);
    static_cast<NoticeTextEdit*>(edit_.data())->setViewportMargins(0, head ? notice_->height() : 0, 0, 0);
}

bool QtRichTextBox::SaveFile(const std::string& path, platform::panes::RichTextFormat format) {
    if (!edit_) return false;
    const std::string bytes = format == platform::panes::RichTextFormat::Rtf
                                  ? textpane::WriteRtf(RichDocumentOf(*edit_->document()))
                                  : edit_->toPlainText().toStdString();
    return bool(fs_.WriteAll(path, bytes));
}

std::optional<std::string> QtRichTextBox::Text() const {
    if (!edit_) return std::nullopt;
    return edit_->toPlainText().toStdString();
}

bool QtRichTextBox::SetText(const std::string& text) {
    if (!edit_) return false;
    ShowText(text, false);
    return true;
}

// Placeholders

QLabel* MakePlaceholder(const QString& what) {
    auto* label = new QLabel(what + QString::fromUtf8("\n\nПросмотр файлов этого типа пока недоступен"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    label->setStyleSheet("QLabel { background: #202020; color: #c0c0c0; border: 1px solid #606060; }");
    return label;
}

QtGifControl::QtGifControl(const platform::IFileSystem& fs) : fs_(fs), label_(new QLabel) {
    label_->setObjectName("Gif.view");
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QtGifControl::~QtGifControl() {
    if (label_) label_->setMovie(nullptr);
    if (label_ && label_->parent() == nullptr) delete label_.data();
}

QLabel* QtGifControl::Widget() const { return label_; }

bool QtGifControl::SetFileName(const std::string& path) {
    if (!label_) return false;
    // Whatever fails below, the previous animation no longer shows.
    Clear();
    if (!fs_.FileExists(path)) return false;
    std::optional<std::string> bytes = fs_.ReadHead(path, kLargestAnimation);
    if (!bytes) return false;
    // The movie reads its frames from memory as it plays.
    auto data = std::make_unique<QByteArray>(QByteArray::fromStdString(*bytes));
    auto buffer = std::make_unique<QBuffer>(data.get());
    buffer->open(QIODevice::ReadOnly);
    auto movie = std::make_unique<QMovie>(buffer.get());
    // The first frame must decode, or there is nothing to show.
    if (!movie->isValid() || !movie->jumpToFrame(0) || movie->currentImage().isNull()) return false;
    const QSize size = movie->currentImage().size();
    buffer_ = std::move(buffer);
    data_ = std::move(data);
    movie_ = std::move(movie);
    extent_ = std::pair{size.width(), size.height()};
    label_->setMovie(movie_.get());
    movie_->start();
    return true;
}

void QtGifControl::Clear() {
    label_->setMovie(nullptr);
    label_->clear();
    movie_.reset();
    buffer_.reset();
    data_.reset();
    extent_.reset();
}

bool QtCommonDialog::ShowSave() {
    QString start;
    const std::string initial = fileName_.find_first_of("\\/") != std::string::npos || initDir_.empty()
                                    ? fileName_
                                    : kernel::JoinWindowsPath(initDir_, fileName_);
    if (auto host = fs_.ToHost(initial)) start = QString::fromStdString(host->string());
    const QString chosen = QFileDialog::getSaveFileName(parent_, QString::fromUtf8("Сохранить как"), start);
    if (chosen.isEmpty()) return false;
    std::optional<std::string> windows = fs_.ToWindows(std::filesystem::path(chosen.toStdString()));
    if (!windows) return false;  // outside every drive: the program could not name it
    fileName_ = *windows;
    return true;
}

// QtPanes

QtPanes::QtPanes(platform::IFileSystem& fs, std::string audioOutput)
    : RTF1(fs), MM1(fs, {platform::media::VideoOutput::Frames, std::move(audioOutput)}), Web1(fs), PDF1(fs),
      Flash1(fs), Gif(fs), CD1(fs) {
    using platform::panes::PaneId;
    widgets_.emplace_back(PaneId::RTF1, RTF1.Widget());
    widgets_.emplace_back(PaneId::MM1, new MediaFrame(MM1));
    widgets_.emplace_back(PaneId::Web1, Web1.Widget());
    widgets_.emplace_back(PaneId::PDF1, PDF1.Widget());
    widgets_.emplace_back(PaneId::Flash1, Flash1.Widget());
    widgets_.emplace_back(PaneId::Gif, Gif.Widget());
    widgets_.emplace_back(PaneId::DjVu1, MakePlaceholder(QString::fromUtf8("Документ DjVu")));
}

QtPanes::~QtPanes() {
    using platform::panes::PaneId;
    // The text, GIF, web, PDF and Flash components delete their own widgets.
    // The media player's face goes before the player it shows, wherever it
    // stands.
    for (auto& [id, widget] : widgets_) {
        const bool own = id == PaneId::RTF1 || id == PaneId::Gif || id == PaneId::Web1 || id == PaneId::PDF1 ||
                         id == PaneId::Flash1;
        if (id == PaneId::MM1 && widget) delete widget.data();
        else if (!own && widget && widget->parent() == nullptr) delete widget.data();
    }
}

platform::panes::PaneSet QtPanes::Set() {
    platform::panes::PaneSet set;
    set.MM1 = &MM1;
    set.Web1 = &Web1;
    set.RTF1 = &RTF1;
    set.PDF1 = &PDF1;
    set.Flash1 = &Flash1;
    set.Gif = &Gif;
    set.DjVu1 = &DjVu1;
    set.CD1 = &CD1;
    set.Win1 = nullptr;  // nothing connects the socket; the step that reads it is skipped
    return set;
}

QWidget* QtPanes::WidgetFor(std::string_view name) const {
    std::optional<platform::panes::PaneId> id = platform::panes::PaneByName(name);
    for (const auto& [pane, widget] : widgets_) {
        if (id == pane) return widget;
    }
    return nullptr;
}

}  // namespace viewer::qt
