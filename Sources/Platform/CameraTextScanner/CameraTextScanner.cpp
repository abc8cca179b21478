#include "Platform/CameraTextScanner/CameraTextScanner.h"

#include "Platform/CameraTextScanner/TesseractTextScanner.h"
#include "Platform/Namespace.h"

namespace QM::Platform {

std::shared_ptr<CameraTextScanner> CameraTextScanner::shared() {
    // Loading the language model takes a moment: once per process, on first use.
    static const std::shared_ptr<CameraTextScanner> scanner = std::make_shared<TesseractTextScanner>();
    return scanner;
}

} // namespace QM::Platform
