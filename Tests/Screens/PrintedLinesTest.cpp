#include <unistd.h>

#include <cstdio>
#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include "API/APIError.h"
#include "API/Models/Transaction.h"
#include "Architecture/Analytics/AnalyticsError.h"
#include "Core/Log.h"
#include "Processors/Express/ExpressTransactionParser.h"
#include "Processors/Fiserv/FiservTTPConfig.h"
#include "Screens/ManualCardEntry/ChallengePage.h"
#include "Screens/Web/WebView.h"
#include "Screens/WebFeature/WebViewController.h"
#include "SupportContent/PackageManager.h"
#include "Harness/ConsoleCapture.h"
#include "Harness/HostileText.h"
#include "Harness/PrereleaseBuild.h"
#include "Harness/TestServer.h"

using namespace QM;
using namespace QM::Core;
using Test::TestServer;

namespace {

constexpr int kTimeout = 20000;

using Console = Test::ConsoleCapture;

// `text` as a script's string literal, every character outside printable ASCII by its code unit,
// so that a lone surrogate reaches the page as it is.
QString scriptLiteral(const QString& text) {
    QString literal(QLatin1Char('\''));
    literal.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('\'') && c != QLatin1Char('\\')) literal += c;
        else literal += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
    }
    return literal + QLatin1Char('\'');
}

// A page's script writes the value on its console, then a line of its own that ends the row (both
// as errors, which even the engine's own logging writes).
void writeOnConsole(QWebEnginePage* page, const QString& value, QString& printed) {
    Console console;
    page->runJavaScript(QStringLiteral("console.error(") + scriptLiteral(value) +
                        QStringLiteral("); console.error('row end');"));
    QTRY_VERIFY_WITH_TIMEOUT(console.text().contains(QStringLiteral("row end")), kTimeout);
    printed = console.finish();
}

QByteArray gifBytes() { return QByteArrayLiteral("GIF89a\x01\x00\x01\x00\x00\x00\x00;"); }

} // namespace

// Every road on which outside text reaches the console, fed every hostile value: whatever a
// caller, an answer or a page passes, what is written is one line per entry, with no raw line
// break, control character or bidi control, and bounded.
class PrintedLinesTest : public QObject {
    Q_OBJECT

    enum class Road {
        webViewConsole,
        challengePageConsole,
        webFeatureConsole,
        packagePrint,
        packageError,
        descriptions,
        entry,
        lines
    };

    // The lines a road writes: how many, how long each may be, whether the value is quoted in them.
    struct Expected {
        qsizetype lines = 0;
        qsizetype bound = 0;
        bool quoted = true;
    };

    std::unique_ptr<TestServer> server_;
    std::unique_ptr<Screens::Web::WebView> webView_;
    std::unique_ptr<Screens::ChallengePage> challengePage_;
    std::unique_ptr<Screens::WebViewController> webFeature_;

    QUrl pageURL(const char* title) const {
        return server_->url(QStringLiteral("/printed/page/") + QString::fromLatin1(title));
    }

    static bool loaded(QWebEnginePage* page, const QString& title) { return page && page->title() == title; }

    QWebEnginePage* webViewPage() {
        if (!webView_) {
            webView_ = std::make_unique<Screens::Web::WebView>(pageURL("article"));
            webView_->resize(390, 600);
            webView_->show();
        }
        QWebEngineView* view = webView_->webView();
        return view && loaded(view->page(), QStringLiteral("article")) ? view->page() : nullptr;
    }
    QWebEnginePage* challengePage() {
        if (!challengePage_) {
            challengePage_ = std::make_unique<Screens::ChallengePage>(pageURL("challenge"));
            challengePage_->start();
        }
        return loaded(challengePage_.get(), QStringLiteral("challenge")) ? challengePage_.get() : nullptr;
    }
    QWebEnginePage* webFeaturePage() {
        if (!webFeature_) {
            webFeature_ = std::make_unique<Screens::WebViewController>(pageURL("feature"), false);
            webFeature_->resize(390, 600);
            webFeature_->show();
        }
        return loaded(webFeature_->page(), QStringLiteral("feature")) ? webFeature_->page() : nullptr;
    }

    // A support package whose only picture is at an address in `folder` that ends in the last
    // `length` characters of `value`, run to its end.
    void cachePicture(const QUrl& folder, const QString& value, qsizetype length, QString& printed) {
        const QUrl picture = folder.resolved(
            QUrl::fromEncoded(QUrl::toPercentEncoding(value.right(length)) + QByteArrayLiteral(".gif")));
        QVERIFY(picture.isValid());
        QJsonObject package = QJsonDocument::fromJson(R"({
            "categories": [{"id": "c1", "name": "Getting started", "symbol": "star"}],
            "articles": [{"id": "a1", "title": "Article", "category": "c1", "url": "articles/a1.md",
                          "kind": "markdown", "related_videos": [], "theme": "dark"}],
            "videos": [], "pages": [], "page_sets": [], "settings": {"minimum_durations": {}}})")
                                  .object();
        QJsonArray articles = package[QStringLiteral("articles")].toArray();
        QJsonObject article = articles[0].toObject();
        article[QStringLiteral("poster_url")] = picture.toString(QUrl::FullyEncoded);
        articles[0] = article;
        package[QStringLiteral("articles")] = articles;
        const QByteArray bytes = QJsonDocument(package).toJson(QJsonDocument::Compact);
        server_->route("GET", "/printed/support.json",
                       [bytes](const TestServer::Request&) { return TestServer::Reply::json(bytes); });

