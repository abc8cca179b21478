#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QPointer>
#include <QUrl>

#include "Core/Clock.h"
#include "Screens/ManualCardEntry/ManualCardProcessingViewStore.h"
#include "Screens/Namespace.h"
#include "UI/ViewController.h"

namespace QM::Screens {

class ChallengePage;

// The spinner shown while a keyed card becomes a charge: the hidden challenge page gives a
// token, which the flow's domain turns into a card reference, a device-data session and the
// charge. Every failure here goes to the flow as manualCardEntryFailed, which takes it back to
// the card form.
class ManualCardProcessingScreen : public UI::ViewController {
    Q_OBJECT
public:
    explicit ManualCardProcessingScreen(std::shared_ptr<Screens::ManualCardProcessingViewStore::Store> store,
                                        QWidget* parent = nullptr);
    ~ManualCardProcessingScreen() override;

    // "https://" + the mode's web-application host + the challenge path; the setting
    // "challenge_base_url" replaces scheme and host (in release mode only with https).
    static QUrl challengePageURL(const Mode& mode);

    static constexpr Clock::Duration firstWarning = std::chrono::seconds(30);
    static constexpr Clock::Duration warningInterval = std::chrono::seconds(15);
    static constexpr Clock::Duration challengeCap = std::chrono::seconds(76);

protected:
    void viewWillDisappear() override;

private:
    void start();
    void tearDownChallenge();
    void fail(const ManualCardEntryError& error);
    void warn();
    void receive(const QString& name, const QVariant& body);
    void useChallengeToken(std::optional<QString> token);

    std::shared_ptr<Screens::ManualCardProcessingViewStore::Store> store_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Timer> analyticsTimer_;
    std::shared_ptr<Timer> expirationTimer_;
    std::optional<QDateTime> viewDidAppearDate_;
    QPointer<ChallengePage> challengePage_;
};

} // namespace QM::Screens
