// A host app as a merchant's app would be: it configures the kit, starts and stops its flows
// through QM alone, and shows what the kit reports.
#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>
#include <QTemporaryDir>

#include "SampleWindow.h"
#include "Tour.h"

int main(int argc, char* argv[]) {
    // The sample plays a phone that takes Tap to Pay, unless the environment says otherwise.
    if (qEnvironmentVariableIsEmpty("QM_MODEL_IDENTIFIER")) qputenv("QM_MODEL_IDENTIFIER", "iPhone15,2");
    if (qEnvironmentVariableIsEmpty("QM_SYSTEM_VERSION")) qputenv("QM_SYSTEM_VERSION", "17.4");
#ifdef QM_SAMPLE_READER_SDK
    if (qEnvironmentVariableIsEmpty("QM_READER_SDK_LIBRARY")) qputenv("QM_READER_SDK_LIBRARY", QM_SAMPLE_READER_SDK);
#endif

    // The kit's web pages run in the web engine, which shares its GL contexts with the
    // application's: this must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmark Samples"));
    QApplication::setOrganizationDomain(QStringLiteral("co.quillmark.samples"));
    QApplication::setApplicationName(QStringLiteral("SampleHost"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption tour(
        QStringLiteral("tour"),
        QStringLiteral(
            "Walk the Tap to Pay flow's main road and one web feature, write a picture of every screen to <dir>, "
            "and quit (non-zero when a screen never shows)."),
        QStringLiteral("dir"));
    parser.addOption(tour);
    parser.process(app);

    // The tour starts as a first launch: the kit's remembered flags live in a scratch place.
    QTemporaryDir scratch;
    if (parser.isSet(tour)) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, scratch.path());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        // The tour charges on the canned backend, so the machine's own network is not its
        // business: GLib's plain network monitor, which Qt's reachability reads where no
        // network manager runs, reports a network (else a machine without one would find
        // the charge disabled). Set before the kit first asks.
        qputenv("GIO_USE_NETWORK_MONITOR", "base");
    }

    SampleWindow window;
    window.resize(420, 820);
    window.show();

    if (!parser.isSet(tour)) return app.exec();

    Tour walk(&window, parser.value(tour));
    int exitCode = 1;
    QObject::connect(&walk, &Tour::finished, &app, [&](bool succeeded) {
        if (!walk.missingSteps().isEmpty())
            std::printf("tour: not in this build: %s\n", qPrintable(walk.missingSteps().join(QStringLiteral(", "))));
        exitCode = succeeded ? 0 : 1;
        // exit, not quit: quit first asks the windows to close, and a flow left open on a
        // failed step may refuse, which kept the tour running until CTest's limit.
        app.exit(exitCode);
    });
    QMetaObject::invokeMethod(&walk, &Tour::start, Qt::QueuedConnection);
    app.exec();
    return exitCode;
}
