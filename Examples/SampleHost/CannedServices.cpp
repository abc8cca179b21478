/*
 * Serves fixed answers on a loopback HTTP server for the endpoints the canned backend lacks, and
 * points the kit at them through environment variables. start registers every route, listens on a
 * port the system picks, writes a provisioning-profile file into the temporary directory and
 * records which variables the environment already set. It must run first: every URL in variables
 * is derived from base_, and use does nothing while base_ is empty. use then sets each variable
 * not already given, or removes it again only if it still holds the value set here.
 */
#include "CannedServices.h"

#include <QBuffer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {

// Serialises without whitespace, so a body comes out as {"IsError":false} rather than in indented
// form.
QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// The page passes its challenge after a moment, so the processing screen can be seen.
const char* challengePage = R"(<!doctype html><html><body><script>
setTimeout(function () {
    window.webkit.messageHandlers.turnstileTokenHandler.postMessage({ token: 'canned-token' });
}, 1500);
</script></body></html>)";

// Reads from Qt's resource system under :/. A missing or unreadable file gives an empty array,
// which the article route answers with 404.
QByteArray resource(const QString& path) {
    QFile file(QStringLiteral(":/") + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A poster drawn here rather than shipped: a card being held over a phone, in the kit's blue.
QByteArray poster() {
    // Paints a pale fill, then a dark rounded phone shape spanning x 250 to 390 and y 60 to 320,
    // then a blue card at x 300 to 500 and y 40 to 166 that overlaps its top.
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(QColor(0xe8, 0xf1, 0xff));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1c, 0x1c, 0x1e));
    p.drawRoundedRect(QRectF(250, 60, 140, 260), 22, 22);
    p.setBrush(QColor(0, 122, 255));
    p.drawRoundedRect(QRectF(300, 40, 200, 126), 12, 12);
    p.end();
    QByteArray png;
    // The buffer writes straight into png, so the encoded image is returned without touching disk.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

bool CannedServices::start() {
    // Only the payment and article routes read their request. Every other route answers with the
    // same fixed body each time.
    server_.route("/challenge/v1/virtual-terminal", QHttpServerRequest::Method::Get,
                  [] { return QHttpServerResponse("text/html", QByteArray(challengePage)); });
    // Posted card details are ignored, and the reply always reports a successful, non-duplicate
    // card reference.
    server_.route("/api/v1/ttp/creditcard/cardref", QHttpServerRequest::Method::Post, [] {
        return QHttpServerResponse("application/json", json({{"CardRef", "canned-card-ref"},
                                                             {"CardType", "VISA"},
                                                             {"IsDuplicate", false},
                                                             {"IsSuccessful", true},
                                                             {"IsError", false}}));
    });
    // The collector answers 200 with an empty JSON object.
    server_.route("/collect", QHttpServerRequest::Method::Post,
                  [] { return QHttpServerResponse("application/json", "{}"); });
    server_.route("/ttp/v3/transactions/direct-payment", QHttpServerRequest::Method::Post,
                  [](const QHttpServerRequest& request) {
                      // A body that is not JSON, or has no amount, yields 0.0 and so
                      // formattedAmount $0.00. A posted amount of 12.34 gives formattedAmount
                      // $12.34 and amount 12.34.
                      const double amount = QJsonDocument::fromJson(request.body()).object().value("amount").toDouble();
                      // Every other field is fixed, so each payment comes back as the same settled
                      // sale with no receipts.
                      const QJsonObject transaction{{"uuid", "6B1D1E0C-5E8A-4C55-9A7F-2D3C4B5A6978"},
                                                    {"created", "2026-01-01T12:00:00.000Z"},
                                                    {"formattedAmount", "$" + QString::number(amount, 'f', 2)},
                                                    {"amount", amount},
                                                    {"type", "Sale"},
                                                    {"status", "Settled"},
                                                    {"receiptRecipients", QJsonArray()},
                                                    {"receiptsSent", QJsonArray()},
                                                    {"card", QJsonObject{{"logo", "Visa"}, {"lastFour", "1111"}}},
                                                    {"canRequestReceipt", true}};
                      return QHttpServerResponse("application/json", json({{"id", "canned"},
                                                                           {"date", "2026-01-01T12:00:00.000Z"},
                                                                           {"result", "Success"},
                                                                           {"data", transaction}}));
                  });
    // The support content: the package the sample also bundles, its article and a poster.
    server_.route("/ttp/support.json", QHttpServerRequest::Method::Get,
                  [] { return QHttpServerResponse("application/json", resource(QStringLiteral("support.json"))); });
    // <arg> captures the last path segment, which is looked up under support/ in the resources. An
    // absent file, and an empty one, both answer 404.
    server_.route("/ttp/articles/<arg>", QHttpServerRequest::Method::Get, [](const QString& name) {
        const QByteArray body = resource(QStringLiteral("support/") + name);
        if (body.isEmpty()) return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        return QHttpServerResponse("text/markdown", body);
    });
    // The name is ignored, so every poster request gets the same image, drawn again on each call.
    server_.route("/ttp/posters/<arg>", QHttpServerRequest::Method::Get,
                  [](const QString&) { return QHttpServerResponse("image/png", poster()); });

    // Port 0 lets the system choose a free loopback port, and listen returns it. On failure listen
    // returns 0, so base_ stays empty and use changes nothing.
    const quint16 port = server_.listen(QHostAddress::LocalHost, 0);
    if (!port) return false;
    base_ = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // The sample is a development build: a provisioning profile that lists devices says so, and
    // lets the kit take the support content from these plain-http services.
    QFile profile(scratch_.filePath(QStringLiteral("embedded.mobileprovision")));
    // The file holds only that key. Even if it cannot be written, variables still hands out its
    // path.
    if (profile.open(QIODevice::WriteOnly)) profile.write("<key>ProvisionedDevices</key>");
    // Variables set before this point are remembered, so use never overwrites or removes them.
    for (const auto& variable : variables())
        if (!qEnvironmentVariableIsEmpty(variable.name.constData())) given_ << variable.name;
    return true;
}

QList<CannedServices::Variable> CannedServices::variables() const {
    const QByteArray base = base_.toUtf8();
    return {{"QM_CHALLENGE_BASE_URL", base},
            {"QM_CARD_REF_BASE_URL", base},
            {"QM_DEVICE_DATA_COLLECTOR_URL", base + "/collect"},
            // Only routes without a canned answer reach it.
            {"QM_API_BASE_URL", base + "/ttp/v3"},
            // Read once by the kit: the first flow decides.
            {"QM_SUPPORT_CONTENT_BASE_URL", base + "/ttp/"},
            {"QM_PROVISIONING_PROFILE", scratch_.filePath(QStringLiteral("embedded.mobileprovision")).toUtf8()}};
}

void CannedServices::use(bool canned) {
    if (base_.isEmpty()) return;
    for (const auto& variable : variables()) {
        if (given_.contains(variable.name)) continue;
        // When switching back, a variable is removed only if it still equals the value set here. A
        // QM_API_BASE_URL changed to another backend in the meantime therefore survives
        // use(false).
        if (canned) qputenv(variable.name.constData(), variable.value);
        else if (qgetenv(variable.name.constData()) == variable.value) qunsetenv(variable.name.constData());
    }
}
