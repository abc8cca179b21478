#include "SupportScreens/Video/VideoCell.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>

#include "SupportScreens/Common/MediaPlayback.h"
#include "SupportScreens/Common/PresentingController.h"
#include "SupportScreens/Common/RemoteImageView.h"
#include "SupportScreens/Namespace.h"
#include "SupportScreens/Video/VideoPlayerScreen.h"
#include "UI/KeyboardStop.h"
#include "UI/PlainLabel.h"

namespace QM::SupportScreens {

VideoCell::VideoCell(Video video, std::shared_ptr<Clock> clock, Tracker tracker, QWidget* parent)
    : QWidget(parent), video_(std::move(video)), clock_(std::move(clock)), tracker_(std::move(tracker)) {
    setObjectName(QStringLiteral("videoCell"));
    setProperty("videoID", video_.id);
    setFixedSize(313, 176);
    setCursor(Qt::PointingHandCursor);
    auto* poster = new RemoteImageView(video_.posterURL.value, RemoteImageView::Scaling::fill, 5, this);
    poster->setGeometry(rect());
    poster->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* play = new UI::PlainLabel(QStringLiteral("▶"), this);
    play->setObjectName(QStringLiteral("playSymbol"));
    play->setAlignment(Qt::AlignCenter);
    play->setFixedSize(44, 44);
    play->setStyleSheet(
        QStringLiteral("color: white; background: rgba(0,0,0,128); border-radius: 22px; font-size: 18px;"));
    play->move(width() - 44 - 10, height() - 44 - 10);
    play->setAttribute(Qt::WA_TransparentForMouseEvents);
    UI::KeyboardStop::install(this, [this] { showVideo(); });
}

void VideoCell::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint())) showVideo();
}

void VideoCell::showVideo() {
    // One player per cell, made when the video is first opened rather than for every cell the
    // list draws (videos are not pre-loaded). Without a media backend there is none, and the
    // player screen says the video cannot play.
    if (!player_) player_ = MediaPlayback::makePlayer(this);
    auto* screen = new VideoPlayerScreen(video_.id, player_, clock_, tracker_);
    // The video is fetched while its screen is up and kept by the player once it came; a load
    // that failed or was left is tried again at the next opening.
    if (player_ && !player_->sourceDevice()) screen->fetchVideo(video_.url.value);
    if (auto* presenter = presentingController(this)) {
        presenter->present(screen);
    } else {
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
    }
}

} // namespace QM::SupportScreens
