/*
 * Checks that the setting declarations, the README's settings table and the code's reads of
 * settings agree. `renderedTable` builds the Markdown table from `SettingsTable::all()`,
 * `readmeTable` cuts the same span out of the README, and the first test compares the two or, with
 * `QM_WRITE_SETTINGS_TABLE` set, writes the built table into the README. The other tests check
 * that names are well formed and unique, that no source file outside `Core/Setting*` calls
 * `Setting::string`, `integer` or `url` directly, and how typed values, former keys and https
 * rules are read. Overrides, environment variables and host settings are shared by the whole
 * process, so each test clears what it sets before it ends.
 */
#include <QtTest>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

#include "Core/Setting.h"
#include "Core/SettingsTable.h"

using namespace QM;
using namespace QM::Core;

namespace {

// The path is joined from the `QM_SOURCE_DIR` macro at compile time, so the test reads the README
// of the tree it was built from.
const QString kReadme = QStringLiteral(QM_SOURCE_DIR "/README.md");
// Both markers are part of the compared span; if their text here and in the README differ,
// `readmeTable` finds nothing and the first test fails.
const QString kTableStart = QStringLiteral("<!-- settings table: made from Sources/Core/SettingsTable.h -->");
const QString kTableEnd = QStringLiteral("<!-- end of settings table -->");

QString typeName(SettingDeclaration::Type type) {
    switch (type) {
    case SettingDeclaration::Type::text: return QStringLiteral("text");
    case SettingDeclaration::Type::integer: return QStringLiteral("integer");
    case SettingDeclaration::Type::url: return QStringLiteral("URL");
    }
    // Reached only for a value outside the three enumerators; the cell is then empty.
    return {};
}

QString shownDefault(const SettingDeclaration& d) {
    // A secret default never reaches the README; an empty default shows as a dash, any other in
    // backticks, e.g. "5000" becomes `5000`.
    if (d.secret) return QStringLiteral("(built in, not shown)");
    const QString value = d.defaultValue();
    return value.isEmpty() ? QStringLiteral("—") : u'`' + value + u'`';
}

// The README's table as the declarations make it.
QString renderedTable() {
    // Opening with the start marker and closing with the end marker makes the built text line up
    // with what `readmeTable` cuts out.
    QString out = kTableStart + u'\n';
    out += QStringLiteral("| Key (`Quillmark/<key>`) | Environment variable | Type | Default | Release needs https | "
                          "What it sets |\n|---|---|---|---|---|---|\n");
    // Rows follow the declaration order, so reordering declarations fails the comparison until the
    // README is written again.
    for (const SettingDeclaration& d : SettingsTable::all()) {
        QString about = QString::fromUtf8(d.about);
        // The former key is appended as an extra sentence after the declaration's own text.
        if (d.formerKey) about += QStringLiteral(" Also read as `%1`.").arg(QString::fromLatin1(d.formerKey));
        out += QStringLiteral("| `%1` | `%2` | %3 | %4 | %5 | %6 |\n")
                   .arg(QString::fromLatin1(d.key), d.environmentName(), typeName(d.type), shownDefault(d),
                        d.httpsInRelease ? QStringLiteral("yes") : QString(), about);
    }
    return out + kTableEnd;
}

QString readmeTable(const QString& readme) {
    const auto start = readme.indexOf(kTableStart);
    const auto end = readme.indexOf(kTableEnd);
    // A missing marker, or an end marker before the start, gives an empty string, which the first
    // test reports as a README with no table.
    if (start < 0 || end < start) return {};
    // The span runs through the end marker's last character: start 100, end 900 and a 30-character
    // marker give mid(100, 830).
    return readme.mid(start, end + kTableEnd.size() - start);
}

} // namespace

class SettingsTableTest : public QObject {
    Q_OBJECT
private slots:
    // The organization name gives the default `QSettings` used below a store of the test's own,
    // apart from any real host's settings.
    void initTestCase() { QCoreApplication::setOrganizationName(QStringLiteral("quillmark-settings-table-test")); }

