#include "viewer/qt/QtFlashPlayer.h"

#include "viewer/panes/SwfHeader.h"

#include <QLabel>

namespace viewer::qt {
namespace {

// The header and the first bytes of the body it describes.
constexpr std::size_t kHeadBytes = 4096;

}  // namespace

QtFlashPlayer::QtFlashPlayer(const platform::IFileSystem& fs) : fs_(fs), card_(new QLabel) {
    card_->setObjectName("Flash.card");
    card_->setAlignment(Qt::AlignCenter);
    card_->setWordWrap(true);
    card_->setAutoFillBackground(true);
    card_->setStyleSheet("QLabel { background: #1e1e2e; color: #e0e0e0; font-size: 15px; }");
}

QtFlashPlayer::~QtFlashPlayer() {
    if (card_ && card_->parent() == nullptr) delete card_.data();
}

QLabel* QtFlashPlayer::Widget() const { return card_; }

bool QtFlashPlayer::SetMovie(const std::string& movie) {
    if (!card_) return false;
    card_->clear();
    movie_ = movie;
    if (movie == "0") return true;
    std::optional<std::string> head = fs_.ReadHead(movie, kHeadBytes);
    std::optional<textpane::SwfHeader> header = head ? textpane::ReadSwfHeader(*head) : std::nullopt;
    if (!header) {
        card_->setText(QString::fromUtf8("Это не Flash-ролик, или файл не читается"));
        return false;
    }
    card_->setText(QString::fromStdString(textpane::DescribeSwf(*header)) +
                   QString::fromUtf8("\n\nFlash-ролики здесь не воспроизводятся: показано, что сказано в заголовке файла"));
    return true;
}

}  // namespace viewer::qt