        QTemporaryDir caches;
        SupportContent::Package::Manager::Configuration configuration;
        configuration.packageURL = server_->url(QStringLiteral("/printed/support.json"));
        configuration.cacheDirectory = caches.path();
        configuration.urlCacheDirectory = caches.filePath(QStringLiteral("urlCache"));
        configuration.host = SupportContent::HostApp{QStringLiteral("co.example.pos"), QStringLiteral("2.1.0")};
        Console console;
        auto manager = SupportContent::Package::Manager::make(configuration); // printing as the kit does
        QTRY_VERIFY_WITH_TIMEOUT(manager->isFinished(), kTimeout);
        printed = console.finish();
        QVERIFY(manager->package().has_value()); // the picture's line is the package's, not a failure's
    }

    // The kit's descriptions put outside values into their lines by `arg`; each keeps the value
    // as it came (quoted where the line quotes it), whatever placeholders it holds.
    static void describe(const QString& value, QString& printed) {
        const API::UnderlyingError underlying{value, 7, value, std::nullopt};
        const QString both = Log::outside(value) + QStringLiteral(" 7: ") + Log::outside(value);
        const QList<std::pair<QString, QString>> described = {
            {API::APIError::unknown(underlying).description(), both},
            {API::APIError::loginProvider(underlying).description(), both},
            {API::APIError::processor(API::ProcessorError::underlying(underlying)).description(), both},
            {API::APIError::network(API::NetworkError{QNetworkReply::ContentNotFoundError, value}).description(),
             QStringLiteral("203: ") + Log::outside(value)},
        };
        for (const auto& [description, part] : described) QVERIFY2(description.contains(part), qPrintable(description));

        QCOMPARE(Architecture::AnalyticsError::from(underlying).description, value + QStringLiteral(" 7: ") + value);
        QCOMPARE((Processors::ExpressParseError{value, 3, 4}.description()),
                 value + QStringLiteral(" (line 3, column 4)"));
        Processors::FiservTTPConfig config;
        config.apiKey = value;
        config.terminalProfileId = QStringLiteral("profile");
        QVERIFY(config.description().contains(QStringLiteral("apiKey: \"") + value + QStringLiteral("\"")));
        QVERIFY(config.description().endsWith(QStringLiteral("terminalProfileId: \"profile\")")));
        API::Transaction sale;
        sale.formattedAmount = value;
        QVERIFY(sale.description().contains(QStringLiteral("formattedAmount: ") + Log::outside(value) +
                                            QStringLiteral(", tipAmount: ")));
        QVERIFY(sale.description().endsWith(QStringLiteral("canRequestReceipt: false)")));

        Console console;
        for (const auto& [description, part] : described)
            Log::shared().log(QStringLiteral("*** ") + description, Log::Severity::error);
        printed = console.finish();
    }

