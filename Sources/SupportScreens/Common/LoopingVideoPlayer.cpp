#include "SupportScreens/Common/LoopingVideoPlayer.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "SupportScreens/Common/MediaPlayback.h"
#include "SupportScreens/Common/VideoFetch.h"
#include "SupportScreens/Namespace.h"
#include "UI/PlainLabel.h"

namespace QM::SupportScreens {

// The player is not made here; it is made in start, at the first show.
LoopingVideoPlayer::LoopingVideoPlayer(const QUrl& url, QWidget* parent) : QWidget(parent), url_(url) {
    setObjectName(QStringLiteral("loopingVideoPlayer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    video_ = new QVideoWidget(this);
    video_->setStyleSheet(QStringLiteral("background: white;"));
    layout->addWidget(video_);
    note_ = new UI::PlainLabel(this);
    note_->setObjectName(QStringLiteral("videoUnavailable"));
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    note_->hide();
    layout->addWidget(note_);
}

void LoopingVideoPlayer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // player_ stays set after start, so later shows do not build a second player. After degrade,
    // available_ is false, so a failed start is not retried.
    if (!player_ && available_) start();
}

// Gets a player from MediaPlayback, or degrades with the reason it gives. Sets the player up to
// loop and to report errors, then has a VideoFetch load the URL into it. Play begins only after
// the fetch reports success.
void LoopingVideoPlayer::start() {
    QString reason;
    player_ = MediaPlayback::makePlayer(this, &reason);
    if (!player_) {
        degrade(reason);
        return;
    }
    player_->setVideoOutput(video_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::EndOfMedia) return;
        // Counts completed passes; after the third end of media, loopsCompleted() reads 3.
        ++loops_;
        player_->setPosition(0);
        player_->play();
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& message) {
        degrade(message.isEmpty() ? QStringLiteral("The video cannot be played") : message);
    });
    // Fetched through the content session, not by the backend; the video stays white meanwhile,
    // as while the player buffers. The fetch goes with this player.
    auto* fetch = new VideoFetch(url_, player_, this);
    connect(fetch, &VideoFetch::finished, this, [this, fetch](bool loaded, const QString& reason) {
        // deleteLater, not delete, because this runs inside the fetch's own signal.
        fetch->deleteLater();
        // degrade returns void, so its call can serve as the return value here.
        if (!loaded) return degrade(reason);
        player_->play();
    });
    fetch->start();
}

void LoopingVideoPlayer::degrade(const QString& reason) {
    // Makes degrade run once: a failed fetch followed by a player error shows the note and emits
    // unavailable only once.
    if (!available_) return;
    available_ = false;
    video_->hide();
    note_->setText(tr("Video unavailable"));
    // The reason is escaped, so any markup in it shows as text in the tooltip.
    note_->setToolTip(Qt::convertFromPlainText(reason)); // the player's words, shown as written
    note_->show();
    emit unavailable(reason);
}

} // namespace QM::SupportScreens