    // QM_WRITE_SETTINGS_TABLE=1 writes the table into the README instead of checking it.
    void readmeShowsTheDeclaredTable() {
        QFile file(kReadme);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString readme = QString::fromUtf8(file.readAll());
        file.close();
        const QString current = readmeTable(readme);
        QVERIFY2(!current.isEmpty(), "the README has no settings table between its markers");
        const QString expected = renderedTable();
        // Writing happens only when the table differs; the test then returns without comparing.
        if (qEnvironmentVariableIsSet("QM_WRITE_SETTINGS_TABLE") && current != expected) {
            readme.replace(current, expected);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(readme.toUtf8());
            return;
        }
        if (current != expected) qWarning().noquote() << "The README's settings table should read:\n" << expected;
        // Comparing line lists makes a failure point at the row that differs.
        QCOMPARE(current.split(u'\n'), expected.split(u'\n'));
    }

    void declarationsAreOneEachAndWellFormed() {
        // Keys such as "reachability_timeout_ms" match; a camel-case key or one with a leading
        // digit does not.
        static const QRegularExpression snakeCase(QStringLiteral("^[a-z][a-z0-9]*(_[a-z0-9]+)*$"));
        QSet<QString> names;
        for (const SettingDeclaration& d : SettingsTable::all()) {
            const QString key = QString::fromLatin1(d.key);
            QVERIFY2(snakeCase.match(key).hasMatch(), qPrintable(key));
            // Keys, environment names and former keys share one set, so a name used as one kind
            // may not reappear as another.
            for (const QString& name : {key, d.environmentName()}) {
                QVERIFY2(!names.contains(name), qPrintable(name));
                names.insert(name);
            }
            if (d.formerKey) {
                QVERIFY2(!names.contains(QString::fromLatin1(d.formerKey)), d.formerKey);
                names.insert(QString::fromLatin1(d.formerKey));
            }
            // The https-in-release rule is allowed only on URL settings.
            QVERIFY2(!d.httpsInRelease || d.type == SettingDeclaration::Type::url, qPrintable(key));
            if (d.type == SettingDeclaration::Type::url && !d.defaultValue().isEmpty())
                QVERIFY2(QUrl(d.defaultValue(), QUrl::StrictMode).isValid(), qPrintable(key));
            // The about text is a sentence in the table and the former-key sentence follows it, so
            // it must end with a full stop.
            QVERIFY2(QString::fromUtf8(d.about).endsWith(u'.'), qPrintable(key));
        }
    }

