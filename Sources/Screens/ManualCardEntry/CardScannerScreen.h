#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QPointer>

#include "Architecture/ManualCardEntry/CardScannerCoordinator.h"
#include "Core/Clock.h"
#include "Platform/CameraTextScanner/CameraTextScanner.h"
#include "Screens/Namespace.h"
#include "UI/ViewController.h"

class QCamera;
class QLabel;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace QM::Screens {

// The camera sheet of the card form: reads the camera's frames (or, without a camera, a
// picture of the card that the user picks), recognises their text and hands the name,
// number and expiry it finds to the form, once. A frame is dropped as soon as it is read.
class CardScannerScreen : public UI::ViewController {
    Q_OBJECT
public:
    CardScannerScreen(std::shared_ptr<Clock> clock, std::shared_ptr<CameraTextScanner> scanner,
                      std::function<void(const ScannedCard&)> scanCompletion, QWidget* parent = nullptr);
    ~CardScannerScreen() override;

    // Reads a still picture of a card; what it shows is handed over when it has been read.
    void scanImage(const QImage& image);
    bool hasCamera() const { return camera_ != nullptr; }

protected:
    void viewWillDisappear() override;

private:
    void startCamera();
    void stopCamera();
    void chooseImage();
    void frameArrived(const QVideoFrame& frame);
    void recognize(const QImage& image, bool still);
    void recognized(const QList<CameraTextScanner::TextItem>& items, bool still);

    std::shared_ptr<CameraTextScanner> scanner_;
    CardScannerCoordinator coordinator_;
    QLabel* preview_ = nullptr;
    QCamera* camera_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;
    QVideoSink* sink_ = nullptr;
    bool reading_ = false;
};

} // namespace QM::Screens
