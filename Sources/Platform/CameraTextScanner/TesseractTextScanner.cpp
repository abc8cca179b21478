#include "Platform/CameraTextScanner/TesseractTextScanner.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "Platform/Namespace.h"

namespace QM::Platform {

namespace {

// Dark cards with light print read better inverted; small frames better enlarged.
QImage prepared(const QImage& frame) {
    QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
    if (gray.height() < 600) gray = gray.scaledToHeight(600, Qt::SmoothTransformation);
    qint64 sum = 0;
    for (int y = 0; y < gray.height(); y += 4) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); x += 4) sum += row[x];
    }
    const qint64 samples = qint64((gray.height() + 3) / 4) * ((gray.width() + 3) / 4);
    if (samples > 0 && sum / samples < 128) gray.invertPixels();
    return gray;
}

// A block's id follows its position in the frame, so a block read again in the next frame
// of a steady card replaces its older reading.
QUuid blockId(int index) {
    static const QUuid space = QUuid::fromString(QStringLiteral("{6f1c2a8e-3d4b-4c5a-9e7f-1a2b3c4d5e6f}"));
    return QUuid::createUuidV5(space, QString::number(index));
}

} // namespace

TesseractTextScanner::TesseractTextScanner() : api_(std::make_unique<tesseract::TessBaseAPI>()) {
    // Tesseract finds its language data itself (TESSDATA_PREFIX, else its installed folder).
    ready_ = api_->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
    if (ready_) {
        api_->SetPageSegMode(tesseract::PSM_AUTO);
        api_->SetVariable("debug_file", "/dev/null");
    }
}

TesseractTextScanner::~TesseractTextScanner() {
    if (api_) api_->End();
}

QList<CameraTextScanner::TextItem> TesseractTextScanner::recognize(const QImage& frame) {
    QList<TextItem> items;
    if (!ready_ || frame.isNull()) return items;
    std::lock_guard lock(mutex_);
    const QImage image = prepared(frame);
    api_->SetImage(image.constBits(), image.width(), image.height(), 1, static_cast<int>(image.bytesPerLine()));
    if (api_->Recognize(nullptr) != 0) return items;
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    int index = 0;
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_BLOCK));
            if (!text) continue;
            QString transcript = QString::fromUtf8(text.get()).trimmed();
            if (!transcript.isEmpty()) items.append({blockId(index), transcript});
            ++index;
        } while (it->Next(tesseract::RIL_BLOCK));
    }
    // Nothing of the frame stays behind in the engine.
    api_->Clear();
    return items;
}

} // namespace QM::Platform
