/*
 * Builds the host window, which configures the kit, calls each of its public entry points and
 * records what the kit reports back. The constructor lays out the configuration form, a row of
 * tap-to-pay buttons, and a start and a make button for each web feature in webEntries. It then
 * starts the canned services and observes the kit's notifications. Every entry button goes through
 * startingConfiguration, which first switches the environment variables to the canned services or
 * back, and only then reads the form into a Configuration. Completions land in showDismissal,
 * which records the reason and deletes a controller made here, so at most one made controller
 * exists at a time.
 */
#include "SampleWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The values follow the order of the Responses items: 0 canned answers, 1 canned failures, 2 live
// backend.
enum ProviderChoice { canned, cannedFailures, live };

using StartEntry = void (*)(const QString&, const QM::LoginCredential&, const QM::Configuration&, QM::Completion);
using MakeEntry = QWidget* (*)(const QString&, const QM::LoginCredential&, const QM::Configuration&, QM::Completion);

// Each web feature's two entries of QM, and the names its buttons carry.
struct WebEntries {
    SampleWindow::WebFeature feature;
    const char* name;
    StartEntry start;
    MakeEntry make;
};

// One row per web feature. The name builds both button labels and object names; for example,
// PaymentForm gives startPaymentFormButton and makePaymentFormViewControllerButton.
constexpr WebEntries webEntries[] = {
    {SampleWindow::WebFeature::paymentForm, "PaymentForm", &QM::startPaymentForm, &QM::makePaymentFormViewController},
    {SampleWindow::WebFeature::invoicing, "Invoicing", &QM::startInvoicing, &QM::makeInvoicingViewController},
    {SampleWindow::WebFeature::checkoutPages, "CheckoutPages", &QM::startCheckoutPages,
     &QM::makeCheckoutPagesViewController},
    {SampleWindow::WebFeature::fullQuillmark, "FullQuillmark", &QM::startFullQuillmark,
     &QM::makeFullQuillmarkViewController},
};

// Linear search of the table. A feature absent from it falls back to the first row.
const WebEntries& entriesOf(SampleWindow::WebFeature feature) {
    for (const auto& entries : webEntries)
        if (entries.feature == feature) return entries;
    return webEntries[0];
}

// The host's own credential; a real host gets it from its server, the canned backend takes any.
QM::LoginCredential hostCredential() {
    // A non-empty QM_SAMPLE_LOGIN_TOKEN replaces the fixed token. An empty or unset variable keeps
    // the fixed one.
    const QByteArray token = qgetenv("QM_SAMPLE_LOGIN_TOKEN");
    return QM::LoginCredential{token.isEmpty() ? QStringLiteral("sample-host-token") : QString::fromUtf8(token)};
}
} // namespace

