/*
 * Adds four routes to a QHttpServer, then listens on a loopback port the system picks. It then
 * writes that port's base URL into the application's QSettings under the Quillmark keys. Routes
 * are added before listen, so the first request already finds its handler. Every answer is fixed
 * except the direct payment, which echoes the posted amount. start returns false and writes no
 * settings when listen yields no port.
 */
#include "TourServices.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

// Compact JSON, with no whitespace between fields.
QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// The page passes its challenge after a moment, so the processing screen can be seen.
const char* challengePage = R"(<!doctype html><html><body><script>
setTimeout(function () {
    window.webkit.messageHandlers.turnstileTokenHandler.postMessage({ token: 'tour-token' });
}, 1500);
</script></body></html>)";

} // namespace

bool TourServices::start() {
    server_.route("/challenge/v1/virtual-terminal", QHttpServerRequest::Method::Get,
                  [] { return QHttpServerResponse("text/html", QByteArray(challengePage)); });
    server_.route("/api/v1/ttp/creditcard/cardref", QHttpServerRequest::Method::Post, [] {
        return QHttpServerResponse("application/json",
                                   json({{"CardRef", "tour-card-ref"}, {"CardType", "VISA"}, {"IsDuplicate", false},
                                         {"IsSuccessful", true}, {"IsError", false}}));
    });
    server_.route("/collect", QHttpServerRequest::Method::Post, [] { return QHttpServerResponse("application/json", "{}"); });
    server_.route("/ttp/v3/transactions/direct-payment", QHttpServerRequest::Method::Post,
                  [](const QHttpServerRequest& request) {
                      // A missing or unreadable body gives an empty object, so the amount is 0 and
                      // the answer reads $0.00.
                      const double amount = QJsonDocument::fromJson(request.body()).object().value("amount").toDouble();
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
                      // The transaction is wrapped in the same id, date, result and data envelope
                      // that TourBackend's login uses.
                      return QHttpServerResponse("application/json",
                                                 json({{"id", "tour"},
                                                       {"date", "2026-01-01T12:00:00.000Z"},
                                                       {"result", "Success"},
                                                       {"data", transaction}}));
                  });
    // QHttpServer::listen returns the bound port, or 0 when it could not listen.
    const quint16 port = server_.listen(QHostAddress::LocalHost, 0);
    if (!port) return false;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // A default QSettings uses the organization and application names set on the application, so
    // these keys go to the app's own store.
    QSettings settings;
    settings.setValue("Quillmark/challenge_base_url", base);
    settings.setValue("Quillmark/card_ref_base_url", base);
    settings.setValue("Quillmark/device_data_collector_url", base + "/collect");
    // Only routes without a canned answer reach it.
    settings.setValue("Quillmark/api_base_url", base + "/ttp/v3");
    return true;
}
