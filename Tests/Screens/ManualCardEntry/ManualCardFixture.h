#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "Architecture/ServedFlowFixture.h"
#include "Core/Setting.h"
#include "Processors/Device/DeviceStatus.h"
#include "Screens/ManualCardEntry/CardComponentField.h"
#include "Screens/ManualCardEntry/ManualCardEntryScreen.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "UI/StyleSheet.h"
#include "Harness/EventTimeout.h"

using namespace QM::Screens;

namespace QM::ManualCardTest {

using namespace DomainTest;
using Reply = Test::TestServer::Reply;

inline const QString cardRefPath = QStringLiteral("/api/v1/ttp/creditcard/cardref");
inline const QString challengePath = QStringLiteral("/challenge/v1/virtual-terminal");

// A test card whose digits appear nowhere else in the tests' output.
inline ManualCardExpandedProcessingDetails testCard() {
    return {QStringLiteral("4929387210654316"), QStringLiteral("Jo Payer"), QStringLiteral("1/39"),
            QStringLiteral("7316"), QStringLiteral("94107")};
}

// `digits` as they may stand in any text: whatever stands between two of them, a few characters
// that are neither digits nor letters (spaces, dashes, dots, a line break) or escapes of them
// (\u2013, \x20, %20, &#45;), so that a number grouped or escaped on its way out is found too.
inline QRegularExpression writtenAnyhow(const QString& digits) {
    const QString gap =
        QStringLiteral(R"((?:[^0-9A-Za-z]|\\u[0-9A-Fa-f]{4}|\\x[0-9A-Fa-f]{2}|%[0-9A-Fa-f]{2}|&#[0-9]+;){0,3})");
    QStringList each;
    for (const QChar digit : digits) each << QRegularExpression::escape(QString(digit));
    return QRegularExpression(each.join(gap));
}

inline QByteArray cardRefAnswer(const QString& cardRef = QStringLiteral("REF-777")) {
    return QJsonDocument(QJsonObject{{"CardRef", cardRef},
                                     {"CardType", "VISA"},
                                     {"IsDuplicate", false},
                                     {"IsSuccessful", true},
                                     {"IsError", false}})
        .toJson(QJsonDocument::Compact);
}

inline Reply html(const QString& body) {
    Reply reply(200, QStringLiteral("<!doctype html><html><body>%1</body></html>").arg(body).toUtf8());
    reply.contentType = "text/html; charset=utf-8"; // read as written, never as a guessed encoding
    return reply;
}

inline QString post(const QString& name, const QString& body) {
    return QStringLiteral("window.webkit.messageHandlers.%1.postMessage(%2);").arg(name, body);
}

// A keyed charge over the local server: the challenge page, the card-reference endpoint,
// the device-data collector and the backend's direct payment all answer from it.
struct KeyedCharge {
    ServedFlow flow;

    KeyedCharge() {
        Setting::setOverride(QStringLiteral("card_ref_base_url"), flow.server.url().toString());
        Setting::setOverride(QStringLiteral("challenge_base_url"), flow.server.url().toString());
        Setting::setOverride(QStringLiteral("device_data_collector_url"),
                             flow.server.url(QStringLiteral("/collect")).toString());
        flow.server.route("POST", cardRefPath, [](const auto&) { return Reply::json(cardRefAnswer()); });
        flow.server.route("POST", "/collect", [](const auto&) { return Reply::json("{}"); });
        flow.answer("POST", "transactions/direct-payment", Backend::envelope(Backend::transaction()));
        challenge(post("turnstileTokenHandler", "{token: 'TOKEN-1'}"));
    }
    ~KeyedCharge() {
        for (const char* key : {"card_ref_base_url", "challenge_base_url", "device_data_collector_url"})
            Setting::setOverride(QString::fromLatin1(key), std::nullopt);
    }

    void challenge(const QString& script) {
        flow.server.route("GET", challengePath,
                          [script](const auto&) { return html(QStringLiteral("<script>%1</script>").arg(script)); });
    }

    // Logs in, types an amount and opens the card form.
    bool reachForm() {
        if (!flow.reachPresale(Backend::enabled(), Backend::settings(false, false, QStringLiteral("0")))) return false;
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        flow.send(Actions::SetTransactionType{TransactionType::manualCardEntry});
        flow.send(Actions::StartTransaction{});
        return flow.state().navigation.stack().back().kind == Kind::manualCardEntry;
    }

    // Real browser and network work: allow for a slow machine.
    static bool waitUntil(const std::function<bool()>& condition, int ms = Test::eventTimeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

// A keyed charge as the merchant makes it: the whole flow on screen, its screens made by the
// flow itself, from the charge screen's Manual Card Entry button to the payment.
struct OnScreenCharge : KeyedCharge {
    std::unique_ptr<QWidget> host;
    std::unique_ptr<Screens::TapToPayFlowController> controller;

    // Logs in, types the amount and opens the card form, in the flow presented over a host's
    // window in the kit's style, as the entry presents it.
    bool openForm() {
        if (!flow.reachPresale(Backend::enabled(), Backend::settings(false, false, QStringLiteral("0")))) return false;
        host = std::make_unique<QWidget>();
        host->resize(390, 844);
        host->show();
        controller = std::make_unique<Screens::TapToPayFlowController>(flow.store, Configuration{});
        UI::StyleSheet::apply(controller.get(), Style{});
        auto* root = new UI::ViewController(host.get());
        root->hide(); // it only presents, as the entry's root does
        root->present(controller.get());
        QCoreApplication::processEvents();
        // This machine's own network state is not the test's business.
        DeviceStatus::shared().reachabilityChanged(DeviceStatus::Connection::wifi);
        flow.send(Actions::PaymentAmountInput{amount("10.00")});
        auto* manual = shown<QPushButton>("manualCardEntryButton");
        if (!manual) return false;
        QTest::mouseClick(manual, Qt::LeftButton);
        return form() != nullptr;
    }

    template <class W>
    W* shown(const QString& name = {}) const {
        for (auto* widget : controller->window()->findChildren<W*>(name))
            if (widget->isVisible()) return widget;
        return nullptr;
    }
    ManualCardEntryScreen* form() const { return shown<ManualCardEntryScreen>(); }
    CardComponentField* field(const char* name) const { return form()->findChild<CardComponentField*>(name); }

    void type(const ManualCardExpandedProcessingDetails& card) {
        field("cardholderNameField")->setText(card.cardName);
        QString grouped; // typed as printed, in groups of four
        for (int i = 0; i < card.cardNumber.size(); ++i)
            grouped += (i && i % 4 == 0 ? " " : "") + card.cardNumber.mid(i, 1);
        QTest::keyClicks(field("cardNumberField"), grouped);
        field("expirationField")->setText(card.cardExp);
        QTest::keyClicks(field("securityCodeField"), card.cardCVV);
        QTest::keyClicks(field("zipCodeField"), card.cardZip);
    }
    bool charge() {
        auto* button = form() ? form()->findChild<QPushButton*>("chargeButton") : nullptr;
        if (!button || !button->isEnabled()) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return flow.state().navigation.stack().back().kind == Kind::manualCardProcessor;
    }
    int payments() const {
        return flow.server.requestsTo(QStringLiteral("/ttp/v3/transactions/direct-payment")).size();
    }
};

} // namespace QM::ManualCardTest
