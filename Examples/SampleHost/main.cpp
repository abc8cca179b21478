// A host app as a merchant's app would be: it configures the kit on the canned
// backend and shows what the kit reports.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include "Core/Setting.h"
#include "Platform/Device/DeviceInfo.h"
#include "SampleWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmark Samples"));
    QApplication::setOrganizationDomain(QStringLiteral("co.quillmark.samples"));
    QApplication::setApplicationName(QStringLiteral("SampleHost"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshots(QStringLiteral("screenshots"),
                                   QStringLiteral("Write screenshots to <dir> and quit."), QStringLiteral("dir"));
    parser.addOption(screenshots);
    parser.process(app);

    // The sample plays a phone that takes Tap to Pay, unless the environment says otherwise.
    if (qEnvironmentVariableIsEmpty("QM_MODEL_IDENTIFIER"))
        QM::DeviceInfo::setOverride(QM::DeviceInfo::Key::modelIdentifier, QStringLiteral("iPhone15,2"));
    if (qEnvironmentVariableIsEmpty("QM_SYSTEM_VERSION"))
        QM::DeviceInfo::setOverride(QM::DeviceInfo::Key::systemVersion, QStringLiteral("17.4"));
    if (!QM::Setting::lookup(QStringLiteral("reader_sdk_library")))
        QM::Setting::setOverride(QStringLiteral("reader_sdk_library"), QStringLiteral(QM_SAMPLE_READER_SDK));

    SampleWindow window;
    window.resize(420, 760);
    window.show();

    if (parser.isSet(screenshots)) {
        const QString dir = parser.value(screenshots);
        QDir().mkpath(dir);
        window.captureScreens(dir, [&app] { app.quit(); });
    }
    return app.exec();
}
