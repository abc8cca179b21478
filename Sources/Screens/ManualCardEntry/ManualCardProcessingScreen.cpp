#include "Screens/ManualCardEntry/ManualCardProcessingScreen.h"
#include "Core/Log.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "Architecture/ManualCardEntry/ManualCardEntryHosts.h"
#include <Quillmark/Mode.h>
#include "Screens/Common/Spinner.h"
#include "Screens/ManualCardEntry/ChallengePage.h"
#include "Screens/Namespace.h"
#include "UI/PlainLabel.h"

namespace QM::Screens {

namespace {

using Kind = ManualCardEntryError::Kind;

// The card path's developer lines go to standard output only, never to the diagnostics log.
void print(const QString& line) { Log::print(line); }

} // namespace

ManualCardProcessingScreen::ManualCardProcessingScreen(
    std::shared_ptr<Screens::ManualCardProcessingViewStore::Store> store, QWidget* parent)
    : UI::ViewController(parent), store_(std::move(store)), clock_(store_->environment().clock) {
    setObjectName(QStringLiteral("ManualCardProcessingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* label = new UI::PlainLabel(tr("Processing..."), this);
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

void ManualCardProcessingScreen::fail(const ManualCardEntryError& error) {
    store_->send(TapToPay::Actions::ManualCardEntryFailed{error});
}

void ManualCardProcessingScreen::start() {
    print(QStringLiteral("*** Setting up turnstile web view..."));
    const auto mode = store_->state().mode;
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
    // Only the kit's end of its pages (the application or the process is ending) takes the page away
    // unasked: an end, so its time-out and warnings stop with it.
    connect(challengePage_, &QObject::destroyed, this, [this] {
        if (analyticsTimer_) analyticsTimer_->invalidate();
        if (expirationTimer_) expirationTimer_->invalidate();
    });
    connect(challengePage_, &ChallengePage::scriptMessage, this, &ManualCardProcessingScreen::receive);
    connect(challengePage_, &ChallengePage::loadFailed, this, [this](const QString& error) {
        fail(ManualCardEntryError::carrying(Kind::turnstileLoadFailed, error));
        print(Log::outside(error));
    });
    challengePage_->start();
    print(QStringLiteral("*** Loading Turnstile..."));
}

void ManualCardProcessingScreen::warn() {
    const double seconds = viewDidAppearDate_ ? viewDidAppearDate_->msecsTo(clock_->now()) / 1000.0 : 0.0;
    store_->environment().tracker.track(
        AnalyticsEvents::ScreenTimerWarning{TrackedScreen::of(TrackedScreen::Kind::waitForManualCardEntry), seconds});
}

void ManualCardProcessingScreen::receive(const QString& name, const QVariant& body) {
    // The token is a credential of its own: the line names the keys only. The page chooses the
    // name and the keys: each is quoted and cut, and only the first few keys are named.
    const bool isDictionary = body.typeId() == QMetaType::QVariantMap;
    const QVariantMap map = body.toMap();
    QStringList keys;
    for (const QString& key : map.keys()) {
        if (keys.size() == 8) {
            keys << QStringLiteral("... (%1 more)").arg(map.size() - keys.size());
            break;
        }
        keys << Log::outside(key, 64);
    }
    print(QStringLiteral("*** Got message named ") + Log::outside(name, 64) + QStringLiteral(": ") +
          (isDictionary ? QStringLiteral("[") + keys.join(QStringLiteral(", ")) + QStringLiteral("]")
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
            print(QStringLiteral("*** Turnstile error code: ") + Log::outside(*code, 64));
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
    // The card reference, the device data and the charge are the flow's from here on.
    store_->send(TapToPay::Actions::ManualCardChallengeFinished{std::move(token)});
}

void ManualCardProcessingScreen::tearDownChallenge() {
    if (analyticsTimer_) analyticsTimer_->invalidate();
    if (expirationTimer_) expirationTimer_->invalidate();
    analyticsTimer_.reset();
    expirationTimer_.reset();
    if (challengePage_) {
        disconnect(challengePage_, &QObject::destroyed, this, nullptr);
        challengePage_->tearDown();
        challengePage_->deleteLater();
    }
    challengePage_ = nullptr;
}

} // namespace QM::Screens
