#include "Screens/ManualCardEntry/ManualCardProcessingScreen.h"
#include "Core/Log.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "Architecture/Analytics/Analytics.h"
#include "Architecture/ManualCardEntry/ManualCardEntryCardRef.h"
#include "Architecture/ManualCardEntry/ManualCardEntryHosts.h"
#include <Quillmark/Mode.h>
#include "Core/Network/PipelineSender.h"
#include "Core/SettingsTable.h"
#include "Platform/DeviceDataCollector/DeviceDataCollector.h"
#include "Screens/Common/Spinner.h"
#include "Screens/ManualCardEntry/ChallengePage.h"

namespace QM {

namespace {

using Kind = ManualCardEntryError::Kind;

// The card path's developer lines go to standard output only, never to the diagnostics log.
void print(const QString& line) { Log::print(line); }

using CardRefResult = Result<ManualCardEntryCardRef::Response, ManualCardEntryCardRef::Failure>;

// Everything by value: the screen may be gone when the answer comes.
QCoro::Task<> requestCardRef(Mode mode, ManualCardEntrySettings settings, ManualCardExpandedProcessingDetails details,
                             std::optional<QString> token, std::function<void(const CardRefResult&)> handle) {
    const auto result = co_await ManualCardEntryCardRef::requestCardRef(mode, Secret(settings.cdeAPIKey),
                                                                        std::move(token), settings, std::move(details));
    handle(result);
}

} // namespace

ManualCardProcessingScreen::ManualCardProcessingScreen(std::shared_ptr<ManualCardProcessing::TapToPayStore> store,
                                                       QWidget* parent)
    : UI::ViewController(parent), store_(store), clock_(store->environment().clock) {
    setObjectName(QStringLiteral("ManualCardProcessingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* label = new QLabel(tr("Processing..."), this);
    label->setObjectName(QStringLiteral("processingLabel"));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.6);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* spinner = new Screens::ActivityIndicator(this);
    spinner->setObjectName(QStringLiteral("processingSpinner"));
    layout->addSpacing(20);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch();
    // After construction: a failure at once must not reach the flow while it is still
    // building this screen.
    QTimer::singleShot(0, this, &ManualCardProcessingScreen::start);
}

ManualCardProcessingScreen::~ManualCardProcessingScreen() { tearDownChallenge(); }

QUrl ManualCardProcessingScreen::challengePageURL(const Mode& mode) {
    return ManualCardEntryHosts::url(ManualCardEntryHosts::webApplication, mode,
                                     QStringLiteral("/challenge/v1/virtual-terminal"));
}

void ManualCardProcessingScreen::viewWillDisappear() { tearDownChallenge(); }

void ManualCardProcessingScreen::send(const TapToPay::Action& action) {
    if (auto store = store_.lock()) store->send(action);
}

void ManualCardProcessingScreen::fail(const ManualCardEntryError& error) {
    send(TapToPay::Actions::ManualCardEntryFailed{error});
}

void ManualCardProcessingScreen::start() {
    print(QStringLiteral("*** Setting up turnstile web view..."));
    auto store = store_.lock();
    if (!store) return;
    const auto mode = ManualCardProcessing::ViewState::from(store->state()).mode;
    if (!mode) {
        fail(ManualCardEntryError::of(Kind::turnstileError));
        return;
    }
    viewDidAppearDate_ = clock_->now();
    QPointer<ManualCardProcessingScreen> self(this);
    analyticsTimer_ = clock_->makeTimer(firstWarning, false, [self] {
        if (!self) return;
        self->warn();
        self->analyticsTimer_ = self->clock_->makeTimer(warningInterval, true, [self] {
            if (self) self->warn();
        });
    });
    expirationTimer_ = clock_->makeTimer(challengeCap, false, [self] {
        if (self) self->fail(ManualCardEntryError::of(Kind::timeout));
    });

    challengePage_ = new ChallengePage(challengePageURL(*mode), this);
    connect(challengePage_, &ChallengePage::scriptMessage, this, &ManualCardProcessingScreen::receive);
    connect(challengePage_, &ChallengePage::loadFailed, this, [this](const QString& error) {
        fail(ManualCardEntryError::carrying(Kind::turnstileLoadFailed, error));
        print(error);
    });
    challengePage_->start();
    print(QStringLiteral("*** Loading Turnstile..."));
}

void ManualCardProcessingScreen::warn() {
    const double seconds = viewDidAppearDate_ ? viewDidAppearDate_->msecsTo(clock_->now()) / 1000.0 : 0.0;
    Analytics::shared().track(
        AnalyticsEvents::ScreenTimerWarning{TrackedScreen::of(TrackedScreen::Kind::waitForManualCardEntry), seconds});
}

void ManualCardProcessingScreen::receive(const QString& name, const QVariant& body) {
    // The token is a credential of its own: the line names the keys only.
    const bool isDictionary = body.typeId() == QMetaType::QVariantMap;
    const QVariantMap map = body.toMap();
    print(QStringLiteral("*** Got message named ") + name + QStringLiteral(": ") +
          (isDictionary ? QStringLiteral("[") + map.keys().join(QStringLiteral(", ")) + QStringLiteral("]")
                        : QStringLiteral("nil")));
    const auto text = [&](const QString& key) -> std::optional<QString> {
        if (!isDictionary) return std::nullopt;
        const QVariant value = map.value(key);
        if (value.typeId() != QMetaType::QString) return std::nullopt;
        return value.toString();
    };
    if (name == QLatin1String("turnstileTokenHandler")) {
        tearDownChallenge();
        if (const auto token = text(QStringLiteral("token"))) {
            useChallengeToken(*token);
        } else {
            print(QStringLiteral("*** Turnstile failure: no body for success."));
            fail(ManualCardEntryError::of(Kind::turnstileNoTokenInJSON));
        }
    } else if (name == QLatin1String("turnstileErrorHandler")) {
        tearDownChallenge();
        if (const auto code = text(QStringLiteral("error"))) {
            print(QStringLiteral("*** Turnstile error code: ") + *code);
            // These two families mean the challenge could not run here; the charge goes on without a token.
            if (code->startsWith(QLatin1String("300")) || code->startsWith(QLatin1String("600"))) {
                useChallengeToken(std::nullopt);
            } else {
                fail(ManualCardEntryError::of(Kind::turnstileError));
            }
        } else {
            print(QStringLiteral("*** Turnstile failure: no body for error."));
            fail(ManualCardEntryError::of(Kind::turnstileNoErrorInJSON));
        }
    } else {
        fail(ManualCardEntryError::of(Kind::turnstileBadMessageName));
        print(QStringLiteral("*** Turnstile failure: SWW."));
    }
}

void ManualCardProcessingScreen::useChallengeToken(std::optional<QString> token) {
    auto store = store_.lock();
    if (!store) return;
    const auto view = ManualCardProcessing::ViewState::from(store->state());
    if (!view.mode || !view.settings || !view.details) {
        fail(ManualCardEntryError::of(Kind::missingSettingsOrDetails));
        print(QStringLiteral("*** no manualCardEntrySettings in useTurnstileTokenToContactCardRefEndpoint(_:)"));
        return;
    }
    print(QStringLiteral("*** Using token to contact cardRef..."));
    QPointer<ManualCardProcessingScreen> self(this);
    const ManualCardEntrySettings settings = *view.settings;
    requestCardRef(*view.mode, settings, *view.details, std::move(token),
                   [self, settings, mode = *view.mode](const CardRefResult& result) {
                       if (result.isFailure()) {
                           if (self) {
                               self->fail(ManualCardEntryError::carrying(
                                   Kind::cardRefError, ManualCardEntryCardRef::describe(result.error())));
                           }
                           return;
                       }
                       const auto& response = result.value();
                       if (!response.cardRef) {
                           print(QStringLiteral("*** No cardRef in cardRef response, failure"));
                           if (self) self->fail(ManualCardEntryError::of(Kind::cardRefNotFoundError));
                           return;
                       }
                       if (self) self->send(TapToPay::Actions::SetCardRef{*response.cardRef});
                       QTimer::singleShot(0, qApp, [self, settings, mode, description = response.description()] {
                           if (self) self->collectDeviceData(mode, settings);
                           print(QStringLiteral("*** cardRef successful: ") + description);
                       });
                   });
}

void ManualCardProcessingScreen::collectDeviceData(const Mode& mode, const ManualCardEntrySettings& settings) {
    auto& collector = DeviceDataCollector::shared();
    collector.merchantID = settings.kountMerchantID;
    collector.debug = false;
    collector.locationCollectorConfig = DeviceDataCollector::LocationCollection::withoutAsking;
    // The collector's answer is a status; its body is not read.
    collector.send = PipelineSender::make(1024 * 1024);
    // Device data goes only over https in release, as every other host does.
    collector.collectorURL =
        SettingsTable::deviceDataCollectorUrl.value(mode.isRelease(), DeviceDataCollector::defaultCollectorURL);
    collector.environment = settings.kountEnvironment == Status::Enabled::KountSdkOptions::Environment::production
                                ? DeviceDataCollector::Environment::production
                                : DeviceDataCollector::Environment::test;
    DeviceDataAnalyticsController controller(collector);
    controller.analyticsEnvironment = collector.environment;
    QPointer<ManualCardProcessingScreen> self(this);
    controller.collect({}, true, [self](const QString& sessionID, bool success, const std::optional<QString>& error) {
        if (self) {
            self->handleDeviceDataResult(sessionID, success, error);
        } else if (success) {
            print(QStringLiteral("*** Kount success: ") + sessionID);
        }
    });
}

void ManualCardProcessingScreen::handleDeviceDataResult(const QString& sessionID, bool success,
                                                        const std::optional<QString>& error) {
    QPointer<ManualCardProcessingScreen> self(this);
    if (success) {
        // Each send may close this screen: the later ones go only while it is still here.
        send(TapToPay::Actions::SetKountSessionID{sessionID});
        if (self) send(TapToPay::Actions::SetTransactionType{TapToPay::TransactionType::manualCardEntry});
        if (self) send(TapToPay::Actions::StartTransaction{});
        print(QStringLiteral("*** Kount success: ") + sessionID);
    } else if (error) {
        fail(ManualCardEntryError::carrying(Kind::kountError, *error));
        print(QStringLiteral("*** Kount failed with error: ") + *error);
    } else {
        fail(ManualCardEntryError::of(Kind::kountGeneralError));
        print(QStringLiteral("*** Kount failed without error"));
    }
}

void ManualCardProcessingScreen::tearDownChallenge() {
    if (analyticsTimer_) analyticsTimer_->invalidate();
    if (expirationTimer_) expirationTimer_->invalidate();
    analyticsTimer_.reset();
    expirationTimer_.reset();
    if (challengePage_) {
        challengePage_->tearDown();
        challengePage_->deleteLater();
    }
    challengePage_ = nullptr;
}

} // namespace QM
