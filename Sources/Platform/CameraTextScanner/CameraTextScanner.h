#pragma once

#include <memory>

#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

#include "Platform/Namespace.h"

namespace QM::Platform {

// The live text scanner behind the card scanner: reads the blocks of printed text in one
// camera frame (or a still image). A block keeps its id from frame to frame while it stays
// in the same place, so that a line read again replaces its older reading.
class CameraTextScanner {
public:
    struct TextItem {
        QUuid id;
        QString transcript; // the block's lines, joined by newlines
    };

    virtual ~CameraTextScanner() = default;

    // The scanner this device has.
    static std::shared_ptr<CameraTextScanner> shared();

    // Whether this device can recognise text at all (the language data is there).
    virtual bool isSupported() const = 0;
    // Reads one frame; the frame is not kept. May run on a worker thread.
    virtual QList<TextItem> recognize(const QImage& frame) = 0;
};

} // namespace QM::Platform
