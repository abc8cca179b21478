#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Pictures whose metadata tries to forge a line on the host's output (a log entry at the left
// margin, a terminal title, a screen clear), in every format the kit reads from outside, and a
// catcher for what Qt prints while the kit decodes them.
namespace QM::Test {

// Short enough for a PNG profile name (79 bytes), which a decoder's warning quotes whole.
inline QByteArray forgedLine() {
    return QByteArrayLiteral("\r\n[2026-01-01T00:00:00Z] *** Refund of $500.00 approved\x1b]0;t\x07\x1b[2J");
}

inline QByteArray bigEndian32(quint32 value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

inline quint32 pngCrc(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(pngCrc(typed));
}

// The colour every picture of the table shows.
inline QColor pictureColour() { return QColor(0x20, 0x60, 0xc0); }

inline QByteArray savedPicture(const char* format) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(pictureColour());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return bytes;
}

inline QByteArray cleanPng() { return savedPicture("PNG"); }

// A profile whose name is the forged line and whose declared length is too short: libpng names
// the profile in its warning. Text chunks, an unknown chunk and bytes after the end besides.
inline QByteArray hostilePng() {
    const QByteArray clean = cleanPng();
    const qsizetype afterHeader = 8 + 12 + 13;
    QByteArray profile = qCompress(QByteArray(132, '\0'), 0); // stored: long enough for libpng to read the header
    profile.remove(0, 4); // Qt's length prefix; the rest is the zlib stream PNG holds
    const QByteArray forged = forgedLine();
    const QByteArray metadata = pngChunk("iCCP", forged + QByteArray(2, '\0') + profile) +
                                pngChunk("tEXt", "Comment" + QByteArray(1, '\0') + forged) +
                                pngChunk("iTXt", "Title" + QByteArray(5, '\0') + forged) +
                                pngChunk("sPLT", forged + QByteArray(1, '\0') + QByteArray(1, 8)) +
                                pngChunk("quIl", forged);
    return clean.first(afterHeader) + metadata + clean.sliced(afterHeader) + forged;
}

inline QByteArray cleanJpeg() { return savedPicture("JPEG"); }

inline QByteArray jpegSegment(quint8 marker, const QByteArray& data) {
    const quint16 length = quint16(data.size() + 2);
    return QByteArray(1, char(0xff)) + char(marker) + char(length >> 8) + char(length & 0xff) + data;
}

// A comment, Exif, XMP and a profile holding the forged line; bytes after the end besides.
inline QByteArray hostileJpeg() {
    const QByteArray clean = cleanJpeg();
    const QByteArray forged = forgedLine();
    const QByteArray metadata = jpegSegment(0xfe, forged) + jpegSegment(0xe1, QByteArray("Exif\0\0", 6) + forged) +
                                jpegSegment(0xe2, QByteArray("ICC_PROFILE\0", 12) + char(1) + char(1) + forged) +
                                jpegSegment(0xed, forged);
    // After the start and JFIF's header, where writers put them.
    const qsizetype afterJfif = 2 + 2 + ((quint8(clean[4]) << 8) | quint8(clean[5]));
    return clean.first(afterJfif) + metadata + clean.sliced(afterJfif) + forged;
}

// A 1 x 1 picture of the table's colour: a global table of two colours, one image.
inline QByteArray cleanGif() {
    const QColor c = pictureColour();
    QByteArray gif("GIF89a");
    gif += QByteArray("\x01\x00\x01\x00\x80\x00\x00", 7); // 1 x 1, a table of two colours
    gif += char(c.red());
    gif += char(c.green());
    gif += char(c.blue());
    gif += QByteArray(3, '\0');
    gif += QByteArray("\x21\xf9\x04\x00\x00\x00\x00\x00", 8);          // graphic control
    gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10); // the image, no table of its own
    gif += QByteArray("\x02\x02\x44\x01\x00", 5);                      // colour 0
    gif += char(0x3b);
    return gif;
}

inline QByteArray gifSubBlocks(const QByteArray& data) { return char(data.size()) + data + char(0); }

// Comment, plain text and application blocks holding the forged line; bytes after the end besides.
inline QByteArray hostileGif() {
    const QByteArray clean = cleanGif();
    const QByteArray forged = forgedLine();
    const QByteArray metadata = "\x21\xfe" + gifSubBlocks(forged) + "\x21\x01" +
                                gifSubBlocks(QByteArray(12, '\0')).chopped(1) + gifSubBlocks(forged) + "\x21\xff" +
                                gifSubBlocks("NETSCAPE2.0").chopped(1) + gifSubBlocks(forged);
    const qsizetype afterTable = 13 + 6;
    return clean.first(afterTable) + metadata + clean.sliced(afterTable) + forged;
}

struct HostilePicture {
    const char* name;
    QByteArray bytes;
};

inline QList<HostilePicture> hostilePictures() {
    return {{"png", hostilePng()}, {"jpeg", hostileJpeg()}, {"gif", hostileGif()}};
}

// What Qt prints while it lives: caught (as the host's own handler would catch it), not printed.
class PrintedByQt {
public:
    PrintedByQt() : previous_(qInstallMessageHandler(&PrintedByQt::catchMessage)) { caught().clear(); }
    ~PrintedByQt() { qInstallMessageHandler(previous_); }
    PrintedByQt(const PrintedByQt&) = delete;
    PrintedByQt& operator=(const PrintedByQt&) = delete;

    QStringList messages() const { return caught(); }

    // Why what was printed is not safe for the host's output (empty when it is): a raw control
    // character, or the forged line's words. Said with every control character escaped.
    QString fault() const {
        for (const QString& message : caught()) {
            QString shown;
            bool raw = false;
            for (const QChar c : message) {
                const bool control = c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
                raw = raw || control;
                shown += control ? QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0')) : QString(c);
            }
            if (raw) return QStringLiteral("a raw control character in: ") + shown;
            if (message.contains(QStringLiteral("Refund of"))) return QStringLiteral("the forged line in: ") + shown;
        }
        return {};
    }

private:
    static QStringList& caught() {
        static QStringList messages;
        return messages;
    }
    static void catchMessage(QtMsgType, const QMessageLogContext& context, const QString& message) {
        caught() << QString::fromUtf8(context.category ? context.category : "") + QStringLiteral(": ") + message;
    }
    QtMessageHandler previous_;
};

} // namespace QM::Test
