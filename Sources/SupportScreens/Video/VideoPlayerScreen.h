#pragma once

#include <memory>

#include <QMediaPlayer>
#include <QPointer>

#include "Core/Clock.h"
#include "SupportScreens/Common/ViewedScreenTimer.h"
#include "SupportScreens/Namespace.h"
#include "UI/ViewController.h"

class QVideoWidget;
class QProgressBar;
class QPushButton;
class QLabel;

namespace QM::SupportScreens {

// A support video over the whole screen with playback controls and a close button.
// Closing stops the player and rewinds it, so the next opening starts at the beginning.
class VideoPlayerScreen : public UI::ViewController {
    Q_OBJECT
public:
    VideoPlayerScreen(QString videoID, QMediaPlayer* player, std::shared_ptr<Clock> clock, Tracker tracker,
                      QWidget* parent = nullptr);

    bool isVideoAvailable() const;
    // Fetches the video into the player while this screen is up, with the bar showing as while
    // the player buffers; a failed load shows that the video is unavailable. Leaving the screen
    // abandons the load.
    void fetchVideo(const QUrl& url);

protected:
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startPlayback();
    void stopPlayback();
    void showUnavailable();

    QPointer<QMediaPlayer> player_; // the cell's
    ViewedScreenTimer timer_;
    QVideoWidget* video_ = nullptr;
    QLabel* unavailable_ = nullptr;
    QProgressBar* buffering_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace QM::SupportScreens
