/*
 * Turns a data URL's text into a file to save: the header before the single comma gives the type
 * and the encoding, the payload after it is decoded strictly, and only types with a known file
 * name yield a file; the helpers name files, decode percent-encoded payloads and build failed
 * results.
 */
#include "Screens/WebFeature/DataURL.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include "Screens/Namespace.h"

namespace QM::Screens {

namespace {

// An empty name means the type is not saved, and parse then returns an unsupported result.
QString fileNameFor(const QString& mimeType) {
    if (mimeType == QLatin1String("image/png")) return QStringLiteral("Picture.png");
    if (mimeType == QLatin1String("image/jpg")) return QStringLiteral("Picture.jpg");
    if (mimeType == QLatin1String("text/csv")) return QStringLiteral("Sheet.csv");
    return {};
}

std::optional<QByteArray> decodePercentEncoded(const QString& payload) {
    // A percent sign without two hex digits after it, as in "50%", rejects the whole payload.
    static const QRegularExpression broken(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (payload.contains(broken)) return std::nullopt;
    // Non-ASCII characters in the payload stand for their UTF-8 bytes.
    const QByteArray bytes = QByteArray::fromPercentEncoding(payload.toUtf8());
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 fail; the decoded text itself is not used, only the raw bytes
    // are returned.
    if (utf8.hasError()) return std::nullopt;
    return bytes;
}

DataURL failed(const char* message) {
    DataURL out;
    out.outcome = DataURL::Outcome::failed;
    out.message = QString::fromLatin1(message);
    return out;
}

} // namespace

DataURL DataURL::parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    // A literal comma inside the payload, as in "data:text/csv,a,b", gives three parts and fails;
    // an encoded one, "a%2Cb", passes.
    if (parts.size() != 2) return failed("Error processing data URL");
    const QString& header = parts[0];
    const QString& payload = parts[1];
    const bool isBase64 = header.contains(QLatin1String(";base64"));
    const QString first = header.split(QLatin1Char(';')).first();
    if (!first.startsWith(QLatin1String("data:"))) return {};
    const QString mimeType = QString(first).remove(QStringLiteral("data:"));

    std::optional<QByteArray> bytes;
    if (isBase64) {
        // Anything outside the alphabet, whitespace included, fails the decoding.
        auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) bytes = std::move(*decoded);
    } else {
        bytes = decodePercentEncoded(payload);
    }
    if (!bytes) return failed("Error decoding data URL");

    DataURL out;
    out.fileName = fileNameFor(mimeType);
    // Decoding comes before this check, so a bad payload of an unsaved type reports a failure, not
    // nothing.
    if (out.fileName.isEmpty()) return out;
    out.outcome = Outcome::file;
    out.bytes = std::move(*bytes);
    return out;
}

} // namespace QM::Screens
