// The Tap to Pay flow through its public entry, on the canned backend with the simulated
// reader at zero delays: how long start-up takes to the charge screen against showing an
// empty window, and how much memory a flow holds after many charges.
#include <benchmark/benchmark.h>

#include "HeapUse.h"
#include "ResidentMemory.h"
#include "RunBenchmarks.h"

#include <algorithm>
#include <chrono>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QPixmapCache>
#include <QSettings>
#include <QTemporaryDir>

#include <Quillmark/QM.h>

#include "Core/Defaults.h"
#include "Core/Log.h"
#include "Core/Setting.h"
#include "Platform/Device/DeviceInfo.h"
#include "Platform/ReaderSDK/TriPOSMobileSDK.h"
#include "Screens/Charge/PaymentAmountView.h"
#include "Screens/TapToPay/ScreenViewController.h"
#include "Screens/TapToPay/TapToPayFlowController.h"
#include "SupportContent/RelativeURL.h"
#include "UI/ButtonStyle.h"
#include "UI/NavigationController.h"
#include "UI/StyleSheet.h"
#include "UI/Symbols.h"
#include "UI/ToggleSwitch.h"

namespace {
using namespace QM;
using namespace QM::Screens;
using Kind = Navigation::Configuration::Kind;
using Screens::TapToPayFlowController;

// Settings, caches and the reader's logs go to an empty folder of the bench's own: a run
// neither reads the user's remembered flags or cached content nor leaves anything behind.
void useScratchHome(const QString& home) {
    for (const char* variable : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(variable, QDir(home).filePath(QString::fromLatin1(variable).toLower()).toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home);
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

void setUpCannedFlow() {
    DeviceInfo::setOverride(DeviceInfo::Key::modelIdentifier, QStringLiteral("iPhone15,2"));
    DeviceInfo::setOverride(DeviceInfo::Key::systemVersion, QStringLiteral("17.4"));
    Setting::setOverride(QStringLiteral("reader_sdk_library"), QStringLiteral(QM_READER_SDK_PATH));
    // The canned answers come at once: the figures are the kit's own work, not its simulated waits.
    Setting::setOverride(QStringLiteral("stub_delay_ms"), QStringLiteral("0"));
    Setting::setOverride(QStringLiteral("reader_step_delay_ms"), QStringLiteral("0"));
    // No support content: the minimum loading time is zero.
    Setting::setOverride(QStringLiteral("SUPPORT_BUNDLED_PACKAGE"), QStringLiteral("/nonexistent/support.json"));
    // An https host, which release mode takes: nothing the bench does may leave this machine.
    Setting::setOverride(QStringLiteral("SUPPORT_CONTENT_BASE_URL"), QStringLiteral("https://127.0.0.1:9/"));
    if (SupportContent::RelativeURL::baseURL().host() != QStringLiteral("127.0.0.1"))
        qFatal("the support content host override was refused: the bench would reach the outside host");
    // A returning, onboarded merchant: the flow logs in at once and has no first-time pause.
    const auto defaults = Defaults::standard();
    defaults.setPreviouslyLaunched(true);
    defaults.setPreviouslyOnboarded(true);
    // The reader answers at once.
    static QLibrary library(QStringLiteral(QM_READER_SDK_PATH));
    if (library.load()) {
        auto* sdk = reinterpret_cast<ReaderSDK::EntryPoint>(library.resolve(ReaderSDK::entryPointName))();
        auto script = sdk->simulator()->script();
        script.initializationDelay = std::chrono::milliseconds(0);
        script.saleDelay = std::chrono::milliseconds(0);
        sdk->simulator()->setScript(script);
    }
}

Configuration canned() {
    Configuration configuration;
    configuration.mode = Mode::release();
    configuration.responseProvider = ResponseProvider::stubs(Stubs::successes());
    return configuration;
}

LoginProvider login() {
    return [](LoginReason) -> QCoro::Task<Result<LoginCredential, QString>> {
        co_return Result<LoginCredential, QString>::success(LoginCredential{QStringLiteral("bench-token")});
    };
}

// Runs the event loop as a host's would (deferred deletes included) and looks at `condition` each
// time the loop is about to wait, not in a spin between events.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
    if (condition()) return true;
    QEventLoop loop;
    bool met = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (met || !condition()) return;
        met = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return met;
}

bool showsOnTop(Kind kind) {
    auto* flow = TapToPayFlowController::activeInstance();
    if (!flow || flow->presentedByFlow()) return false;
    auto* top = qobject_cast<Screens::ScreenViewController*>(flow->topViewController());
    return top && top->configuration().kind == kind && top->isVisible();
}

// Baseline: a window with an empty widget, built and shown.
void EmptyWindowShown(benchmark::State& bench) {
    for (auto _ : bench) {
        QElapsedTimer timer;
        timer.start();
        auto* window = new QWidget;
        window->resize(390, 760);
        window->show();
        QCoreApplication::processEvents();
        bench.SetIterationTime(timer.nsecsElapsed() / 1e9);
        delete window;
    }
}
BENCHMARK(EmptyWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond);

// The charge screen's widgets as the screen builds them, in a flow's navigation and style, but
// without the kit's store, clients and reader behind them.
UI::ViewController* presaleWidgets() {
    auto* screen = new UI::ViewController;
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(16, 0, 16, 16);
    layout->addSpacerItem(new QSpacerItem(0, 100, QSizePolicy::Minimum, QSizePolicy::Maximum));
    auto* amount = new Screens::PaymentAmountView(false, screen);
    amount->setAmount(PaymentAmount::of(Decimal(0)));
    layout->addWidget(amount);
    auto* divider = new QFrame(screen);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #c6c6c8;"));
    layout->addWidget(divider);
    layout->addSpacing(24);
    auto* taxRow = new QWidget(screen);
    auto* taxLine = new QHBoxLayout(taxRow);
    taxLine->addWidget(new QLabel(QStringLiteral("Apply 6% sales tax"), taxRow), 1);
    taxLine->addWidget(new UI::ToggleSwitch(taxRow));
    taxRow->setVisible(false);
    layout->addWidget(taxRow);
    auto* charge = new QPushButton(QStringLiteral("Charge"), screen);
    UI::ButtonStyle::action().apply(charge);
    QFont bold = charge->font();
    bold.setBold(true);
    charge->setFont(bold);
    const int side = charge->fontMetrics().height() + 2;
    charge->setIcon(QIcon(
        UI::Symbols::pixmap(UI::Symbols::Symbol::contactlessCircleFill, side, Qt::white, screen->devicePixelRatioF())));
    layout->addWidget(charge);
    auto* manual = new QPushButton(QStringLiteral("Manual Card Entry"), screen);
    UI::ButtonStyle::tertiary(std::nullopt, QColor(Qt::gray)).apply(manual);
    manual->setFixedHeight(50);
    layout->addWidget(manual);
    layout->addStretch(1);
    layout->addWidget(new Screens::DecimalPad(amount->control(), screen));
    return screen;
}

// Baseline of the start: the charge screen's widgets built and shown over the host's window, as
// the flow presents them.
void PresaleWidgetsShown(benchmark::State& bench) {
    QWidget host;
    host.resize(390, 760);
    host.show();
    for (auto _ : bench) {
        QElapsedTimer timer;
        timer.start();
        auto* flow = new UI::NavigationController(presaleWidgets());
        UI::StyleSheet::apply(flow, Style::defaultStyle());
        flow->setParent(&host);
        flow->setGeometry(host.rect());
        flow->show();
        if (!waitFor([flow] { return flow->topViewController() && flow->topViewController()->isVisible(); })) {
            bench.SkipWithError("the widgets never showed");
            break;
        }
        bench.SetIterationTime(timer.nsecsElapsed() / 1e9);
        delete flow;
    }
}
BENCHMARK(PresaleWidgetsShown)->UseManualTime()->Unit(benchmark::kMillisecond);

// startTapToPay until the charge screen shows, then the host stops the flow.
void StartToPresaleShown(benchmark::State& bench) {
    setUpCannedFlow();
    QWidget host;
    host.resize(390, 760);
    host.show();
    for (auto _ : bench) {
        bool closed = false;
        QElapsedTimer timer;
        timer.start();
        startTapToPay(QStringLiteral("BENCH-KEY"), canned(), login(), [&](DismissalReason) { closed = true; });
        if (!waitFor([] { return showsOnTop(Kind::presale); })) {
            bench.SkipWithError("the charge screen never showed");
            break;
        }
        bench.SetIterationTime(timer.nsecsElapsed() / 1e9);
        stop();
        waitFor([&] { return closed && !TapToPayFlowController::activeInstance(); });
    }
}
BENCHMARK(StartToPresaleShown)->UseManualTime()->Unit(benchmark::kMillisecond);

// One charge of 12.34 with no tip, through to the postsale sheet and back to the charge screen.
bool charge(TapToPayFlowController& flow) {
    auto& store = *flow.store();
    store.send(TapToPay::Actions::PaymentAmountInput{PaymentAmount::of(Decimal::literal("12.34"))});
    store.send(TapToPay::Actions::SetTransactionType{TapToPay::TransactionType::tapToPay});
    store.send(TapToPay::Actions::SetTipAmount{TipAmount::none()});
    if (!waitFor([&] { return flow.presentedByFlow() != nullptr; })) return false;
    flow.dismissPostsale();
    return waitFor([] { return showsOnTop(Kind::presale); });
}

// The heap the kit's log holds: its list of entries and their lines. The log keeps every entry for
// the life of the process by design, so its share is taken out of the flow's growth.
double logBytes() {
    const QList<Log::Entry> entries = Log::shared().entries();
    // A string's block: its header, its characters and the terminator, in the allocator's 16-byte steps.
    const auto block = [](qsizetype bytes) { return double((bytes + 8 + 15) / 16 * 16); };
    double bytes = block(entries.capacity() * qsizetype(sizeof(Log::Entry)) + 16);
    for (const Log::Entry& entry : entries) bytes += block(16 + (entry.line.capacity() + 1) * 2);
    return bytes;
}

// Memory of one flow after 10 charges and after 1,000 (QM_FLOW_BENCH_CHARGES sets another count,
// as the test script's brief run does): a leak shows as growth. The heap is counted by the
// allocator, with the log's own share taken out; resident memory is shown beside it.
void ResidentMemoryAfterCharges(benchmark::State& bench) {
    const int charges = std::max(11, qEnvironmentVariableIntValue("QM_FLOW_BENCH_CHARGES") > 0
                                         ? qEnvironmentVariableIntValue("QM_FLOW_BENCH_CHARGES")
                                         : 1000);
    setUpCannedFlow();
    QWidget host;
    host.resize(390, 760);
    host.show();
    for (auto _ : bench) {
        startTapToPay(QStringLiteral("BENCH-KEY"), canned(), login(), {});
        if (!waitFor([] { return showsOnTop(Kind::presale); })) {
            bench.SkipWithError("the charge screen never showed");
            break;
        }
        auto* flow = TapToPayFlowController::activeInstance();
        long after10 = 0;
        double heapAfter10 = 0;
        double logAfter10 = 0;
        for (int i = 1; i <= charges; ++i) {
            if (!charge(*flow)) {
                bench.SkipWithError("a charge did not finish");
                return;
            }
            if (i == 10) {
                // Each screen's icons go into Qt's pixmap cache, which keeps them up to its own limit
                // (10 MiB): bounded, so not counted as growth of the flow.
                QPixmapCache::clear();
                after10 = ResidentMemory::kib();
                heapAfter10 = double(HeapUse::live());
                logAfter10 = logBytes();
            }
        }
        QPixmapCache::clear();
        const long afterAll = ResidentMemory::kib();
        const double counted = double(charges - 10);
        const double heapGrowth = (double(HeapUse::live()) - heapAfter10) / counted;
        const double logGrowth = (logBytes() - logAfter10) / counted;
        bench.counters["charges"] = charges;
        bench.counters["rss_after_10_KiB"] = double(after10);
        bench.counters["rss_after_all_KiB"] = double(afterAll);
        bench.counters["rss_growth_per_charge_KiB"] = double(afterAll - after10) / counted;
        bench.counters["heap_growth_per_charge_B"] = heapGrowth;
        bench.counters["log_growth_per_charge_B"] = logGrowth;
        bench.counters["growth_without_log_per_charge_B"] = heapGrowth - logGrowth;
        stop();
        waitFor([] { return !TapToPayFlowController::activeInstance(); });
    }
}
BENCHMARK(ResidentMemoryAfterCharges)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    useScratchHome(home.path());
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
