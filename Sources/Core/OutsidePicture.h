#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include "Core/Namespace.h"

namespace QM::Core {

// A picture from outside bytes (the content server, a file the merchant picks). Its text and
// profile metadata never reach a decoder: a decoder's warnings quote them raw on the host's
// output. Only the formats the kit shows are read, each by its own reader alone, so no other
// image plugin on the host is reached.
class OutsidePicture {
public:
    enum class Format { png, jpeg, gif, bmp };

    struct Plain {
        Format format;
        QByteArray bytes;
    };

    // The most bytes a picture may have; a larger one is refused unread.
    static constexpr qsizetype maximumSize = 32 * 1024 * 1024;

    // The format the magic bytes name, if it is one the kit reads.
    static std::optional<Format> format(QByteArrayView bytes);
    // The picture with only what decoding needs: a PNG's image chunks (no text, profile or
    // unknown chunks), a JPEG's frame, tables and scans (no comments, no APPn but JFIF and
    // Adobe), a GIF's images and their graphic controls (no comment, text or application
    // blocks); nothing after the end. None when the bytes are not a whole picture of a known
    // format, or would keep a decoder busy out of proportion to the picture (a JPEG of more scans
    // than encoders write, a GIF whose codes give more pixels than its frame). One pass over the bytes.
    static std::optional<Plain> plain(QByteArrayView bytes);
    // The decoded picture of `plain(bytes)`; a null image when it is refused or does not decode.
    static QImage decode(QByteArrayView bytes);
    // The picture in the file at `path`, as `decode` reads bytes.
    static QImage read(const QString& path);
};

} // namespace QM::Core
