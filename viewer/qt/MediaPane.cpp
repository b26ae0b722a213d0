/*
 * Builds the media pane around a player: a VideoSurface that paints the last rendered frame or the
 * item's name, a bar of play, stop, seek and time widgets, and one timer that drives Refresh.
 * Refresh polls the player for its status, name, duration, position and whether a frame waits,
 * updates the bar, and calls DrawFrame, which has the player render straight into an image of the
 * surface's size. The timer runs fast while something is loaded and slowly otherwise. MediaFrame
 * makes the pane only when it is first shown.
 */
#include "viewer/qt/MediaPane.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace viewer::qt {
namespace {

// Often enough for a film's frames; rarely while nothing plays.
constexpr int kFrameInterval = 30;
constexpr int kIdleInterval = 250;
// The seek bar counts tenths of a second.
constexpr int kSeekSteps = 10;

// Negative, NaN and infinite seconds show as zero. Example: 3725 s gives hours 1, minutes 2 and
// rest 5, so "1:02:05"; 65 s gives "1:05".
QString Clock(double seconds) {
    const int whole = seconds > 0 && std::isfinite(seconds) ? static_cast<int>(seconds) : 0;
    const int hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
    return hours > 0 ? QString("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QChar('0')).arg(rest, 2, 10, QChar('0'))
                     : QString("%1:%2").arg(minutes).arg(rest, 2, 10, QChar('0'));
}

}  // namespace

// Where the picture is drawn: black, the film's frame scaled into it, or the
// item's name while only sound plays.
class MediaPane::VideoSurface final : public QWidget {
public:
    VideoSurface(platform::media::MpvPlayer& player, QWidget* parent) : QWidget(parent), player_(player) {
        setObjectName("MM1.video");
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(1, 1);
    }
    QImage frame;
    QString name;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A frame is drawn only when it matches the widget's current size exactly; any other
        // frame, or none, falls back to the name on black.
        if (!frame.isNull() && frame.size() == size()) {
            painter.drawImage(0, 0, frame);
            return;
        }
        painter.fillRect(rect(), Qt::black);
        painter.setPen(QColor(0xc0, 0xc0, 0xc0));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, name);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        // Buttons become 1 for left or any other button, 2 for right and 4 for middle; modifiers
        // become bits 1 Shift, 2 Ctrl and 4 Alt. A Ctrl+Alt right double click gives button 2,
        // shift 6.
        const int button = event->button() == Qt::RightButton ? 2 : event->button() == Qt::MiddleButton ? 4 : 1;
        const Qt::KeyboardModifiers m = event->modifiers();
        const int shift = ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
                          ((m & Qt::AltModifier) ? 4 : 0);
        player_.RaiseDoubleClick(button, shift, at.x(), at.y());
    }
    // A resize drops the old frame so it is never shown at the wrong size; while something is
    // loaded, the next Refresh sees no frame and renders a new one.
    void resizeEvent(QResizeEvent*) override { frame = {}; }

private:
    platform::media::MpvPlayer& player_;
};

