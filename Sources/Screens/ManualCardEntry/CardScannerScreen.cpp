/*
 * Runs the card-scanning sheet. Camera frames, or a picture the user chooses, are shown in the
 * preview and read for text one at a time on a worker thread. Each result comes back to the main
 * thread and goes to the coordinator, which collects the items and reports when scanning is
 * complete. A chosen picture also finishes the scan. The `reading_` flag and the coordinator's
 * completion gate every new image, and the camera is stopped when the screen disappears or is
 * destroyed.
 */
#include "Screens/ManualCardEntry/CardScannerScreen.h"

#include <QCamera>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QStackedLayout>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include "Core/OutsidePicture.h"
#include "Core/WorkPool.h"
#include "Screens/ManualCardEntry/CardScannerOverlayView.h"
#include "Screens/Namespace.h"
#include "UI/ButtonStyle.h"
#include "UI/FileDialog.h"
#include "UI/PlainLabel.h"

namespace QM::Screens {

namespace {

QLabel* whiteLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new UI::PlainLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

} // namespace

CardScannerScreen::CardScannerScreen(std::shared_ptr<Clock> clock, std::shared_ptr<CameraTextScanner> scanner,
                                     std::function<void(const ScannedCard&)> scanCompletion, QWidget* parent)
    : UI::ViewController(parent), scanner_(std::move(scanner)),
      coordinator_(std::move(clock), std::move(scanCompletion)) {
    setObjectName(QStringLiteral("CardScannerScreen"));
    setTitle(tr("Scan card"));
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    setPalette(dark);

    auto* stack = new QStackedLayout(this);
    // StackAll shows every layer at once, so the preview, the dimming overlay and the controls lie
    // on top of one another instead of one page at a time.
    stack->setStackingMode(QStackedLayout::StackAll);
    preview_ = new UI::PlainLabel(this);
    preview_->setObjectName(QStringLiteral("cameraPreview"));
    preview_->setAlignment(Qt::AlignCenter);

    auto* overlay = new CardScannerOverlayView(this);
    auto* texts = new QVBoxLayout(overlay);
    texts->setContentsMargins(20, 20, 20, 20);
    texts->addStretch();
    auto* title = whiteLabel(tr("Scan card"), "scanTitle", overlay);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
    title->setFont(titleFont);
    texts->addWidget(title);
    texts->addSpacing(20);
    texts->addWidget(
        whiteLabel(tr("Position the debit or credit card in the frame to scan it."), "scanInstruction", overlay));
    texts->addStretch();

    // The controls sit above the overlay, which lets clicks through.
    auto* controls = new QWidget(this);
    auto* buttons = new QVBoxLayout(controls);
    buttons->addStretch();
    auto* choose = new QPushButton(tr("Choose Picture of Card…"), controls);
    choose->setObjectName(QStringLiteral("chooseImageButton"));
    auto* cancel = new QPushButton(tr("Cancel"), controls);
    cancel->setObjectName(QStringLiteral("cancelScanButton"));
    UI::ButtonStyle::action().apply(choose);
    UI::ButtonStyle::tertiary().apply(cancel);
    buttons->addWidget(choose);
    buttons->addWidget(cancel);
    connect(choose, &QPushButton::clicked, this, &CardScannerScreen::chooseImage);
    connect(cancel, &QPushButton::clicked, this, [this] { dismiss(); });

    stack->addWidget(preview_);
    stack->addWidget(overlay);
    stack->addWidget(controls);
    // The preview was added first; these raises put the overlay above it and the controls above
    // both, so the buttons stay clickable.
    overlay->raise();
    controls->raise();

    startCamera();
    // This is read after startCamera has tried to open a camera, so it reflects the outcome of
    // that attempt.
    choose->setVisible(!hasCamera());
}

CardScannerScreen::~CardScannerScreen() { stopCamera(); }

void CardScannerScreen::viewWillDisappear() { stopCamera(); }

void CardScannerScreen::startCamera() {
    // Media objects only now that the sheet is open; no camera means a picture instead.
    const auto inputs = QMediaDevices::videoInputs();
    // Without any video input no media objects are made, and the sheet relies on a chosen picture
    // alone.
    if (inputs.isEmpty()) return;
    // Only the first video input is used.
    camera_ = new QCamera(inputs.first(), this);
    session_ = new QMediaCaptureSession(this);
    sink_ = new QVideoSink(this);
    session_->setCamera(camera_);
    session_->setVideoSink(sink_);
    connect(sink_, &QVideoSink::videoFrameChanged, this, &CardScannerScreen::frameArrived);
    // A camera error stops capture, so no more frames arrive.
    connect(camera_, &QCamera::errorOccurred, this, [this] { stopCamera(); });
    camera_->start();
}

void CardScannerScreen::stopCamera() {
    if (camera_) camera_->stop();
}

void CardScannerScreen::chooseImage() {
    auto* dialog = new UI::FileDialog(UI::FileDialog::Purpose::open, this, tr("Picture of the card"), QString(),
                                      tr("Images (*.png *.jpg *.jpeg *.bmp)"));
    // WA_DeleteOnClose frees the dialog once it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { scanImage(Core::OutsidePicture::read(path)); });
    // open() returns at once; the choice arrives later through fileSelected.
    dialog->open();
}

void CardScannerScreen::frameArrived(const QVideoFrame& frame) {
    // One frame at a time; frames that come while one is read are dropped.
    if (reading_ || coordinator_.completedCardScanning()) return;
    const QImage image = frame.toImage();
    // KeepAspectRatioByExpanding fills the whole preview and crops the frame's overflow, whereas a
    // chosen picture is fitted whole.
    preview_->setPixmap(QPixmap::fromImage(image).scaled(preview_->size(), Qt::KeepAspectRatioByExpanding));
    // false marks a live frame, whose result alone does not finish the scan.
    recognize(image, false);
}

void CardScannerScreen::scanImage(const QImage& image) {
    // A chosen picture is also turned away while a frame is being read or after scanning has
    // completed.
    if (image.isNull() || reading_ || coordinator_.completedCardScanning()) return;
    preview_->setPixmap(
        QPixmap::fromImage(image).scaled(preview_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    recognize(image, true);
}

void CardScannerScreen::recognize(const QImage& image, bool still) {
    // This is set before the work starts, so frameArrived drops frames and scanImage drops
    // pictures until recognized clears it.
    reading_ = true;
    // If the screen is deleted before recognition ends, the QPointer turns null and the queued
    // result is dropped. The shared_ptr copy keeps the scanner alive for the worker meanwhile.
    QPointer<CardScannerScreen> self(this);
    auto scanner = scanner_;
    // Recognition takes a while: off the main thread, with the result brought back to it.
    Core::WorkPool::shared().start([self, scanner, image, still] {
        const auto items = scanner->recognize(image);
        // Queued to the application object, which lives on the main thread, so recognized and its
        // widget updates run there.
        QMetaObject::invokeMethod(
            qApp,
            [self, items, still] {
                if (self) self->recognized(items, still);
            },
            Qt::QueuedConnection);
    });
}

void CardScannerScreen::recognized(const QList<CameraTextScanner::TextItem>& items, bool still) {
    // Cleared first so the next frame can be read as soon as this result is handled.
    reading_ = false;
    coordinator_.addRecognizedItems(items);
    // A still picture is read only once, so its result asks the coordinator to finish with
    // whatever it has collected.
    if (still) coordinator_.finish();
    // The card's picture goes with the hand-over.
    if (coordinator_.completedCardScanning()) preview_->clear();
}

} // namespace QM::Screens
