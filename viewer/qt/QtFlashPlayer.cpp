#include "viewer/qt/QtFlashPlayer.h"

#include "viewer/panes/SwfHeader.h"
#include "viewer/qt/DocumentModule.h"
#include "viewer/qt/LazyDocumentPanes.h"

#include <QLabel>
#include <QStackedLayout>

#include <algorithm>
#include <vector>

namespace viewer::qt {
namespace {

// The header and the first bytes of the body it describes.
constexpr std::size_t kHeadBytes = 4096;

// The players alive (made and ended on the user-interface thread only).
std::vector<QtFlashPlayer*>& Players() {
    static std::vector<QtFlashPlayer*> players;
    return players;
}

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
    Players().push_back(this);
    // A window deletes what it holds: a view taken over leaves the frame
    // for its lender before the frame's children go.
    frameGoing_ = QObject::connect(frame_, &QObject::destroyed, [this] { GiveBack(); });
}

QtFlashPlayer::~QtFlashPlayer() {
    std::vector<QtFlashPlayer*>& players = Players();
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
    for (QtFlashPlayer* other : players)
        if (other->lender_ == this) other->lender_ = nullptr;
    QObject::disconnect(frameGoing_);
    GiveBack();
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

bool QtFlashPlayer::TakeOver(const std::string& movie) {
    for (QtFlashPlayer* other : Players()) {
        if (other == this || !other->playing_ || !other->player_ || other->movie_ != movie) continue;
        player_ = std::move(other->player_);
        player_->MoveTo(movieFrame_);
        playerTried_ = true;
        lender_ = other;
        // The other player shows what an unloaded movie leaves; should it be
        // told a movie before the view comes back, it makes a view anew.
        other->playing_ = false;
        other->playerTried_ = false;
        other->ShowCard(QString());
        return true;
    }
    return false;
}

void QtFlashPlayer::GiveBack() {
    if (lender_ && player_) {
        lender_->TakeBack(std::move(player_));
        playing_ = false;
    }
    lender_ = nullptr;
}

void QtFlashPlayer::TakeBack(std::unique_ptr<IFlashMovie> player) {
    // Keeps the view for its next movie, unless it made another meanwhile.
    if (player_ || !movieFrame_) return;
    player->Unload();
    player->MoveTo(movieFrame_);
    player_ = std::move(player);
    playerTried_ = true;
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
    if (!player_ && TakeOver(movie)) {
        stack_->setCurrentWidget(movieFrame_);
        playing_ = true;
        return true;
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