    // Every place that reads a setting names it through the table; a raw key would miss the README.
    void everyReadGoesThroughTheTable() {
        // Any direct typed read followed by an opening parenthesis counts; reads made through the
        // table's typed settings do not match this pattern.
        static const QRegularExpression rawRead(QStringLiteral(R"(\bSetting::(string|integer|url)\()"));
        QStringList offenders;
        QDirIterator it(QStringLiteral(QM_SOURCE_DIR "/Sources"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Files whose path contains "/Core/Setting" hold the `Setting` code itself and are
            // skipped.
            if (path.contains(QStringLiteral("/Core/Setting"))) continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Lines are counted from 1 so each offender is reported as path:line.
            int line = 0;
            while (!file.atEnd()) {
                ++line;
                if (rawRead.match(QString::fromUtf8(file.readLine())).hasMatch())
                    offenders << QStringLiteral("%1:%2").arg(path).arg(line);
            }
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u'\n')));
    }

    void formerSpellingsAreStillRead_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("in code") << "code";
        QTest::newRow("environment") << "environment";
        QTest::newRow("host settings") << "host";
    }
    void formerSpellingsAreStillRead() {
        QFETCH(QString, where);
        // The test relies on this setting having a former key and the default "Analytics".
        const TextSetting& setting = SettingsTable::analyticsServiceName;
        const QString former = QString::fromLatin1(setting.declaration.formerKey);
        QCOMPARE(setting.value(), QStringLiteral("Analytics"));
        QSettings host;
        // Each row sets the former spelling in just one of the three places.
        if (where == "code") Setting::setOverride(former, QStringLiteral("Metrics"));
        if (where == "environment") qputenv("QM_ANALYTICS_SERVICE_NAME", "Metrics");
        if (where == "host") host.setValue(QStringLiteral("Quillmark/") + former, QStringLiteral("Metrics"));
        QCOMPARE(setting.value(), QStringLiteral("Metrics"));
        // The key as declared wins over its former spelling.
        Setting::setOverride(QString::fromLatin1(setting.declaration.key), QStringLiteral("Usage"));
        QCOMPARE(setting.value(), QStringLiteral("Usage"));

        // Every source of the value is cleared so later tests and rows see the default again,
        // which the next comparison checks.
        Setting::setOverride(QString::fromLatin1(setting.declaration.key), std::nullopt);
        Setting::setOverride(former, std::nullopt);
        qunsetenv("QM_ANALYTICS_SERVICE_NAME");
        host.remove(QStringLiteral("Quillmark/") + former);
        QCOMPARE(setting.value(), QStringLiteral("Analytics"));

        // A camel-case key had an environment variable of its own; hosts that set it keep working.
        qputenv("QM_ANALYTICSENDPOINT", "https://metrics.example/v1/batch");
        // Read in release mode; the https value set through the old variable name is taken.
        QCOMPARE(SettingsTable::analyticsEndpoint.value(true),
                 QUrl(QStringLiteral("https://metrics.example/v1/batch")));
        qunsetenv("QM_ANALYTICSENDPOINT");
        // With nothing set this setting has no default, so the read gives an empty URL.
        QCOMPARE(SettingsTable::analyticsEndpoint.value(true), QUrl());
    }

    void typedReadsKeepTheirDefaultsAndRules() {
        const IntegerSetting& timeout = SettingsTable::reachabilityTimeoutMs;
        // A value that does not parse as an integer falls back to the declared default of 5000.
        Setting::setOverride(QStringLiteral("reachability_timeout_ms"), QStringLiteral("soon"));
        QCOMPARE(timeout.value(), 5000);
        Setting::setOverride(QStringLiteral("reachability_timeout_ms"), QStringLiteral("250"));
        QCOMPARE(timeout.value(), 250);
        Setting::setOverride(QStringLiteral("reachability_timeout_ms"), std::nullopt);

        // A release build takes an https-only URL over TLS only; a prerelease one takes a local server.
        const UrlSetting& content = SettingsTable::supportContentBaseUrl;
        const QUrl builtIn(QStringLiteral("https://cdn.quillmark.co/ttp/"));
        QCOMPARE(content.value(true), builtIn);
        Setting::setOverride(QStringLiteral("support_content_base_url"), QStringLiteral("http://127.0.0.1:9/ttp/"));
        // In release mode the http override is refused and the built-in https default stays; a
        // prerelease read takes the local server.
        QCOMPARE(content.value(true), builtIn);
        QCOMPARE(content.value(false), QUrl(QStringLiteral("http://127.0.0.1:9/ttp/")));
        Setting::setOverride(QStringLiteral("support_content_base_url"), std::nullopt);

        // A URL without the https rule is taken as set, whatever the mode.
        Setting::setOverride(QStringLiteral("fiserv_ttp_int_url"), QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(SettingsTable::fiservTtpIntUrl.value(true), QUrl(QStringLiteral("http://127.0.0.1:9")));
        Setting::setOverride(QStringLiteral("fiserv_ttp_int_url"), std::nullopt);

        // A default worked out at run time is used only when nothing is set.
        QCOMPARE(SettingsTable::readerSdkLibrary.value(QStringLiteral("/opt/sdk")), QStringLiteral("/opt/sdk"));
    }

    void diagnosticsSectionsFindTheirSetting() {
        // The lookup gives the address of the table's own setting for a known section name and
        // nullptr for an unknown one.
        QCOMPARE(SettingsTable::diagnosticsHosts(u"CDN"), &SettingsTable::diagnosticsHostsCdn);
        QCOMPARE(SettingsTable::diagnosticsHosts(u"UX"), &SettingsTable::diagnosticsHostsUx);
        QCOMPARE(SettingsTable::diagnosticsHosts(u"NOPE"), nullptr);
    }
};

// Nothing here needs a GUI application, only the event loop and `QSettings`.
QTEST_GUILESS_MAIN(SettingsTableTest)
#include "SettingsTableTest.moc"
