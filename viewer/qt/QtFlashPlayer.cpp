#include "viewer/qt/QtFlashPlayer.h"

#include "viewer/panes/SwfHeader.h"
#include "viewer/qt/DocumentModule.h"
#include "viewer/qt/LazyDocumentPanes.h"

#include <QLabel>
#include <QStackedLayout>

namespace viewer::qt {
namespace {

// The header and the first bytes of the body it describes.
constexpr std::size_t kHeadBytes = 4096;

}  // namespace

QtFlashPlayer::QtFlashPlayer(const platform::IFileSystem& fs)
    : fs_(fs), frame_(new QWidget), card_(new QLabel), movieFrame_(new QWidget) {
    frame_->setObjectName("Flash.frame");
    card_->setObjectName("Flash.card");
    card_->setAlignment(Qt::AlignCenter);
    card_->setWordWrap(true);
    card_->setAutoFillBackground(true);
    card_->setStyleSheet("QLabel { background: #1e1e2e; color: #e0e0e0; font-size: 15px; }");
    movieFrame_->setObjectName("Flash.movieFrame");
    stack_ = new QStackedLayout(frame_);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(card_);
    stack_->addWidget(movieFrame_);
    stack_->setCurrentWidget(card_);
}

QtFlashPlayer::~QtFlashPlayer() {
    player_.reset();
    if (frame_ && frame_->parent() == nullptr) delete frame_.data();
}

QWidget* QtFlashPlayer::Widget() const { return frame_; }

QLabel* QtFlashPlayer::Card() const { return card_; }

void QtFlashPlayer::ShowCard(const QString& text) {
    if (!card_) return;
    card_->setText(text);
    stack_->setCurrentWidget(card_);
}

bool QtFlashPlayer::SetMovie(const std::string& movie) {
    if (!frame_) return false;
    movie_ = movie;
    if (playing_ && player_) player_->Unload();
    playing_ = false;
    ShowCard(QString());
    if (movie == "0") return true;

    std::optional<std::string> head = fs_.ReadHead(movie, kHeadBytes);
    std::optional<textpane::SwfHeader> header = head ? textpane::ReadSwfHeader(*head) : std::nullopt;
    if (!header) {
        ShowCard(QString::fromUtf8("Это не Flash-ролик, или файл не читается"));
        return false;
    }
    if (!playerTried_) {
        // The web engine starts with the first movie, not with the window.
        playerTried_ = true;
        player_ = MakeFlashMovie(movieFrame_);
    }
    std::optional<std::filesystem::path> host = fs_.ToHost(movie);
    if (player_ && host) {
        player_->Play(*host);
        stack_->setCurrentWidget(movieFrame_);
        playing_ = true;
        return true;
    }
    ShowCard(QString::fromStdString(textpane::DescribeSwf(*header)) +
             QString::fromUtf8("\n\nFlash-ролики здесь не воспроизводятся: показано, что сказано в заголовке файла"));
    return true;
}

}  // namespace viewer::qt
