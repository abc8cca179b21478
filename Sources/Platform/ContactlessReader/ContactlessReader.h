#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "Platform/ContactlessReader/ContactlessReaderError.h"
#include "Platform/ContactlessReader/ContactlessTestCard.h"
#include "Platform/Namespace.h"

namespace QM::Platform {

class ContactlessReaderSession;

// The phone's contactless card reader. This build has no NFC hardware behind
// it: cards come from a configurable test card, so every path of a charge runs.
// Make it with std::make_shared; its operations keep it alive while they run.
class ContactlessReader : public QObject, public std::enable_shared_from_this<ContactlessReader> {
    Q_OBJECT
public:
    struct Options {
        QStringList vasMerchants;
    };

    explicit ContactlessReader(Options options = {});
    ~ContactlessReader() override;

    const Options& options() const { return options_; }

    // Links the merchant's account to this phone with a processor-issued token.
    QCoro::Task<std::optional<ContactlessReaderError>> linkAccount(QString token);
    // Prepares a reading session, reporting "updateProgress" events on the way.
    QCoro::Task<std::variant<std::shared_ptr<ContactlessReaderSession>, ContactlessReaderError>> prepare(QString token);

    // Controls of the stand-in. The first test card comes from the environment
    // variable QM_CONTACTLESS_TEST_CARD ("approve", "decline", "cancel", "failure", "timeout").
    void setTestCard(ContactlessTestCard card) { testCard_ = std::move(card); }
    const ContactlessTestCard& testCard() const { return testCard_; }
    void setAccountLinked(bool linked) { accountLinked_ = linked; }
    bool isAccountLinked() const { return accountLinked_; }
    void setLinkFailure(std::optional<ContactlessReaderError> error) { linkFailure_ = error; }
    void setPrepareFailure(std::optional<ContactlessReaderError> error) { prepareFailure_ = error; }
    void setStepDelay(std::chrono::milliseconds delay) { stepDelay_ = delay; }
    std::chrono::milliseconds stepDelay() const { return stepDelay_; }
    void setReadTimeout(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }
    std::chrono::milliseconds readTimeout() const { return readTimeout_; }
    // The reader lost its readiness: sessions made so far expire, "notReady" is reported.
    void reportNotReady();

    int eventListenerCount() const;
    int sessionGeneration() const { return generation_; }
    void emitEvent(const QString& name, int progress = -1) { emit eventOccurred(name, progress); }

signals:
    // `progress` is a percentage for "updateProgress", otherwise -1.
    void eventOccurred(const QString& name, int progress);

private:
    Options options_;
    ContactlessTestCard testCard_;
    bool accountLinked_ = false;
    std::optional<ContactlessReaderError> linkFailure_;
    std::optional<ContactlessReaderError> prepareFailure_;
    std::chrono::milliseconds stepDelay_{0};
    std::chrono::milliseconds readTimeout_{std::chrono::seconds(60)};
    int generation_ = 0;
};

} // namespace QM::Platform