private slots:
    void initTestCase() {
        Test::detectPrereleaseBuild(); // the support package may load from the plain-http test server
        server_ = std::make_unique<TestServer>();
        server_->route("GET", "/printed/page/*", [](const TestServer::Request& request) {
            TestServer::Reply reply(200, "<html><head><title>" + request.path.section('/', -1).toUtf8() +
                                             "</title></head><body>page</body></html>");
            reply.contentType = "text/html";
            return reply;
        });
        server_->route("GET", "/printed/posters/*", [](const TestServer::Request&) {
            TestServer::Reply reply(200, gifBytes());
            reply.contentType = "image/gif";
            return reply;
        });
        // The web pages load once; each row only runs a script in them.
        QTRY_VERIFY_WITH_TIMEOUT(webViewPage(), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(challengePage(), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(webFeaturePage(), kTimeout);
    }

    void cleanupTestCase() {
        webFeature_.reset();
        challengePage_.reset();
        webView_.reset();
    }

    void everyRoadWritesOneEscapedBoundedLinePerEntry_data() {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("value");
        const std::pair<Road, const char*> roads[] = {
            {Road::webViewConsole, "web view console"},
            {Road::challengePageConsole, "challenge page console"},
            {Road::webFeatureConsole, "web feature console"},
            {Road::packagePrint, "support package picture"},
            {Road::packageError, "support package picture that fails"},
            {Road::descriptions, "error descriptions"},
            {Road::entry, "log entry and print"},
            {Road::lines, "log lines"},
        };
        for (const auto& [road, name] : roads)
            for (const auto& hostile : Test::hostileTexts())
                QTest::addRow("%s: %s", name, hostile.name) << int(road) << hostile.value;
    }
    void everyRoadWritesOneEscapedBoundedLinePerEntry() {
        QFETCH(int, road);
        QFETCH(QString, value);
        // The date and its brackets ahead of an entry's line.
        const qsizetype dated = Log::maximumLineLength + QStringLiteral("[2026-01-01T00:00:00Z] ").size();
        // A page's console line is a short value: a web engine is not the place for megabytes.
        const QString pageValue = value.size() > 20000 ? value.right(20000) : value;
        const qsizetype entriesBefore = Log::shared().entries().size();
        QString printed;
        Expected expected;
        switch (Road(road)) {
        case Road::webViewConsole:
            writeOnConsole(webViewPage(), pageValue, printed);
            expected = {2, Log::maximumLineLength};
            break;
        case Road::challengePageConsole:
            writeOnConsole(challengePage(), pageValue, printed);
            expected = {2, Log::maximumLineLength};
            break;
        case Road::webFeatureConsole:
            writeOnConsole(webFeaturePage(), pageValue, printed);
            expected = {2, Log::maximumLineLength};
            break;
        case Road::packagePrint:
            cachePicture(server_->url(QStringLiteral("/printed/posters/")), value, 2000, printed);
            QVERIFY2(printed.contains(QStringLiteral(" cached successfully\n")), qPrintable(printed.right(300)));
            expected = {1, dated}; // the picture's line, and the manager's log entries (counted below)
            break;
        case Road::packageError:
            // A file in a folder that is not there: its error quotes the decoded path, longer than
            // a line may be. (A file name holds no NUL: Qt refuses one with a warning of its own.)
            cachePicture(QUrl(QStringLiteral("file:///nowhere/")), QString(value).remove(QChar(0)),
                         3 * Log::maximumLineLength, printed);
            // Both the address and the error are quoted values in the line.
            QVERIFY2(printed.contains(QStringLiteral("Error caching \"file:///nowhere/")) &&
                         printed.contains(QStringLiteral(": \"Error opening /nowhere/")),
                     qPrintable(printed.right(300)));
            expected = {1, dated};
            break;
        case Road::descriptions:
            describe(value, printed);
            expected = {0, dated};
            break;
        case Road::entry: {
            Console console;
            Log::shared().log(QStringLiteral("*** raw: ") + value, Log::Severity::error);
            Log::print(QStringLiteral("*** raw: ") + value);
            printed = console.finish();
            QVERIFY(Log::shared().entries().constLast().line.size() <= Log::maximumLineLength);
            expected = {1, dated, false};
            break;
        }
        case Road::lines: {
            Console console;
            Log::shared().logLines(QStringLiteral("*** lines: ") + value, Log::Severity::warning);
            printed = console.finish();
            const auto entries = Log::shared().entries().mid(entriesBefore);
            const qsizetype lines = value.count(QLatin1Char('\n')) + 1;
            QCOMPARE(entries.size(), std::min(lines, Log::maximumLinesPerText + 1));
            if (lines > Log::maximumLinesPerText)
                QCOMPARE(entries.constLast().line,
                         QStringLiteral("... (%1 more lines)").arg(lines - Log::maximumLinesPerText));
            expected = {0, dated, false};
            break;
        }
        }
        if (QTest::currentTestFailed()) return;
        // Every entry the road made is printed as one line besides the road's own.
        expected.lines += Log::shared().entries().size() - entriesBefore;

        QVERIFY2(printed.endsWith(QLatin1Char('\n')), qPrintable(printed.right(200)));
        QStringList lines = printed.split(QLatin1Char('\n'));
        lines.removeLast();
        // The web engine's own lines ("[pid:thread:date:LEVEL:file(line)] ...") are not the kit's.
        static const QRegularExpression engineLine(QStringLiteral("^\\[\\d+:\\d+:\\d+/\\d+\\.\\d+:[A-Z]+:"));
        lines.removeIf([](const QString& line) { return engineLine.match(line).hasMatch(); });
        QCOMPARE(lines.size(), expected.lines);
        for (const QString& line : lines) {
            const QString fault = Test::hostileLineFault(line, expected.bound, expected.quoted);
            QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(": ") + line.left(300)));
        }
        // The value is there, not dropped on the way: where it is short, so is the line that holds it.
        if (value.size() < 200)
            QVERIFY2(std::any_of(lines.begin(), lines.end(),
                                 [](const QString& line) { return line.contains(QStringLiteral("FORGED")); }),
                     qPrintable(lines.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(PrintedLinesTest)
#include "PrintedLinesTest.moc"
