/*
 * Runs the reader's account link and session preparation as coroutines whose results follow the
 * controls set on the reader. A successful prepare raises the generation counter that sessions
 * compare against. Making a new session or calling reportNotReady therefore expires every earlier
 * one.
 */
#include "Platform/ContactlessReader/ContactlessReader.h"

#include <qcoro/qcorotimer.h>

#include "Platform/ContactlessReader/ContactlessReaderSession.h"
#include "Platform/Namespace.h"

namespace QM::Platform {

ContactlessReader::ContactlessReader(Options options) : options_(std::move(options)) {
    // An unset or unknown name in QM_CONTACTLESS_TEST_CARD falls back to the approve card.
    const auto configured = ContactlessTestCard::named(qEnvironmentVariable("QM_CONTACTLESS_TEST_CARD"));
    testCard_ = configured.value_or(ContactlessTestCard::approve());
}

ContactlessReader::~ContactlessReader() = default;

QCoro::Task<std::optional<ContactlessReaderError>> ContactlessReader::linkAccount(QString token) {
    // Keeps the reader alive across the wait; shared_from_this needs the reader to be owned by a
    // shared_ptr already. The delay comes before any check, so even an empty token fails only
    // after one step.
    auto self = shared_from_this();
    co_await QCoro::sleepFor(stepDelay_);
    if (token.isEmpty()) co_return ContactlessReaderError::invalidToken;
    if (linkFailure_) co_return *linkFailure_;
    if (accountLinked_) co_return ContactlessReaderError::accountAlreadyLinked;
    accountLinked_ = true;
    co_return std::nullopt;
}

QCoro::Task<std::variant<std::shared_ptr<ContactlessReaderSession>, ContactlessReaderError>>
ContactlessReader::prepare(QString token) {
    using Outcome = std::variant<std::shared_ptr<ContactlessReaderSession>, ContactlessReaderError>;
    auto self = shared_from_this();
    if (token.isEmpty()) co_return Outcome(ContactlessReaderError::invalidToken);
    if (!accountLinked_) co_return Outcome(ContactlessReaderError::accountNotLinked);
    // Reports 0, 25, 50, 75 and 100, sleeping one step after each. With a configured failure it
    // stops at 50, after reporting 0 and 25, and emits notReady without raising the generation.
    for (int percent = 0; percent <= 100; percent += 25) {
        if (prepareFailure_ && percent == 50) {
            emit eventOccurred(QStringLiteral("notReady"), -1);
            co_return Outcome(*prepareFailure_);
        }
        emit eventOccurred(QStringLiteral("updateProgress"), percent);
        co_await QCoro::sleepFor(stepDelay_);
    }
    ++generation_;
    co_return Outcome(std::make_shared<ContactlessReaderSession>(weak_from_this(), generation_));
}

void ContactlessReader::reportNotReady() {
    ++generation_;
    emit eventOccurred(QStringLiteral("notReady"), -1);
}

int ContactlessReader::eventListenerCount() const { return receivers(SIGNAL(eventOccurred(QString, int))); }

} // namespace QM::Platform
