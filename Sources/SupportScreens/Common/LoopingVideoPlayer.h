#pragma once

#include <QUrl>
#include <QWidget>

#include "SupportScreens/Namespace.h"

class QMediaPlayer;
class QVideoWidget;
class QLabel;

namespace QM::SupportScreens {

// Plays one video over and over, from the start each time it ends. Its player is made
// when it is first shown, not when the page is built. Where the system has no media
// backend or the video cannot play, it shows a short note instead and says so through
// `isAvailable()`; the screen around it works on.
class LoopingVideoPlayer : public QWidget {
    Q_OBJECT
public:
    explicit LoopingVideoPlayer(const QUrl& url, QWidget* parent = nullptr);

    QUrl url() const { return url_; }
    bool isAvailable() const { return available_; }
    QMediaPlayer* player() const { return player_; }
    int loopsCompleted() const { return loops_; }

signals:
    void unavailable(const QString& reason);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void degrade(const QString& reason);

    QUrl url_;
    QMediaPlayer* player_ = nullptr;
    QVideoWidget* video_ = nullptr;
    QLabel* note_ = nullptr;
    bool available_ = true;
    int loops_ = 0;
};

} // namespace QM::SupportScreens
