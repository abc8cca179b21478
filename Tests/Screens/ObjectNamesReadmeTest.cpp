#include <QtTest>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

// The README lists the object names a host's UI tests may rely on; each must still be set
// somewhere in the sources, so a rename shows here before it breaks a host.
namespace {
// The names between the README's markers.
QStringList listedNames() {
    QFile readme(QStringLiteral(QM_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const auto start = text.indexOf(QStringLiteral("<!-- object names -->"));
    const auto end = text.indexOf(QStringLiteral("<!-- end of object names -->"));
    if (start < 0 || end <= start) return {};
    QStringList names;
    static const QRegularExpression quoted(QStringLiteral("`([A-Za-z_.]+)`"));
    for (const auto& match : quoted.globalMatch(text.mid(start, end - start))) names << match.captured(1);
    return names;
}
} // namespace

class ObjectNamesReadmeTest : public QObject {
    Q_OBJECT
private slots:
    void everyListedNameIsStillSet() {
        const QStringList names = listedNames();
        QVERIFY2(names.size() > 50, "the README has no object names between its markers");

        QString sources;
        QDirIterator it(QStringLiteral(QM_SOURCE_DIR "/Sources"), {QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            sources += QString::fromUtf8(file.readAll());
        }
        QStringList missing;
        for (const QString& name : names) {
            // A class name (QListView) is not an object name.
            if (name.startsWith(u'Q') && name.size() > 1 && name[1].isUpper()) continue;
            const QString literal = name.endsWith(u'.') ? u'"' + name : u'"' + name + u'"';
            if (!sources.contains(literal)) missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not set in Sources: ") + missing.join(u' ')));
    }

    // A host's UI test walks the flow from its first screen with the README alone: each press on
    // that road is listed, the first one included.
    void theRoadFromTheFirstScreenIsListed_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Get Started on the start screen") << QStringLiteral("messagePrimaryAction");
        QTest::newRow("the start screen") << QStringLiteral("startingScreen");
        QTest::newRow("the amount") << QStringLiteral("paymentAmountControl");
        QTest::newRow("Charge") << QStringLiteral("chargeButton");
        QTest::newRow("keying a card in") << QStringLiteral("manualCardEntryButton");
        QTest::newRow("the receipt") << QStringLiteral("emailOrPhoneField");
        QTest::newRow("Done after the receipt") << QStringLiteral("receiptDoneButton");
        QTest::newRow("Close") << QStringLiteral("closeButton");
    }
    void theRoadFromTheFirstScreenIsListed() {
        QFETCH(QString, name);
        QVERIFY2(listedNames().contains(name), qPrintable(name + QStringLiteral(" is not in the README's list")));
    }
};

QTEST_GUILESS_MAIN(ObjectNamesReadmeTest)
#include "ObjectNamesReadmeTest.moc"
