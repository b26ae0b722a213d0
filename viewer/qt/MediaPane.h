#pragma once
// The media player's face: the film's picture drawn inside the pane's
// rectangle (the item's name for sound alone), and under it the player's
// own controls as a media control shows them: play/pause, stop, a seek bar
// and the time. A double click in the picture is the player's double-click
// event; full screen takes the whole screen until it is turned off again
// (or Esc is pressed).

#include "platform/media/MpvPlayer.h"

#include <QImage>
#include <QRect>
#include <QWidget>

class QLabel;
class QSlider;
class QTimer;
class QToolButton;

namespace viewer::qt {

class MediaPane final : public QWidget {
public:
    explicit MediaPane(platform::media::MpvPlayer& player, QWidget* parent = nullptr);
    ~MediaPane() override;

    QWidget* Surface() const;
    QToolButton* PlayButton() const { return play_; }
    QToolButton* StopButton() const { return stop_; }
    QSlider* SeekBar() const { return seek_; }
    QLabel* TimeLabel() const { return time_; }
    // Takes what the player has to report: events, a new picture, the
    // position. Runs on the pane's own timer; tests may call it directly.
    void Refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class VideoSurface;
    void ShowFullScreen(bool on);
    void DrawFrame();

    platform::media::MpvPlayer& player_;
    VideoSurface* surface_;
    QToolButton* play_;
    QToolButton* stop_;
    QSlider* seek_;
    QLabel* time_;
    QTimer* timer_;
    QRect placeInWindow_;  // where the pane stood before full screen
};

// The media pane's place in the window. The pane itself is made the first
// time the window shows this place (it does for a media file), so a session
// that plays nothing builds none of it and runs none of its timers.
class MediaFrame final : public QWidget {
public:
    explicit MediaFrame(platform::media::MpvPlayer& player, QWidget* parent = nullptr);

    // The pane, null until it is made.
    MediaPane* Pane() const { return pane_; }
    void setVisible(bool visible) override;

private:
    platform::media::MpvPlayer& player_;
    MediaPane* pane_ = nullptr;  // a child, filling the frame
};

}  // namespace viewer::qt