SampleWindow::SampleWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Quillmark sample host"));
    setObjectName(QStringLiteral("sampleWindow"));
    auto* layout = new QVBoxLayout(this);

    // Shows the kit version, build, tap-to-pay support and user agent on two lines.
    auto* about =
        new QLabel(QStringLiteral("Kit %1 (%2) · Tap to Pay %3\n%4")
                       .arg(QM::version(), QM::build(),
                            QM::supportsTapToPay() ? QStringLiteral("supported") : QStringLiteral("not supported"),
                            QM::userAgent()));
    about->setWordWrap(true);
    layout->addWidget(about);

    auto* settings = new QGroupBox(QStringLiteral("Configuration"));
    auto* form = new QFormLayout(settings);
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("modeChoice"));
    // Item order matters: configuration maps index 0 to prerelease staging, 1 to development, and
    // anything else to release.
    mode_->addItems({QStringLiteral("staging"), QStringLiteral("development"), QStringLiteral("production")});
    form->addRow(QStringLiteral("Mode"), mode_);
    provider_ = new QComboBox;
    provider_->setObjectName(QStringLiteral("providerChoice"));
    provider_->addItems(
        {QStringLiteral("canned answers"), QStringLiteral("canned failures"), QStringLiteral("live backend")});
    // A backend given in the environment means the host wants it.
    if (!qEnvironmentVariableIsEmpty("QM_API_BASE_URL")) provider_->setCurrentIndex(live);
    form->addRow(QStringLiteral("Responses"), provider_);
    closeStyle_ = new QComboBox;
    closeStyle_->addItems({QStringLiteral("Close"), QStringLiteral("Sign out")});
    form->addRow(QStringLiteral("Close button"), closeStyle_);
    confirmClose_ = new QCheckBox(QStringLiteral("Confirm before closing"));
    form->addRow(QString(), confirmClose_);
    fallBack_ = new QCheckBox(QStringLiteral("Payment form on devices without Tap to Pay"));
    fallBack_->setChecked(true);
    form->addRow(QString(), fallBack_);
    layout->addWidget(settings);

    auto* entries = new QGroupBox(QStringLiteral("Tap to Pay"));
    auto* buttons = new QHBoxLayout(entries);
    // Captures buttons by reference, which holds because it is called only inside this
    // constructor.
    auto addButton = [&](const QString& title, const QString& name, void (SampleWindow::*slot)()) {
        auto* button = new QPushButton(title);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    };
    addButton(QStringLiteral("startTapToPay"), QStringLiteral("startTapToPayButton"), &SampleWindow::startTapToPay);
    addButton(QStringLiteral("makeTapToPayController"), QStringLiteral("makeTapToPayControllerButton"),
              &SampleWindow::makeTapToPayController);
    addButton(QStringLiteral("stop()"), QStringLiteral("stopButton"), &SampleWindow::stop);
    layout->addWidget(entries);

    auto* web = new QGroupBox(QStringLiteral("Web features"));
    web->setObjectName(QStringLiteral("webFeatureEntries"));
    auto* grid = new QGridLayout(web);
    int row = 0;
    for (const auto& feature : webEntries) {
        const QString name = QString::fromLatin1(feature.name);
        auto* start = new QPushButton(QStringLiteral("start") + name);
        start->setObjectName(QStringLiteral("start") + name + QStringLiteral("Button"));
        // The feature is copied into each lambda, so every button keeps its own row's value after
        // the loop moves on.
        connect(start, &QPushButton::clicked, this, [this, f = feature.feature] { startWebFeature(f); });
        auto* make = new QPushButton(QStringLiteral("make") + name + QStringLiteral("ViewController"));
        make->setObjectName(QStringLiteral("make") + name + QStringLiteral("ViewControllerButton"));
        connect(make, &QPushButton::clicked, this, [this, f = feature.feature] { makeWebFeature(f); });
        grid->addWidget(start, row, 0);
        grid->addWidget(make, row, 1);
        ++row;
    }
    layout->addWidget(web);

    dismissal_ = new QLabel(QStringLiteral("Dismissed: not yet"));
    dismissal_->setObjectName(QStringLiteral("dismissalLabel"));
    layout->addWidget(dismissal_);
    log_ = new QPlainTextEdit;
    log_->setObjectName(QStringLiteral("notificationLog"));
    log_->setReadOnly(true);
    // Keeps the last 500 notification lines.
    log_->setMaximumBlockCount(500);
    layout->addWidget(new QLabel(QStringLiteral("Notifications")));
    layout->addWidget(log_, 1);

    // On failure base_ stays empty, so use never changes the environment, whatever Responses says.
    if (!services_.start())
        log_->appendPlainText(QStringLiteral("No local port: the canned modes reach the real services"));

    // The returned handle is kept in observation_, which holds the observer for as long as the
    // window exists.
    observation_ = QM::Notifications::observe({}, [this](const QString& name, const QVariantMap& userInfo) {
        if (name == QM::Notifications::userActivity()) return;
        notifications_ << name;
        QString line = name;
        // Example: name X with userInfo {a: 1, b: 2} logs as X  {a=1, b=2}, pairs in key order.
        // notifications_ stores only the name.
        if (!userInfo.isEmpty()) {
            QStringList pairs;
            for (auto it = userInfo.begin(); it != userInfo.end(); ++it)
                pairs << it.key() + "=" + it.value().toString();
            line += QStringLiteral("  {") + pairs.join(QStringLiteral(", ")) + QStringLiteral("}");
        }
        log_->appendPlainText(line);
    });
}

