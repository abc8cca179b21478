#pragma once

#include <memory>
#include <mutex>

#include "Platform/CameraTextScanner/CameraTextScanner.h"
#include "Platform/Namespace.h"

namespace tesseract {
class TessBaseAPI;
}

namespace QM::Platform {

// Text recognition with Tesseract's English model.
class TesseractTextScanner final : public CameraTextScanner {
public:
    TesseractTextScanner();
    ~TesseractTextScanner() override;

    bool isSupported() const override { return ready_; }
    QList<TextItem> recognize(const QImage& frame) override;

private:
    std::unique_ptr<tesseract::TessBaseAPI> api_;
    bool ready_ = false;
    std::mutex mutex_; // one frame at a time
};

} // namespace QM::Platform
