/*
 * Plays a support video full screen through a QMediaPlayer that the caller supplies and that this
 * screen only watches through a QPointer. The constructor builds the video area, the "Video
 * unavailable" label, a busy bar and a control row. It wires the controls and the player's signals
 * to each other only when a usable player exists, and disables them otherwise. fetchVideo loads
 * the media through VideoFetch, then starts playback. viewDidAppear and viewDidDisappear drive
 * play, pause, rewind and detaching, and feed the ViewedScreenTimer.
 */
#include "SupportScreens/Video/VideoPlayerScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "SupportScreens/Common/VideoFetch.h"
#include "SupportScreens/Namespace.h"
#include "UI/PlainLabel.h"
#include "UI/StyleSheet.h"

namespace QM::SupportScreens {

VideoPlayerScreen::VideoPlayerScreen(QString videoID, QMediaPlayer* player, std::shared_ptr<Clock> clock,
                                     Tracker tracker, QWidget* parent)
    : UI::ViewController(parent), player_(player),
      timer_(TrackedScreen::supportVideo(std::move(videoID)), std::move(clock), std::move(tracker)) {
    setObjectName(QStringLiteral("videoPlayerScreen"));
    // The screen fills its own background: a sheet rule alone leaves the grey of its window behind
    // the white "Video unavailable".
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    setPalette(dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    video_ = new QVideoWidget(this);
    layout->addWidget(video_, 1);
    unavailable_ = new UI::PlainLabel(tr("Video unavailable"), this);
    unavailable_->setObjectName(QStringLiteral("videoUnavailable"));
    unavailable_->setAlignment(Qt::AlignCenter);
    unavailable_->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(unavailable_, 1);
    // A video from the network takes a while to start and may stop to fill its buffer.
    buffering_ = new QProgressBar(this);
    buffering_->setObjectName(QStringLiteral("videoBuffering"));
    // A range of 0 to 0 makes QProgressBar an indeterminate busy indicator.
    buffering_->setRange(0, 0);
    UI::StyleSheet::styleWorkingProgress(buffering_);
    buffering_->hide();
    layout->addWidget(buffering_);

    auto* controls = new QHBoxLayout();
    controls->setContentsMargins(12, 8, 12, 12);
    auto* playPause = new QPushButton(QStringLiteral("❚❚"), this);
    playPause->setObjectName(QStringLiteral("playPauseButton"));
    // The kit's look of a bar's item: the accent, grey while there is nothing to play, and the ring.
    UI::StyleSheet::setLook(playPause, "toolbar");
    auto* position = new QSlider(Qt::Horizontal, this);
    position->setObjectName(QStringLiteral("positionSlider"));
    controls->addWidget(playPause);
    controls->addWidget(position, 1);
    layout->addLayout(controls);

    // player_ is null when the caller had no media backend; in that case, or when the backend is
    // unavailable, only the label is shown.
    const bool available = player_ && player_->isAvailable();
    video_->setVisible(available);
    unavailable_->setVisible(!available);
    if (available) {
        // The output is attached here and detached again in stopPlayback, so each new screen
        // re-attaches the shared player.
        player_->setVideoOutput(video_);
        connect(playPause, &QPushButton::clicked, this, [this] {
            if (player_->playbackState() == QMediaPlayer::PlayingState) player_->pause();
            else player_->play();
        });
        connect(
            player_, &QMediaPlayer::playbackStateChanged, playPause, [playPause](QMediaPlayer::PlaybackState state) {
                playPause->setText(state == QMediaPlayer::PlayingState ? QStringLiteral("❚❚") : QStringLiteral("▶"));
            });
        connect(player_, &QMediaPlayer::durationChanged, position,
                [position](qint64 d) { position->setRange(0, int(d)); });
        connect(player_, &QMediaPlayer::positionChanged, position, [position](qint64 p) {
            // While the user drags the handle, player updates are ignored so it does not jump back
            // under their finger.
            if (!position->isSliderDown()) position->setValue(int(p));
        });
        // sliderMoved fires only for user drags, so the setValue calls above never trigger a seek.
        connect(position, &QSlider::sliderMoved, this, [this](int value) { player_->setPosition(value); });
        const auto showWait = [buffering = buffering_](QMediaPlayer::MediaStatus status) {
            buffering->setVisible(status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::BufferingMedia ||
                                  status == QMediaPlayer::StalledMedia);
        };
        connect(player_, &QMediaPlayer::mediaStatusChanged, buffering_, showWait);
        // Applied once now, because the player may already be loading or buffering from an earlier
        // opening.
        showWait(player_->mediaStatus());
        connect(player_, &QMediaPlayer::errorOccurred, this, &VideoPlayerScreen::showUnavailable);
    } else {
        playPause->setEnabled(false);
        position->setEnabled(false);
    }

    // The close button is outside the layout; resizeEvent places it.
    close_ = new QPushButton(QStringLiteral("✕"), this);
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setFixedSize(44, 44);
    close_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; font-size: 20px; }"));
    connect(close_, &QPushButton::clicked, this, [this] { dismiss(); });
}

void VideoPlayerScreen::fetchVideo(const QUrl& url) {
    // Without a usable player nothing is fetched and the busy bar stays hidden.
    if (!player_ || !player_->isAvailable()) return;
    auto* fetch = new VideoFetch(url, player_, this);
    buffering_->show();
    connect(fetch, &VideoFetch::finished, this, [this, fetch](bool loaded) {
        // The fetch is deleted later, not inside its own signal.
        fetch->deleteLater();
        if (!loaded) return showUnavailable();
        // The player's own status takes the bar over from here.
        if (isVisible()) player_->play();
    });
    fetch->start();
}

void VideoPlayerScreen::showUnavailable() {
    buffering_->hide();
    video_->hide();
    unavailable_->show();
}

bool VideoPlayerScreen::isVideoAvailable() const {
    // isVisibleTo reads the label's own hidden state relative to this screen, so the answer holds
    // even before the screen is shown.
    return !unavailable_->isVisibleTo(const_cast<VideoPlayerScreen*>(this));
}

void VideoPlayerScreen::resizeEvent(QResizeEvent* event) {
    UI::ViewController::resizeEvent(event);
    // Moved and raised on every resize so the button stays at the top-left, above the video
    // widget.
    close_->move(10, 10);
    close_->raise();
}

void VideoPlayerScreen::viewDidAppear() { startPlayback(); }
void VideoPlayerScreen::viewDidDisappear() { stopPlayback(); }

void VideoPlayerScreen::startPlayback() {
    timer_.recordAppearance();
    if (player_ && player_->isAvailable()) player_->play();
}

void VideoPlayerScreen::stopPlayback() {
    // The viewed time is recorded on every disappearance, even when there was no player.
    timer_.trackViewedScreen();
    if (!player_ || !player_->isAvailable()) return;
    player_->pause();
    // Rewinding makes the next opening start at the beginning.
    player_->setPosition(0);
    player_->setVideoOutput(static_cast<QObject*>(nullptr));
}

} // namespace QM::SupportScreens
