#pragma once

#include <memory>

#include <QMediaPlayer>
#include <QPointer>

#include "Core/Clock.h"
#include "SupportScreens/Common/ViewedScreenTimer.h"
#include "SupportScreens/Namespace.h"
#include "UI/ViewController.h"

class QVideoWidget;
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

protected:
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startPlayback();
    void stopPlayback();

    QPointer<QMediaPlayer> player_; // the cell's
    ViewedScreenTimer timer_;
    QVideoWidget* video_ = nullptr;
    QLabel* unavailable_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace QM::SupportScreens
