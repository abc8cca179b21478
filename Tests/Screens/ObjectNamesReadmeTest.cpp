#include <QtTest>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

// The README lists the object names a host's UI tests may rely on; each must still be set
// somewhere in the sources, so a rename shows here before it breaks a host.
class ObjectNamesReadmeTest : public QObject {
    Q_OBJECT
private slots:
    void everyListedNameIsStillSet() {
        QFile readme(QStringLiteral(QM_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        const auto start = text.indexOf(QStringLiteral("<!-- object names -->"));
        const auto end = text.indexOf(QStringLiteral("<!-- end of object names -->"));
        QVERIFY2(start >= 0 && end > start, "the README has no object names between its markers");
        QStringList names;
        static const QRegularExpression quoted(QStringLiteral("`([A-Za-z_.]+)`"));
        for (const auto& match : quoted.globalMatch(text.mid(start, end - start))) names << match.captured(1);
        QVERIFY(names.size() > 50);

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
};

QTEST_GUILESS_MAIN(ObjectNamesReadmeTest)
#include "ObjectNamesReadmeTest.moc"