MediaPane::MediaPane(platform::media::MpvPlayer& player, QWidget* parent)
    : QWidget(parent), player_(player), surface_(new VideoSurface(player, this)) {
    setObjectName("MM1.pane");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    setPalette(palette);

    play_ = new QToolButton(this);
    play_->setObjectName("MM1.play");
    play_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    stop_ = new QToolButton(this);
    stop_->setObjectName("MM1.stop");
    stop_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    seek_ = new QSlider(Qt::Horizontal, this);
    seek_->setObjectName("MM1.seek");
    // Stays an empty range until a Refresh learns the duration.
    seek_->setRange(0, 0);
    time_ = new QLabel(Clock(0) + " / " + Clock(0), this);
    time_->setObjectName("MM1.time");
    // Its own colour: the window gives the pane the design's text colour.
    time_->setStyleSheet("QLabel { color: #e0e0e0; }");

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(play_);
    bar->addWidget(stop_);
    bar->addWidget(seek_, 1);
    bar->addWidget(time_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(surface_, 1);
    column->addLayout(bar);

    connect(play_, &QToolButton::clicked, this, [this] {
        player_.TogglePause();
        Refresh();
    });
    connect(stop_, &QToolButton::clicked, this, [this] {
        player_.Stop();
        Refresh();
    });
    // Seeks only on release, not while dragging; the slider counts tenths, so a value of 125 seeks
    // to 12.5 s.
    connect(seek_, &QSlider::sliderReleased, this, [this] {
        player_.Seek(static_cast<double>(seek_->value()) / kSeekSteps);
    });
    // The pane installs itself as the player's full-screen handler; the destructor clears it so
    // the player is not left with a handler into a deleted pane.
    player_.onFullScreen = [this](bool on) { ShowFullScreen(on); };

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
    timer_->start(kIdleInterval);
}

MediaPane::~MediaPane() { player_.onFullScreen = nullptr; }

QWidget* MediaPane::Surface() const { return surface_; }

void MediaPane::Refresh() {
    const bool newFrame = player_.FrameWaiting();
    const std::string status = player_.Status().value_or(std::string());
    // Opening counts as playing, so the button shows pause while a file is being opened.
    const bool playing = status == platform::panes::kPlayerPlaying || status == platform::panes::kPlayerOpening;
    const bool loaded = playing || status == platform::panes::kPlayerPaused;
    play_->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    const QString name = QString::fromStdString(player_.CurrentMediaName().value_or(std::string()));
    if (surface_->name != name) {
        surface_->name = name;
        surface_->update();
    }
    const double duration = player_.Duration().value_or(0);
    const double position = player_.CurrentPosition().value_or(0);
    // While the user drags, the range and value are left alone so the handle does not jump back
    // under the mouse.
    if (!seek_->isSliderDown()) {
        seek_->setRange(0, static_cast<int>(duration * kSeekSteps));
        seek_->setValue(static_cast<int>(position * kSeekSteps));
    }
    time_->setText(Clock(position) + " / " + Clock(duration));
    // Once nothing is loaded, the last picture is dropped and the surface falls back to the name
    // on black.
    if (!loaded && !surface_->frame.isNull()) {
        surface_->frame = {};
        surface_->update();
    }
    // A frame is rendered when the player reports a new one or when the surface has none, as after
    // a resize or a full-screen change.
    if (loaded && (newFrame || surface_->frame.isNull())) DrawFrame();
    timer_->setInterval(loaded ? kFrameInterval : kIdleInterval);
}

void MediaPane::DrawFrame() {
    // A hidden pane (the player plays on at 0 x 0) draws nothing.
    if (!isVisible() || surface_->width() <= 1 || surface_->height() <= 1) return;
    QImage frame(surface_->size(), QImage::Format_RGB32);
    // The player writes rows of bytesPerLine bytes into the image's own buffer; on failure the
    // previous frame stays.
    if (!player_.RenderFrame(frame.width(), frame.height(), static_cast<std::size_t>(frame.bytesPerLine()),
                             frame.bits()))
        return;
    surface_->frame = std::move(frame);
    surface_->update();
}

void MediaPane::ShowFullScreen(bool on) {
    // Read before any flag change, since changing Qt::Window hides the widget; only the leaving
    // branch uses it, to show the pane again only if it showed before.
    const bool visible = isVisible() || isFullScreen();
    if (on) {
        // The geometry inside the parent is saved so that leaving full screen puts the pane back
        // in place.
        placeInWindow_ = geometry();
        setWindowFlag(Qt::Window, true);
        showFullScreen();
    } else {
        setWindowFlag(Qt::Window, false);
        setGeometry(placeInWindow_);
        setVisible(visible);
    }
    // The old frame is the wrong size for the new geometry; the Refresh that follows renders a new
    // one.
    surface_->frame = {};
    Refresh();
}

MediaFrame::MediaFrame(platform::media::MpvPlayer& player, QWidget* parent) : QWidget(parent), player_(player) {
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
}

void MediaFrame::setVisible(bool visible) {
    // The pane is built on the first show only, and hiding never deletes it.
    if (visible && pane_ == nullptr) {
        pane_ = new MediaPane(player_, this);
        layout()->addWidget(pane_);
    }
    QWidget::setVisible(visible);
}

void MediaPane::keyPressEvent(QKeyEvent* event) {
    // Only in full screen does Esc go to the player; the pane itself changes back only when the
    // player calls the onFullScreen handler.
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        player_.SetFullScreen(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace viewer::qt