QM::Configuration SampleWindow::configuration() const {
    QM::Configuration configuration;
    switch (mode_->currentIndex()) {
    case 0: configuration.mode = QM::Mode::prerelease(QM::Mode::PrereleaseEnvironment::staging); break;
    case 1: configuration.mode = QM::Mode::prerelease(QM::Mode::PrereleaseEnvironment::development); break;
    default: configuration.mode = QM::Mode::release(); break;
    }
    // Live is the default branch, so any index past 1 uses the real backend.
    switch (provider_->currentIndex()) {
    case canned: configuration.responseProvider = QM::ResponseProvider::stubs(QM::Stubs::successes()); break;
    case cannedFailures: configuration.responseProvider = QM::ResponseProvider::stubs(QM::Stubs::failures()); break;
    default: configuration.responseProvider = QM::ResponseProvider::live(); break;
    }
    // Index 0 is Close, and any other index selects sign out.
    configuration.closeButtonStyle = closeStyle_->currentIndex() == 0 ? QM::Configuration::CloseButtonStyle::close
                                                                      : QM::Configuration::CloseButtonStyle::signOut;
    configuration.shouldConfirmClose = confirmClose_->isChecked();
    configuration.shouldFallBackToPaymentForm = fallBack_->isChecked();
    return configuration;
}

QM::Configuration SampleWindow::startingConfiguration() {
    // Must come before configuration(). use(true) points the kit's variables at the local
    // services, while use(false) removes only those still holding canned values.
    services_.use(provider_->currentIndex() != live);
    return configuration();
}

QM::LoginProvider SampleWindow::loginProvider() const {
    // Every login reason gets the same host credential at once.
    return [](QM::LoginReason) -> QCoro::Task<QM::Result<QM::LoginCredential, QString>> {
        co_return QM::Result<QM::LoginCredential, QString>::success(hostCredential());
    };
}

QM::Completion SampleWindow::completion() {
    // Every entry gets a fresh callback that routes the kit's reason to showDismissal.
    return [this](QM::DismissalReason reason) { showDismissal(reason); };
}

void SampleWindow::showDismissal(QM::DismissalReason reason) {
    dismissals_ << QM::description(reason);
    dismissal_->setText(QStringLiteral("Dismissed: ") + QM::description(reason));
    // deleteLater defers the deletion until control returns to the event loop. Clearing the
    // pointer lets the next make call build a new controller.
    if (madeController_) {
        madeController_->deleteLater();
        madeController_ = nullptr;
    }
}

// Returns the label text with its prefix, for example Dismissed: userInitiated, or Dismissed: not
// yet before any dismissal.
QString SampleWindow::lastDismissal() const { return dismissal_->text(); }

// A non-empty QM_SAMPLE_SUBSCRIPTION_KEY overrides the fixed key.
static QString subscriptionKey() {
    const QByteArray key = qgetenv("QM_SAMPLE_SUBSCRIPTION_KEY");
    return key.isEmpty() ? QStringLiteral("sample-subscription-key") : QString::fromUtf8(key);
}

void SampleWindow::startTapToPay() {
    // Here the kit presents the flow itself, and the completion reports its dismissal to this
    // window.
    QM::startTapToPay(subscriptionKey(), startingConfiguration(), loginProvider(), completion());
}

void SampleWindow::makeTapToPayController() {
    if (madeController_) return; // the host shows one at a time
    madeController_ = QM::makeTapToPayController(subscriptionKey(), startingConfiguration(), loginProvider(),
                                                 std::nullopt, completion());
    showMade(madeController_, QStringLiteral("Tap to Pay (made by the host)"));
}

void SampleWindow::showMade(QWidget* controller, const QString& title) {
    // When the kit returns null, madeController_ stays null as well, so a later make call can try
    // again.
    if (!controller) return;
    // This host shows the flow in a window of its own and closes it in the completion.
    controller->setWindowTitle(title);
    // The separate window opens at the host window's current size.
    controller->resize(size());
    controller->show();
}

void SampleWindow::startWebFeature(WebFeature feature) {
    // Web features take the host credential directly rather than a login provider.
    entriesOf(feature).start(subscriptionKey(), hostCredential(), startingConfiguration(), completion());
}

void SampleWindow::makeWebFeature(WebFeature feature) {
    if (madeController_) return;
    const auto& entries = entriesOf(feature);
    madeController_ = entries.make(subscriptionKey(), hostCredential(), startingConfiguration(), completion());
    showMade(madeController_, QString::fromLatin1(entries.name) + QStringLiteral(" (made by the host)"));
}

// Leaves madeController_ as it is; only showDismissal clears it.
void SampleWindow::stop() { QM::stop(); }
