#include "Core/OutsidePicture.h"

#include <algorithm>
#include <array>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "Core/Namespace.h"

namespace QM::Core {

namespace {

using Bytes = QByteArrayView;

uchar at(Bytes bytes, qsizetype i) { return static_cast<uchar>(bytes[i]); }

quint32 bigEndian32(Bytes bytes, qsizetype i) {
    return quint32(at(bytes, i)) << 24 | quint32(at(bytes, i + 1)) << 16 | quint32(at(bytes, i + 2)) << 8 |
           quint32(at(bytes, i + 3));
}

quint16 bigEndian16(Bytes bytes, qsizetype i) { return quint16(at(bytes, i) << 8 | at(bytes, i + 1)); }

quint16 littleEndian16(Bytes bytes, qsizetype i) { return quint16(at(bytes, i) | at(bytes, i + 1) << 8); }

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The chunks that make the pixels, and the numeric ones that tune them; never text or a profile.
bool pngChunkKept(Bytes type) {
    for (const char* kept : {"IHDR", "PLTE", "tRNS", "IDAT", "IEND", "gAMA", "cHRM", "sRGB", "pHYs"})
        if (type == Bytes(kept, 4)) return true;
    return false;
}

std::optional<QByteArray> plainPng(Bytes in) {
    QByteArray out = in.first(8).toByteArray();
    qsizetype i = 8;
    bool first = true;
    bool data = false;
    for (;;) {
        if (in.size() - i < 12) return std::nullopt;
        const quint32 length = bigEndian32(in, i);
        if (length > quint32(in.size() - i - 12)) return std::nullopt;
        const Bytes type = in.sliced(i + 4, 4);
        if (!std::all_of(type.begin(), type.end(), isLetter)) return std::nullopt;
        // The header comes first and only first.
        if (first != (type == Bytes("IHDR", 4))) return std::nullopt;
        first = false;
        const qsizetype whole = 12 + qsizetype(length);
        if (pngChunkKept(type)) out.append(in.sliced(i, whole));
        data = data || type == Bytes("IDAT", 4);
        i += whole;
        if (type == Bytes("IEND", 4)) return data ? std::optional(out) : std::nullopt;
    }
}

bool isRestart(uchar marker) { return marker >= 0xd0 && marker <= 0xd7; }

// The frames, tables and scans, JFIF's header and Adobe's colour transform; never a comment,
// Exif, XMP or a profile.
bool jpegSegmentKept(uchar marker) {
    return (marker >= 0xc0 && marker <= 0xcf) || marker == 0xdb || marker == 0xdd || marker == 0xda || marker == 0xe0 ||
           marker == 0xee;
}

// A decoder goes over the whole picture once for every scan, however few bytes the scan has: a
// small file of many empty scans would keep it busy for minutes. Encoders write a dozen or so.
constexpr int maximumJpegScans = 64;

std::optional<QByteArray> plainJpeg(Bytes in) {
    QByteArray out = in.first(2).toByteArray();
    qsizetype i = 2;
    bool scan = false;
    int scans = 0;
    for (;;) {
        if (i >= in.size() || at(in, i) != 0xff) return std::nullopt;
        while (i < in.size() && at(in, i) == 0xff) ++i; // fill bytes
        if (i >= in.size()) return std::nullopt;
        const uchar marker = at(in, i++);
        if (marker == 0xd9) return scan ? std::optional(out.append("\xff\xd9", 2)) : std::nullopt;
        // Markers without a length belong inside a scan, or not after the start at all.
        if (marker == 0x00 || marker == 0x01 || marker == 0xd8 || isRestart(marker)) return std::nullopt;
        if (in.size() - i < 2) return std::nullopt;
        const qsizetype length = bigEndian16(in, i);
        if (length < 2 || length > in.size() - i) return std::nullopt;
        if (jpegSegmentKept(marker)) out.append(char(0xff)).append(char(marker)).append(in.sliced(i, length));
        i += length;
        if (marker != 0xda) continue;
        if (++scans > maximumJpegScans) return std::nullopt;
        // The entropy-coded data runs to the first marker that is neither a stuffed byte nor a restart.
        scan = true;
        const qsizetype start = i;
        while (i < in.size()) {
            if (at(in, i) != 0xff) ++i;
            else if (i + 1 < in.size() && (at(in, i + 1) == 0x00 || isRestart(at(in, i + 1)))) i += 2;
            else break;
        }
        out.append(in.sliced(start, i - start));
    }
}

// Past the sub-blocks that start at `i` and their terminator; none when they run past the end.
std::optional<qsizetype> pastGifSubBlocks(Bytes in, qsizetype i) {
    for (;;) {
        if (i >= in.size()) return std::nullopt;
        const qsizetype size = at(in, i++);
        if (size == 0) return i;
        if (size > in.size() - i) return std::nullopt;
        i += size;
    }
}

// How many pixels the codes of an image's data give, counted from the lengths of the table's
// strings without writing them, or none past `bound`. A decoder writes every code's string, in the
// frame or not, so a few bytes of codes for long strings would keep it busy out of all proportion
// to the picture.
std::optional<qint64> gifPixels(Bytes in, qsizetype i, qint64 bound) {
    const int rootSize = std::clamp(int(at(in, i++)), 1, 11);
    const int clear = 1 << rootSize;
    std::array<qint32, 4096> lengths;
    lengths.fill(1);
    int width = rootSize + 1;
    int next = clear + 2;
    int previous = -1;
    quint32 bits = 0;
    int held = 0;
    qint64 pixels = 0;
    for (;;) {
        const qsizetype size = at(in, i++); // the sub-blocks were walked already: they end in the bytes
        if (size == 0) return pixels;
        for (qsizetype k = 0; k < size; ++k) {
            bits |= quint32(at(in, i++)) << held;
            held += 8;
            while (held >= width) {
                const int code = int(bits & ((1u << width) - 1));
                bits >>= width;
                held -= width;
                if (code == clear) {
                    width = rootSize + 1;
                    next = clear + 2;
                    previous = -1;
                    continue;
                }
                if (code == clear + 1) return pixels; // the end: what follows is not read
                // A code not yet in the table is read as the one it is about to add.
                const qint32 length = code < next ? lengths[code] : previous < 0 ? 1 : lengths[previous] + 1;
                pixels += length;
                if (pixels > bound) return std::nullopt;
                if (previous >= 0 && next < 4096) {
                    lengths[next] = lengths[previous] + 1;
                    if (++next == (1 << width) && width < 12) ++width;
                }
                previous = code;
            }
        }
    }
}

qsizetype gifColourTableSize(uchar packed) { return packed & 0x80 ? 3 * (qsizetype(2) << (packed & 7)) : 0; }

std::optional<QByteArray> plainGif(Bytes in) {
    if (in.size() < 13) return std::nullopt;
    qsizetype i = 13 + gifColourTableSize(at(in, 10));
    if (i > in.size()) return std::nullopt;
    QByteArray out = in.first(i).toByteArray();
    bool image = false;
    for (;;) {
        if (i >= in.size()) return std::nullopt;
        const qsizetype start = i;
        switch (at(in, i)) {
        case 0x3b: return image ? std::optional(out.append(char(0x3b))) : std::nullopt;
        case 0x21: { // an extension: only the graphic control, which the image after it needs
            if (in.size() - i < 2) return std::nullopt;
            const bool kept = at(in, i + 1) == 0xf9;
            const auto end = pastGifSubBlocks(in, i + 2);
            if (!end) return std::nullopt;
            i = *end;
            if (kept) out.append(in.sliced(start, i - start));
            break;
        }
        case 0x2c: { // an image: its descriptor, its colours, its code size and data
            if (in.size() - i < 11) return std::nullopt;
            const qsizetype data = i + 10 + gifColourTableSize(at(in, i + 9)) + 1;
            const auto end = data <= in.size() ? pastGifSubBlocks(in, data) : std::nullopt;
            if (!end) return std::nullopt;
            // Codes for a string more than the frame holds are an encoder's slack at most.
            const qint64 frame = qint64(littleEndian16(in, i + 5)) * littleEndian16(in, i + 7);
            if (!gifPixels(in, data - 1, frame + 4096)) return std::nullopt;
            i = *end;
            out.append(in.sliced(start, i - start));
            image = true;
            break;
        }
        default: return std::nullopt;
        }
    }
}

const char* readerFormat(OutsidePicture::Format format) {
    switch (format) {
    case OutsidePicture::Format::png: return "png";
    case OutsidePicture::Format::jpeg: return "jpeg";
    case OutsidePicture::Format::gif: return "gif";
    case OutsidePicture::Format::bmp: return "bmp";
    }
    return "";
}

} // namespace

std::optional<OutsidePicture::Format> OutsidePicture::format(QByteArrayView bytes) {
    if (bytes.startsWith(Bytes(pngSignature, 8))) return Format::png;
    if (bytes.startsWith(Bytes("\xff\xd8\xff", 3))) return Format::jpeg;
    if (bytes.startsWith(Bytes("GIF87a", 6)) || bytes.startsWith(Bytes("GIF89a", 6))) return Format::gif;
    if (bytes.startsWith(Bytes("BM", 2))) return Format::bmp;
    return std::nullopt;
}

std::optional<OutsidePicture::Plain> OutsidePicture::plain(QByteArrayView bytes) {
    if (bytes.size() > maximumSize) return std::nullopt;
    const auto kind = format(bytes);
    if (!kind) return std::nullopt;
    std::optional<QByteArray> kept;
    switch (*kind) {
    case Format::png: kept = plainPng(bytes); break;
    case Format::jpeg: kept = plainJpeg(bytes); break;
    case Format::gif: kept = plainGif(bytes); break;
    case Format::bmp: kept = bytes.toByteArray(); break; // a bitmap holds no text for a reader to quote
    }
    if (!kept) return std::nullopt;
    return Plain{*kind, std::move(*kept)};
}

QImage OutsidePicture::decode(QByteArrayView bytes) {
    const auto picture = plain(bytes);
    if (!picture) return {};
    QBuffer buffer;
    buffer.setData(picture->bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, readerFormat(picture->format));
    reader.setAutoDetectImageFormat(false); // that format's reader, never another plugin's
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

QImage OutsidePicture::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.read(maximumSize + 1);
    return decode(bytes);
}

} // namespace QM::Core
