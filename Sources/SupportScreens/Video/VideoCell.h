#pragma once

#include <memory>

#include <QWidget>

#include "Core/Clock.h"
#include "SupportContent/Video.h"
#include "SupportScreens/Common/Tracker.h"
#include "SupportScreens/Namespace.h"

class QMediaPlayer;

namespace QM::SupportScreens {

// One item of the support home's video row: the poster with a play symbol; a tap plays
// the video over the whole screen with the cell's own player.
class VideoCell : public QWidget {
    Q_OBJECT
public:
    VideoCell(Video video, std::shared_ptr<Clock> clock = SystemClock::shared(), Tracker tracker = {},
              QWidget* parent = nullptr);

    const Video& video() const { return video_; }
    QMediaPlayer* player() const { return player_; }
    void showVideo();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Video video_;
    std::shared_ptr<Clock> clock_;
    Tracker tracker_;
    QMediaPlayer* player_ = nullptr;
};

} // namespace QM::SupportScreens
